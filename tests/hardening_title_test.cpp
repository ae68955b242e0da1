// Titles that anyone can type: empty, blank, hundreds of set spaces, ten
// thousand characters, control characters and characters beyond the basic
// plane. Each renders to the described result; none crashes or hangs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/canvas.h"
#include "app/desktop_render.h"
#include "render/renderer.h"
#include "render_test_support.h"
#include "text/unicode.h"

namespace glyphmint {
namespace {

using testing::ScratchDir;

enum class Flags { None, First, All };
enum class Outcome { Transparent, Visible, SameAsOther };

SettingsVector TitleSettings(Flags flags) {
    SettingsVector settings;
    settings[ShadowKind] = 2;
    settings[ShadowSize] = 1;
    settings[FontIndex] = 1;
    settings[PaletteIndex] = 4;
    settings[LayoutSeed] = 271828;
    settings[ColourSeed] = 1414;
    settings[LayerSeed] = 1732;
    for (int slot = FirstGapFlag; slot <= LastGapFlag; ++slot) {
        settings[slot] = flags == Flags::All || (flags == Flags::First && slot == FirstGapFlag) ? 1 : 0;
    }
    return settings;
}

struct TitleRender {
    ScratchDir Dir;
    LogoState State;
    Canvas Surface;
    RenderHost Host;

    TitleRender() {
        testing::CopyDejaVuFonts(Dir.Path() / "fonts", {"DejaVuSans-Bold.ttf"});
        State.FontsDir = Dir.Slash() + "fonts/";
        State.Palette = testing::BrightPalette();
        State.MakePreview = false;
        Host.Clock = [] { return 4242u; };
    }
    Pixmap Render(const std::u16string& title, Flags flags, int32_t scale) {
        State.Title = title;
        State.CurrentSettings = TitleSettings(flags);
        RenderLogo(State, Surface, Host, scale, Saving::Preview, RenderMode::Current);
        return State.LogoPixmap;
    }
};

std::u16string NumberedWords(int count) {
    std::u16string title;
    for (int i = 0; i < count; ++i) {
        if (i) title += u' ';
        for (const char ch : "w" + std::to_string(i)) title += static_cast<char16_t>(ch);
    }
    return title;
}

std::u16string LongText(size_t length, bool withSpaces) {
    std::u16string text;
    uint32_t state = 7;
    while (text.size() < length) {
        state = state * 1103515245u + 12345u;
        const uint32_t pick = (state >> 16) % 27;
        text += withSpaces && pick == 26 ? u' ' : static_cast<char16_t>(u'a' + pick % 26);
    }
    return text;
}

TEST(TitleInput, OddTitlesSplitAndRenderToTheirExpectedOutcome) {
    struct Case {
        const char* Name;
        std::u16string Title;
        Flags Gaps;
        int32_t WordCount;
        Outcome Expect;
        std::u16string Other; // for SameAsOther: renders exactly like this title
    };
    const std::u16string controls = u"Te\x01xt\x07 \x1bGoes\x1f";
    const Case cases[] = {
        {"empty", u"", Flags::None, 1, Outcome::Transparent, u""},
        {"only spaces, none set", u"     ", Flags::None, 1, Outcome::Transparent, u""},
        {"only spaces, all set", u"     ", Flags::All, 6, Outcome::Transparent, u""},
        {"200 set spaces alone", std::u16string(200, u' '), Flags::All, MaxTitleWords, Outcome::Transparent, u""},
        {"200 set spaces between words", NumberedWords(201), Flags::All, MaxTitleWords, Outcome::Visible, u""},
        {"10,000 characters, one word", LongText(10000, false), Flags::None, 1, Outcome::Visible, u""},
        {"10,000 characters, all spaces set", LongText(10000, true), Flags::All, MaxTitleWords, Outcome::Visible, u""},
        {"control characters inside and at the ends of words", controls, Flags::First, 2, Outcome::SameAsOther,
         u"Text Goes"},
        {"tab and line break never cut", u"Text\tGoes\nHere", Flags::All, 1, Outcome::SameAsOther, u"TextGoesHere"},
        {"surrogate pair", u"A\xD83E\xDD8A" u"B Here", Flags::First, 2, Outcome::SameAsOther, u"AB Here"},
        {"lone and reversed surrogates", u"A\xDE00\xD83D" u"B\xD800 Here", Flags::First, 2, Outcome::SameAsOther,
         u"AB Here"},
        {"typed beyond the basic plane", Utf8ToUtf16("A\xF0\x9F\xA6\x8A" "B \xF0\x9D\x84\x9EHere"), Flags::First, 2,
         Outcome::SameAsOther, u"AB Here"},
    };
    TitleRender render;
    // The characters left out above must be ones the font has no glyph for.
    const std::unique_ptr<Font> font = Font::Load(render.State.FontsDir + "DejaVuSans-Bold.ttf", 30);
    ASSERT_NE(font, nullptr);
    for (const char16_t ch : std::u16string(u"\x01\x07\x1b\x1f\t\n\xD83E\xDD8A\xD800\xD834\xDD1E")) {
        ASSERT_FALSE(font->GlyphFor(ch).Present) << static_cast<int>(ch);
    }
    // Nor by whole code point, which characters beyond the basic plane are drawn by.
    for (const char32_t code : {U'\U0001F98A', U'\U0001D11E'}) ASSERT_FALSE(font->Has(code)) << CodePointName(code);

    for (const Case& c : cases) {
        for (const int32_t scale : {1, 2}) {
            SCOPED_TRACE(std::string(c.Name) + ", scale " + std::to_string(scale));
            const Pixmap logo = render.Render(c.Title, c.Gaps, scale);
            ASSERT_EQ(logo.Width, 256 * scale);
            ASSERT_EQ(logo.Height, 128 * scale);
            EXPECT_EQ(render.State.WordCount, c.WordCount);
            switch (c.Expect) {
            case Outcome::Transparent:
                EXPECT_EQ(testing::CountNonZero(logo), 0u);
                break;
            case Outcome::Visible:
                EXPECT_GT(testing::CountNonZero(logo), 20u);
                break;
            case Outcome::SameAsOther:
                EXPECT_GT(testing::CountNonZero(logo), 20u);
                EXPECT_TRUE(logo == render.Render(c.Other, c.Gaps, scale));
                break;
            }
        }
    }
}

TEST(TitleInput, WordsPastTheLastSlotStayInTheLastWord) {
    TitleRender render;
    const std::u16string title = NumberedWords(201);
    render.Render(title, Flags::All, 1);
    ASSERT_EQ(render.State.WordCount, MaxTitleWords);
    EXPECT_EQ(render.State.TitleWords[125], u"w125");
    // Word 127 holds w126 to w200 with the spaces that no longer cut.
    EXPECT_EQ(render.State.TitleWords[126], title.substr(title.find(u"w126")));
}

} // namespace
} // namespace glyphmint
