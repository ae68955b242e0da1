#include <gtest/gtest.h>

#include "text/title_list.h"
#include "text/unicode.h"

namespace glyphmint {
namespace {

std::vector<std::string> AsUtf8(const std::vector<std::u16string>& titles) {
    std::vector<std::string> out;
    for (const std::u16string& title : titles) out.push_back(Utf16ToUtf8(title));
    return out;
}

TEST(TitleList, ReadsOneTitleALineSkippingBlankAndCommentLines) {
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<std::string> Titles;
    };
    const Case cases[] = {
        {"plain", "Night Train\nThe Last Orchard\n", {"Night Train", "The Last Orchard"}},
        {"no final line end", "One\nTwo", {"One", "Two"}},
        {"CRLF", "One\r\nTwo\r\n\r\n", {"One", "Two"}},
        {"byte order mark", "\xEF\xBB\xBF" "First\nSecond\n", {"First", "Second"}},
        {"BOM and CRLF", "\xEF\xBB\xBF#c\r\nÄrger im Ölpark\r\n", {"Ärger im Ölpark"}},
        {"blank and comments", "\n# a comment\n   \n\t\nKept\n #not a comment\n", {"Kept", " #not a comment"}},
        {"inner spaces kept", "Two  Spaces \n", {"Two  Spaces "}},
        {"beyond the basic plane", "Moon \xF0\x9F\x8C\x99\n", {"Moon \xF0\x9F\x8C\x99"}},
        {"spaces kept exactly, empty words included", "  Spaced  Out  \n", {"  Spaced  Out  "}},
        {"joiners are format characters, kept", "\xE2\x80\x8D\xE2\x80\x8C\n", {"\xE2\x80\x8D\xE2\x80\x8C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Result<std::vector<std::u16string>> result = ParseTitleList(c.Text);
        ASSERT_TRUE(result) << result.Error();
        EXPECT_EQ(AsUtf8(*result), c.Titles);
    }
}

TEST(TitleList, ABadLineOrNoTitleFailsTheWholeList) {
    struct Case {
        const char* Name;
        std::string Text;
        int32_t Line;
        std::string Error;
    };
    const Case cases[] = {
        {"Latin-1 byte", "Good\n# fine\nCaf\xE9\nAlso good\n", 3, "line 3 is not valid UTF-8"},
        {"stray continuation byte", "\x80oops\n", 1, "line 1 is not valid UTF-8"},
        {"overlong slash", "ok\r\n\xC0\xAF\r\n", 2, "line 2 is not valid UTF-8"},
        {"surrogate", "\xED\xA0\x80\n", 1, "line 1 is not valid UTF-8"},
        {"cut short at the end", "ok\n\xE2\x82", 2, "line 2 is not valid UTF-8"},
        {"bad byte in a comment", "# \xFF\nTitle\n", 1, "line 1 is not valid UTF-8"},
        {"BOM counted as no line", "\xEF\xBB\xBF\xFF\n", 1, "line 1 is not valid UTF-8"},
        {"a lone CR in a title", "A\rB\n", 1,
         "line 1 holds control characters that a title cannot: U+000D (carriage return) at column 2"},
        {"tab counted in code points", "ok\nCaf\xC3\xA9\t\xF0\x9F\x98\x80\x01\n", 2,
         "line 2 holds control characters that a title cannot: U+0009 (tab) at column 5, U+0001 at column 7"},
        {"C1 control", "x\xC2\x85\n", 1,
         "line 1 holds control characters that a title cannot: U+0085 (next line) at column 2"},
        {"empty", "", 0, "the list holds no titles (only blank or '#' lines)"},
        {"only a BOM", "\xEF\xBB\xBF", 0, "the list holds no titles (only blank or '#' lines)"},
        {"only blanks and comments", "\n \r\n# x\n", 0, "the list holds no titles (only blank or '#' lines)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Result<std::vector<std::u16string>> result = ParseTitleList(c.Text);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.Error(), c.Error);
        // The message names the line it is about, or none for the whole list.
        EXPECT_EQ(result.Error().rfind("line " + std::to_string(c.Line) + " ", 0) == 0, c.Line > 0);
    }
}

TEST(TitleList, ControlCharactersAreNamedWithTheirPlace) {
    EXPECT_EQ(TitleControlCharacters(u"Text Goes Here", "character"), "");
    EXPECT_EQ(TitleControlCharacters(u"\u200D\u200C\u00AD\uFEFF", "character"), "") << "format characters";
    EXPECT_EQ(TitleControlCharacters(std::u16string(u"\0\n\x1b", 3), "character"),
              "U+0000 (null) at character 1, U+000A (line feed) at character 2, U+001B (escape) at character 3");
    EXPECT_EQ(TitleControlCharacters(u"\t\t\x7f\t\t", "character"),
              "U+0009 (tab) at character 1, U+0009 (tab) at character 2, U+007F (delete) at character 3 and 2 more");
}

TEST(TitleFromUtf8, KeepsTheTextAsGivenAndRefusesWhatCannotBeATitle) {
    const Result<std::u16string> spaced = TitleFromUtf8("  Night  Cuts \xE6\x9D\xB1 ");
    ASSERT_TRUE(spaced) << spaced.Error();
    EXPECT_EQ(*spaced, u"  Night  Cuts \u6771 ");
    EXPECT_TRUE(TitleFromUtf8("")) << "an empty title is a title; whether it may be drawn is the caller's rule";
    EXPECT_EQ(TitleFromUtf8("Bad \xC3(").Error(), "the title is not valid UTF-8");
    EXPECT_EQ(TitleFromUtf8("Tab\there").Error(),
              "the title cannot hold control characters: U+0009 (tab) at character 4");
}

TEST(Utf8, ValidityAgreesWithTheDecoderOnEdgeCases) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD")); // U+FFFD itself is fine
    EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF")); // U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80")); // beyond U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xE0\x80\x80")); // overlong NUL
    EXPECT_FALSE(IsValidUtf8("\xC3"));
}

} // namespace
} // namespace glyphmint
