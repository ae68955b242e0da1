#include <gtest/gtest.h>

#include "text/title.h"
#include "text/unicode.h"
#include "text/wordlists.h"

#include <algorithm>
#include <span>

namespace glyphmint {
namespace {

TEST(WordLists, LengthsEndsAndKnownEntries) {
    EXPECT_EQ(PastParticiples.size(), 199u);
    EXPECT_EQ(ThirdPersonVerbs.size(), 199u);
    EXPECT_EQ(Gerunds.size(), 199u);
    EXPECT_EQ(Adverbs.size(), 541u);
    EXPECT_EQ(Nouns.size(), 100u);

    EXPECT_EQ(PastParticiples[0], "abode");
    EXPECT_EQ(PastParticiples[198], "written");
    EXPECT_EQ(ThirdPersonVerbs[198], "writes");
    EXPECT_EQ(Gerunds[198], "writing");
    EXPECT_EQ(Adverbs[0], "abnormally");
    EXPECT_EQ(Adverbs[540], "zestily");
    EXPECT_EQ(Nouns[0], "word");
    EXPECT_EQ(Nouns[99], "space");

    // Entries with inner punctuation, and duplicates that must stay.
    EXPECT_EQ(PastParticiples[5], "born/borne");
    EXPECT_EQ(PastParticiples[34], "cloven/cleft");
    EXPECT_EQ(PastParticiples[110], "read (\?\?\?)");
    EXPECT_EQ(PastParticiples[186], "way-laid");
    EXPECT_EQ(ThirdPersonVerbs[186], "way-lays");
    EXPECT_EQ(Gerunds[186], "way-laying");
    EXPECT_EQ(Adverbs[204], "half-heartedly");
    EXPECT_EQ(Adverbs[517], "whole-heartedly");
    EXPECT_EQ(ThirdPersonVerbs[15], "bids");
    EXPECT_EQ(ThirdPersonVerbs[16], "bids");
    EXPECT_EQ(Gerunds[15], "bidding");
    EXPECT_EQ(Gerunds[16], "bidding");
    EXPECT_EQ(PastParticiples[15], "bidden");
    EXPECT_EQ(PastParticiples[16], "bid");
    EXPECT_EQ(Adverbs[46], "believably");
    EXPECT_EQ(Adverbs[50], "believably");
    EXPECT_EQ(Nouns[18], "day");
    EXPECT_EQ(Nouns[53], "day");

    for (auto list : {std::span<const std::string_view>(PastParticiples), std::span<const std::string_view>(Adverbs),
                      std::span<const std::string_view>(ThirdPersonVerbs), std::span<const std::string_view>(Gerunds),
                      std::span<const std::string_view>(Nouns)}) {
        for (std::string_view entry : list) {
            ASSERT_FALSE(entry.empty());
            for (char c : entry) ASSERT_TRUE((c >= 'a' && c <= 'z') || c == '-' || c == '/' || c == ' ' || c == '(' ||
                                             c == ')' || c == '?')
                << entry;
        }
    }
}

// Clock readings and the titles they give, worked out independently of this
// code; together they cover all nine patterns.
TEST(GenerateTitle, KnownClockReadingsGiveExactTitles) {
    const std::pair<uint32_t, const char*> cases[] = {
        {26, "Clothing of the Piece"},          // gerund of the noun
        {1, "The Creeping of Watch"},           // the gerund of noun
        {22, "The Wind"},                       // the noun
        {2, "The Hitting Day"},                 // the gerund noun
        {13, "The Clung Bottom"},               // the participle noun
        {3, "Animal's Tree"},                   // noun's noun
        {9, "Area Sends"},                      // noun verbs
        {4, "People Righteously Fights"},       // noun adverb verbs
        {0, "The Women Learns Spectacularly"},  // the noun verbs adverb
        {123456789, "The Feeling People"},
        // Readings whose low 31 bits are 0 or all ones seed like 0 does.
        {4294967295u, "The Women Learns Spectacularly"},
        {2147483648u, "The Women Learns Spectacularly"},
        // Inner punctuation is capitalised only at the start of an entry.
        {18, "The Way-laid Bird"},
        {1077, "The Read (\?\?\?) Story"},
        {1140, "Song Half-heartedly Shoots"},
        {1281, "The Cloven/cleft Class"},
        {2335, "The Born/borne Rock"},
        {2843, "The Way-laying of Horse"},
        {3530, "Way-laying of the Bottom"},
    };
    RandomGenerator rng;
    for (auto [reading, expected] : cases) {
        EXPECT_EQ(Utf16ToUtf8(GenerateTitle(rng, reading)), expected) << "clock " << reading;
    }
}

TEST(GenerateTitle, MakesExactlyNineDrawsAfterTheReseed) {
    RandomGenerator rng;
    rng.State = 99; // whatever was there is lost
    GenerateTitle(rng, 5000);
    RandomGenerator expected;
    expected.SeedRandom(5000);
    for (int i = 0; i < 9; ++i) expected.RandomUnit();
    EXPECT_EQ(rng.State, expected.State);
}

TEST(GenerateTitle, ShapeHoldsForManyReadings) {
    RandomGenerator rng;
    for (uint32_t reading = 0; reading < 20000; ++reading) {
        const std::string title = Utf16ToUtf8(GenerateTitle(rng, reading * 7919u));
        ASSERT_GE(title.size(), 6u) << title;
        ASSERT_LE(title.size(), 41u) << title;
        const auto spaces = std::count(title.begin(), title.end(), ' ');
        ASSERT_GE(spaces, 1) << title;
        ASSERT_LE(spaces, 3) << title;
        ASSERT_TRUE(title[0] >= 'A' && title[0] <= 'Z') << title;
        ASSERT_EQ(title.find(" Of "), std::string::npos) << title;
        ASSERT_EQ(title.find(" The "), std::string::npos) << title;
    }
}

TEST(TitleCase, CapitalisesAfterSpacesOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"falling of the word", "Falling Of The Word"},
        {"dog's day", "Dog's Day"},
        {"the read (\?\?\?) king", "The Read (\?\?\?) King"},
        {"a  b", "A  B"},
        {"HALF-HEARTEDLY x/y", "Half-heartedly X/y"},
        {"", ""},
    };
    for (auto [raw, expected] : cases) EXPECT_EQ(TitleCase(raw), expected) << raw;
    EXPECT_EQ(LowerConnectingWords("Falling Of The Word"), "Falling of the Word");
    EXPECT_EQ(LowerConnectingWords("The Of Of Of The The"), "The of Of of the The");
    EXPECT_EQ(LowerConnectingWords("The Dog"), "The Dog");
}

TEST(Unicode, RoundTripsAndReplacesMalformedInput) {
    const std::string text = "Caf\xC3\xA9 \xF0\x9F\x98\x80!";
    const std::u16string wide = Utf8ToUtf16(text);
    ASSERT_EQ(wide.size(), 8u);
    EXPECT_EQ(wide[3], u'\u00e9');
    EXPECT_EQ(wide[5], 0xD83D);
    EXPECT_EQ(wide[6], 0xDE00);
    EXPECT_EQ(Utf16ToUtf8(wide), text);
    EXPECT_EQ(Utf8ToUtf16("\xFF" "a\xC3"), u"\uFFFDa\uFFFD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Unicode, ClustersCompositionAndCategories) {
    // Code points, then the first code point of each cluster and the NFC form.
    const struct {
        const char* Name;
        std::u32string Text;
        std::vector<size_t> Starts;
        std::u32string Nfc;
    } cases[] = {
        {"decomposed accents compose", U"e\u0301te\u0301", {0, 2, 3}, U"\u00e9t\u00e9"},
        {"marks are put in canonical order", U"a\u0323\u0302", {0}, U"\u1ead"},
        {"a mark with no precomposed letter stays apart", U"x\u0301", {0}, U"x\u0301"},
        {"two flags are two clusters", U"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", {0, 2},
         U"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA"},
        {"a joined family is one cluster", U"\U0001F468\u200D\U0001F469\u200D\U0001F467!", {0, 5},
         U"\U0001F468\u200D\U0001F469\u200D\U0001F467!"},
        {"skin tone and variation selector stay with their emoji", U"\U0001F44D\U0001F3FD\u2764\uFE0F", {0, 2},
         U"\U0001F44D\U0001F3FD\u2764\uFE0F"},
        {"Hangul jamo make one syllable", U"\u1112\u1161\u11AB\uAE00", {0, 3}, U"\uD55C\uAE00"},
        // Unicode 15.0 ends a cluster after a virama; 15.1 (a later utf8proc)
        // keeps the conjunct together, and this row will say so.
        {"Devanagari conjunct: the virama stays with its consonant, the sign with the next",
         U"\u0915\u094D\u0937\u093F", {0, 2}, U"\u0915\u094D\u0937\u093F"},
        {"a joiner between letters does not join them", U"a\u200Db", {0, 2}, U"a\u200Db"},
        {"a lone surrogate becomes U+FFFD", std::u32string(1, char32_t(0xD800)), {0}, U"\uFFFD"},
        {"empty", U"", {}, U""},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(GraphemeClusterStarts(row.Text), row.Starts) << row.Name;
        EXPECT_EQ(ComposeNfc(row.Text), row.Nfc) << row.Name;
        EXPECT_EQ(ComposeNfc(row.Nfc), row.Nfc) << row.Name << ": NFC of NFC";
    }
    // The UTF-16 form goes through code points: a pair stays a pair.
    EXPECT_EQ(ComposeNfc(std::u16string(u"\U0001F600e\u0301")), u"\U0001F600\u00e9");
    EXPECT_EQ(CodePoints(u"a\U0001F600\xD800"), (std::u32string{U'a', 0x1F600, 0xFFFD}));
    EXPECT_EQ(Utf32ToUtf16(std::u32string{U'a', 0x1F600, 0xDC00, 0x110000}), u"a\U0001F600\uFFFD\uFFFD");

    const struct {
        char32_t Code;
        const char* Category;
        bool Control, Mark;
    } categories[] = {
        {U'A', "Lu", false, false},     {U'\t', "Cc", true, false},   {U'\n', "Cc", true, false},
        {0x7F, "Cc", true, false},      {0x85, "Cc", true, false},     {0x200D, "Cf", false, false},
        {0x200C, "Cf", false, false},   {0x301, "Mn", false, true},    {0x93F, "Mc", false, true},
        {0x20DD, "Me", false, true},    {0xFE0F, "Mn", false, true},   {U' ', "Zs", false, false},
        {0x1F600, "So", false, false},  {0x378, "Cn", false, false},   {0x110000, "Cn", false, false},
    };
    for (const auto& row : categories) {
        EXPECT_EQ(GeneralCategory(row.Code), row.Category) << CodePointName(row.Code);
        EXPECT_EQ(IsControlCharacter(row.Code), row.Control) << CodePointName(row.Code);
        EXPECT_EQ(IsCombiningMark(row.Code), row.Mark) << CodePointName(row.Code);
    }
    EXPECT_EQ(CodePointName(9), "U+0009");
    EXPECT_EQ(CodePointName(0x1F600), "U+1F600");
}

} // namespace
} // namespace glyphmint
