// The words a front end shows for what a render lost.
#include <gtest/gtest.h>

#include "render/losses.h"

namespace glyphmint {
namespace {

TEST(DescribeLosses, NamesEachCharacterWithItsCodeAndEachUnfittedWord) {
    const struct {
        const char* Name;
        LogoLosses Losses;
        std::string Font;
        std::string Says;
    } cases[] = {
        {"nothing lost", {}, "F500.ttf", ""},
        {"one Latin-1 letter", {{U'\u00e9'}, {}, {}, false, {}}, "F500.ttf", "no glyph in F500.ttf for \xc3\xa9 U+00E9"},
        {"beyond the basic plane and CJK",
         {{U'\u03a9', U'\u4eac', U'\u6771', U'\U0001F600'}, {}, {}, false, {}},
         "Vollkorn-Black.ttf",
         "no glyph in Vollkorn-Black.ttf for \xce\xa9 U+03A9, \xe4\xba\xac U+4EAC, \xe6\x9d\xb1 U+6771, "
         "\xf0\x9f\x98\x80 U+1F600"},
        {"the built-in font", {{U'\u2603'}, {}, {}, false, {}}, "", "no glyph in the built-in font for \xe2\x98\x83 U+2603"},
        {"controls by code only", {{U'\u0085', U'\ufffe'}, {}, {}, false, {}}, "a.ttf", "no glyph in a.ttf for U+0085, \xef\xbf\xbe U+FFFE"},
        {"words only", {{}, {u"Choosing", u"Men"}, {}, false, {}}, "a.ttf", "not fitted inside the margin: \"Choosing\", \"Men\""},
        {"both, on one line",
         {{U'\u00e9'}, {u"Caf\u00e9\tTab"}, {}, false, {}},
         "a.ttf",
         "no glyph in a.ttf for \xc3\xa9 U+00E9; not fitted inside the margin: \"Caf\xc3\xa9 Tab\""},
        {"invisible words", {{}, {}, {u"of", u"Hand"}, false, {}}, "a.ttf", "invisible: \"of\", \"Hand\""},
        {"a blank logo is said once, not word by word",
         {{U'\u6771'}, {u"Long"}, {u"\u6771", u"Long"}, true, {}},
         "a.ttf",
         "no glyph in a.ttf for \xe6\x9d\xb1 U+6771; not fitted inside the margin: \"Long\"; blank logo: no word is "
         "visible"},
        {"an empty title: blank with no word to name", {{}, {}, {}, true, {}}, "a.ttf", "blank logo: no word is visible"},
        {"the built-in font, named", {{U'\u2603'}, {}, {}, false, {}}, "builtin",
         "no glyph in the built-in font for \xe2\x98\x83 U+2603"},
        {"a font that could not be used, last",
         {{U'\u2603'}, {}, {}, false, FontNotice{FontNoticeKind::FontUnusable, "fonts/", "Bad.ttf"}},
         "builtin",
         "no glyph in the built-in font for \xe2\x98\x83 U+2603; drawn in the built-in font in place of Bad.ttf"},
        {"no font in the folder alone", {{}, {}, {}, false, FontNotice{FontNoticeKind::NoFontInFolder, "none/", ""}}, "builtin",
         "drawn in the built-in font: no font in the folder"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DescribeLosses(c.Losses, c.Font), c.Says) << c.Name;
        EXPECT_EQ(c.Losses.Any(), !c.Says.empty()) << c.Name;
    }
}

} // namespace
} // namespace glyphmint

namespace glyphmint {
namespace {

TEST(LossesOf, TakesTheMissingGlyphsAndTheUnfittedAndInvisibleWordsInTitleOrder) {
    LogoImage image;
    image.MissingGlyphs = {0x4EAC, 0x6771, 0x1F600};
    const struct {
        const char16_t* Text;
        bool Fitted;
        int64_t Visible;
    } words[] = {{u"The", false, 10}, {u"Quick", true, 0}, {u"Vanish", false, 3}, {u"Away", true, 0}};
    for (const auto& w : words) {
        WordGeometry word;
        word.Text = w.Text;
        word.Fitted = w.Fitted;
        word.VisiblePixels = w.Visible;
        image.Words.push_back(word);
    }
    const LogoLosses losses = LossesOf(image);
    EXPECT_EQ(losses.MissingGlyphs, image.MissingGlyphs);
    EXPECT_EQ(losses.UnfittedWords, (std::vector<std::u16string>{u"The", u"Vanish"}));
    EXPECT_EQ(losses.InvisibleWords, (std::vector<std::u16string>{u"Quick", u"Away"}));
    EXPECT_FALSE(losses.Blank);

    // Once no word shows, the logo is blank; a render that drew nothing
    // (stopped, or a frame too large) has no logo to call blank.
    for (WordGeometry& word : image.Words) word.VisiblePixels = 0;
    EXPECT_TRUE(LossesOf(image).Blank);
    image.Status = RenderStatus::Stopped;
    EXPECT_FALSE(LossesOf(image).Blank);
    LogoImage stopped;
    stopped.Status = RenderStatus::Stopped;
    EXPECT_FALSE(LossesOf(stopped).Any());

    EXPECT_FALSE(losses.FontFallback);
    // The built-in font drawing in place of the font picked is a loss too.
    LogoImage fallback;
    fallback.FontFile = std::string(BuiltInFontName);
    fallback.Notices = {{FontNoticeKind::FontUnusable, "fonts/", "Bad.ttf"}};
    const LogoLosses fell = LossesOf(fallback);
    EXPECT_TRUE(fell.Any());
    EXPECT_EQ(fell.FontFallback, fallback.Notices.front());
}

} // namespace
} // namespace glyphmint
