#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "state/logo_code.h"
#include "state/settings.h"
#include "state/style.h"

namespace glyphmint {
namespace {

Style MakeStyle(std::optional<OutlineLook> outline, std::optional<GradientLook> gradient,
                std::optional<PlateLook> plate, std::optional<CanvasLook> canvas) {
    Style style;
    style.Outline = outline;
    style.Gradient = gradient;
    style.Plate = plate;
    style.Canvas = canvas;
    return style;
}

TEST(StyleText, ParsesEachKeyAloneAndTogetherAndWritesOneText) {
    struct Case {
        const char* Name;
        const char* Text;
        Style Expected;
        const char* Canonical;
    };
    const Case cases[] = {
        {"empty is plain", "", Style{}, ""},
        {"outline", "outline=2:3", MakeStyle(OutlineLook{2, 3}, {}, {}, {}), "outline=2:3"},
        {"gradient", "fill=gradient:1:6", MakeStyle({}, GradientLook{1, 6}, {}, {}), "fill=gradient:1:6"},
        {"plate", "plate=7:12", MakeStyle({}, {}, PlateLook{7, 12}, {}), "plate=7:12"},
        {"canvas", "canvas=1200x630", MakeStyle({}, {}, {}, CanvasLook{1200, 630}), "canvas=1200x630"},
        {"all four", "outline=2:3,fill=gradient:1:6,plate=7:12,canvas=1200x630",
         MakeStyle(OutlineLook{2, 3}, GradientLook{1, 6}, PlateLook{7, 12}, CanvasLook{1200, 630}),
         "outline=2:3,fill=gradient:1:6,plate=7:12,canvas=1200x630"},
        {"any order, lowest bounds", "canvas=64x64,plate=0:0,fill=gradient:0:0,outline=1:0",
         MakeStyle(OutlineLook{1, 0}, GradientLook{0, 0}, PlateLook{0, 0}, CanvasLook{64, 64}),
         "outline=1:0,fill=gradient:0:0,plate=0:0,canvas=64x64"},
        {"highest bounds", "plate=7:64,outline=4:7,canvas=4096x4096,fill=gradient:7:7",
         MakeStyle(OutlineLook{4, 7}, GradientLook{7, 7}, PlateLook{7, 64}, CanvasLook{4096, 4096}),
         "outline=4:7,fill=gradient:7:7,plate=7:64,canvas=4096x4096"},
        {"two keys", "plate=3:10,outline=1:5", MakeStyle(OutlineLook{1, 5}, {}, PlateLook{3, 10}, {}),
         "outline=1:5,plate=3:10"},
        {"plate with no margin", "plate=3:10:0", MakeStyle({}, {}, PlateLook{3, 10, 0}, {}), "plate=3:10:0"},
        {"plate with the widest margin", "plate=3:10:64", MakeStyle({}, {}, PlateLook{3, 10, 64}, {}),
         "plate=3:10:64"},
        {"plate without a margin has the usual one", "plate=3:10", MakeStyle({}, {}, PlateLook{3, 10, 8}, {}),
         "plate=3:10"},
    };
    for (const Case& c : cases) {
        const Result<Style> parsed = ParseStyle(c.Text);
        ASSERT_TRUE(parsed) << c.Name << ": " << parsed.Error();
        EXPECT_EQ(*parsed, c.Expected) << c.Name;
        EXPECT_EQ(parsed->IsPlain(), std::string(c.Canonical).empty()) << c.Name;
        EXPECT_EQ(FormatStyle(*parsed), c.Canonical) << c.Name;
        const Result<Style> again = ParseStyle(FormatStyle(c.Expected));
        ASSERT_TRUE(again) << c.Name << ": " << again.Error();
        EXPECT_EQ(*again, c.Expected) << c.Name;
    }
}

TEST(StyleText, ErrorsNameTheKeyAndWhatItExpects) {
    struct Case {
        const char* Text;
        std::vector<std::string> Mentions;
    };
    const Case cases[] = {
        {"outline=5:3", {"'outline'", "'5:3'", "W of 1 to 4"}},
        {"outline=0:3", {"'outline'", "W of 1 to 4"}},
        {"outline=2:8", {"'outline'", "C of 0 to 7"}},
        {"outline=2", {"'outline'", "W:C"}},
        {"outline=2:3:4", {"'outline'", "W:C"}},
        {"outline=02:3", {"'outline'", "W:C"}},
        {"outline=+2:3", {"'outline'", "W:C"}},
        {"outline=-1:3", {"'outline'", "W:C"}},
        {"outline= 2:3", {"'outline'", "W:C"}},
        {"outline=99999999999:1", {"'outline'", "W:C"}},
        {"outline=", {"'outline'", "W:C"}},
        {"fill=solid:1", {"'fill'", "gradient:A:B"}},
        {"fill=gradient:1", {"'fill'", "gradient:A:B"}},
        {"fill=gradient:1:9", {"'fill'", "0 to 7"}},
        {"fill=Gradient:1:2", {"'fill'", "gradient:A:B"}},
        {"plate=7:65", {"'plate'", "R of 0 to 64"}},
        {"plate=8:1", {"'plate'", "C of 0 to 7"}},
        {"plate=1", {"'plate'", "C:R"}},
        // The usual margin has one text, without the number.
        {"plate=1:2:8", {"'plate'", "other than 8"}},
        {"plate=1:2:65", {"'plate'", "M"}},
        {"plate=1:2:05", {"'plate'", "C:R:M"}},
        {"plate=1:2:", {"'plate'", "C:R:M"}},
        {"plate=1:2:3:4", {"'plate'", "C:R:M"}},
        {"canvas=63x64", {"'canvas'", "64 to 4096"}},
        {"canvas=64x4097", {"'canvas'", "64 to 4096"}},
        {"canvas=1200X630", {"'canvas'", "WxH"}},
        {"canvas=1200x", {"'canvas'", "WxH"}},
        {"canvas=1200x630x2", {"'canvas'", "WxH"}},
        {"shadow=1", {"'shadow'", "unknown", "outline, fill, plate or canvas"}},
        {"Outline=2:3", {"'Outline'", "unknown"}},
        {"outline=2:3,outline=2:3", {"'outline'", "twice"}},
        {"plate=1:2,canvas=64x64,plate=1:2", {"'plate'", "twice"}},
        {"outline=2:3,", {"empty entry", "key=value"}},
        {",outline=2:3", {"empty entry"}},
        {"outline=2:3,,plate=1:1", {"empty entry"}},
        {"outline", {"'outline'", "no '='"}},
        {"outline=2:3,plate=9:1", {"'plate'", "C of 0 to 7"}},
    };
    for (const Case& c : cases) {
        const Result<Style> parsed = ParseStyle(c.Text);
        EXPECT_FALSE(parsed) << c.Text;
        for (const std::string& mention : c.Mentions) {
            EXPECT_NE(parsed.Error().find(mention), std::string::npos)
                << c.Text << ": '" << parsed.Error() << "' does not mention " << mention;
        }
    }
}

TEST(StyleSuffix, SplitsAtTheLastTildeAndAppendsOnlyWhatIsNeeded) {
    const std::string code = "2.4.1377.5.8812003.4410927.733021.010000000000000000000";
    struct Case {
        std::string Full;
        std::string Code;
        std::string StyleText;
        bool HasSuffix;
    };
    const Case cases[] = {
        {code, code, "", false},
        {code + "~outline=2:3", code, "outline=2:3", true},
        {code + "@Vollkorn-Black.ttf~outline=2:3,plate=7:12", code + "@Vollkorn-Black.ttf", "outline=2:3,plate=7:12",
         true},
        {code + "@Odd~Name.ttf~", code + "@Odd~Name.ttf", "", true},
        {code + "@Odd~Name.ttf~canvas=64x64", code + "@Odd~Name.ttf", "canvas=64x64", true},
    };
    for (const Case& c : cases) {
        const StyleSplit split = SplitStyleSuffix(c.Full);
        EXPECT_EQ(split.Code, c.Code) << c.Full;
        EXPECT_EQ(split.StyleText, c.StyleText) << c.Full;
        EXPECT_EQ(split.HasSuffix, c.HasSuffix) << c.Full;
    }

    const Style outlined = MakeStyle(OutlineLook{2, 3}, {}, {}, {});
    const std::string plainFont = code + "@Vollkorn-Black.ttf";
    const std::string oddFont = code + "@Odd~Name.ttf";
    EXPECT_EQ(AppendStyleSuffix(code, Style{}), code);
    EXPECT_EQ(AppendStyleSuffix(plainFont, outlined), plainFont + "~outline=2:3");
    // A font name holding '~' gets a bare '~' so that splitting keeps it whole.
    EXPECT_EQ(AppendStyleSuffix(oddFont, Style{}), oddFont + "~");
    for (const Style& style : {Style{}, outlined}) {
        for (const std::string& base : {code, plainFont, oddFont}) {
            const std::string full = AppendStyleSuffix(base, style);
            const StyleSplit split = SplitStyleSuffix(full);
            EXPECT_EQ(split.Code, base) << full;
            const Result<Style> parsed = ParseStyle(split.StyleText);
            ASSERT_TRUE(parsed) << full << ": " << parsed.Error();
            EXPECT_EQ(*parsed, style) << full;
        }
    }
}

TEST(LogoCode, ReadsBackWhatItWritesAndTellsWhichPartIsWrong) {
    const std::string code = "2.4.1377.5.8812003.4410927.733021.010000000000000000000";
    for (const std::string& text :
         {code, code + "@Vollkorn-Black.ttf", code + "@Main.ttf+DroidSansFallbackFull.ttf~outline=2:3",
          code + "@Odd~Name.ttf~", code + "~plate=7:12:6,canvas=1200x630"}) {
        const Result<LogoCode> parsed = ParseLogoCode(text);
        ASSERT_TRUE(parsed) << text << ": " << parsed.Error();
        EXPECT_EQ(FormatLogoCode(*parsed), text);
    }
    const Result<LogoCode> full = ParseLogoCode(code + "@Main.ttf+Extra.ttf~outline=2:3");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->FontFile, "Main.ttf");
    EXPECT_EQ(full->FallbackFaces, std::vector<std::string>{"Extra.ttf"});
    EXPECT_EQ(full->Look, MakeStyle(OutlineLook{2, 3}, {}, {}, {}));
    EXPECT_TRUE(full->HasStyle);
    EXPECT_FALSE(ParseLogoCode(code)->HasStyle);
    // Each part's own parser speaks for it.
    EXPECT_EQ(ParseLogoCode("2.4.1377.5").Error(), ParseSettingsCode("2.4.1377.5").Error());
    EXPECT_EQ(ParseLogoCode(code + "~outline=9:3").Error(), ParseStyle("outline=9:3").Error());
}

// A row with dark, light and middling colours, two of them equal, and the
// words in a dark and a light one: every rule has something to move past.
StyleColours MixedRow() {
    StyleColours colours;
    colours.Row = {0x000000u, 0xFFFFFFu, 0x777777u, 0x1D3557u, 0xF1FAEEu, 0xE63946u, 0x777777u, 0xFFB703u};
    colours.WordColumns = (1u << 3) | (1u << 5);
    return colours;
}

TEST(ContrastRatio, FollowsTheWcagFormula) {
    EXPECT_DOUBLE_EQ(ContrastRatio(0x000000u, 0xFFFFFFu), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(0x123456u, 0xFF123456u), 1.0); // the alpha byte is not a colour
    // Symmetric, and grey #777777 on white is the familiar 4.48.
    EXPECT_DOUBLE_EQ(ContrastRatio(0xFFFFFFu, 0x777777u), ContrastRatio(0x777777u, 0xFFFFFFu));
    EXPECT_NEAR(ContrastRatio(0x777777u, 0xFFFFFFu), 4.48, 0.01);
}

TEST(RandomStyle, ReplaysFromItsSeedWithAFixedNumberOfDraws) {
    std::set<std::string> texts;
    int outlines = 0, gradients = 0, plates = 0, plain = 0;
    const int seeds = 400;
    const StyleColours colours = MixedRow();
    for (int seed = 0; seed < seeds; ++seed) {
        RandomGenerator rng;
        rng.SeedRandom(seed);
        RandomGenerator replay = rng;
        RandomGenerator stepped = rng;
        RandomGenerator noColours = rng;
        const Style style = RandomStyle(rng, colours);
        EXPECT_EQ(RandomStyle(replay, colours), style) << seed;
        // Nine draws of two steps each, whatever was kept, on any colours.
        for (int step = 0; step < 18; ++step) stepped.Step();
        EXPECT_EQ(rng.State, stepped.State) << seed;
        RandomStyle(noColours, StyleColours{});
        EXPECT_EQ(noColours.State, stepped.State) << seed;

        EXPECT_FALSE(style.Canvas) << seed;
        const Result<Style> parsed = ParseStyle(FormatStyle(style));
        ASSERT_TRUE(parsed) << seed << ": " << parsed.Error();
        // The plate's fitting request is the renderer's to resolve, not text.
        Style written = style;
        if (written.Plate) {
            EXPECT_TRUE(written.Plate->FitToFrame) << seed;
            EXPECT_EQ(written.Plate->Margin, DefaultPlateMargin) << seed;
            EXPECT_LE(written.Plate->Radius, MaxPlateRadius / 2);
            written.Plate->FitToFrame = false;
        }
        EXPECT_EQ(*parsed, written);
        EXPECT_TRUE(MayHaveDrawn(style, written)) << seed;
        outlines += style.Outline.has_value();
        gradients += style.Gradient.has_value();
        plates += style.Plate.has_value();
        plain += style.IsPlain();
        texts.insert(FormatStyle(style));
    }
    // Each look is drawn about half the time and this row lets each be kept
    // most of that, so a sheet shows a mix.
    for (const int count : {outlines, gradients, plates}) {
        EXPECT_GT(count, seeds / 4);
        EXPECT_LT(count, seeds * 2 / 3);
    }
    EXPECT_GT(plain, 0);
    EXPECT_GT(texts.size(), static_cast<size_t>(seeds / 3));
}

TEST(RandomStyle, MovesColumnsOnUntilTheLookIsLegibleOrLeavesItOut) {
    // All one colour: no plate reads, no gradient has two ends, no outline
    // differs from the fill.
    StyleColours flat;
    flat.Row.fill(0x336699u);
    flat.WordColumns = 1u;
    // Two colours: a black plate under white words; nothing else is left
    // for a gradient on it, nor for an outline.
    StyleColours twoTone;
    twoTone.Row = {0x000000u, 0x000000u, 0x000000u, 0x000000u, 0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu};
    twoTone.WordColumns = 1u << 5;
    for (int seed = 0; seed < 300; ++seed) {
        RandomGenerator rng;
        rng.SeedRandom(seed);
        RandomGenerator again = rng;
        EXPECT_TRUE(RandomStyle(rng, flat).IsPlain()) << seed;
        const Style style = RandomStyle(again, twoTone);
        if (style.Plate) {
            EXPECT_LT(style.Plate->Column, 4) << seed;
            EXPECT_FALSE(style.Gradient) << seed;
        }
        EXPECT_FALSE(style.Outline && style.Plate) << seed;
        if (style.Gradient) {
            EXPECT_NE(twoTone.Row[static_cast<size_t>(style.Gradient->TopColumn)],
                      twoTone.Row[static_cast<size_t>(style.Gradient->BottomColumn)]) << seed;
            EXPECT_FALSE(style.Outline) << seed;
        }
    }
}

TEST(MayHaveDrawn, AFittedPlateMayShrinkOrGoButNothingElseChanges) {
    Style asked = MakeStyle(OutlineLook{2, 3}, {}, PlateLook{4, 10}, {});
    asked.Plate->FitToFrame = true;
    const Style written = MakeStyle(OutlineLook{2, 3}, {}, PlateLook{4, 10}, {});
    EXPECT_TRUE(MayHaveDrawn(asked, written));
    EXPECT_TRUE(MayHaveDrawn(asked, MakeStyle(OutlineLook{2, 3}, {}, PlateLook{4, 10, 0}, {})));
    EXPECT_TRUE(MayHaveDrawn(asked, MakeStyle(OutlineLook{2, 3}, {}, {}, {})));
    EXPECT_FALSE(MayHaveDrawn(asked, MakeStyle(OutlineLook{2, 3}, {}, PlateLook{4, 10, 9}, {})));
    EXPECT_FALSE(MayHaveDrawn(asked, MakeStyle(OutlineLook{2, 3}, {}, PlateLook{5, 10, 4}, {})));
    EXPECT_FALSE(MayHaveDrawn(asked, MakeStyle({}, {}, PlateLook{4, 10, 4}, {})));
    // A written plate is drawn as written.
    EXPECT_TRUE(MayHaveDrawn(written, written));
    EXPECT_FALSE(MayHaveDrawn(written, MakeStyle(OutlineLook{2, 3}, {}, PlateLook{4, 10, 4}, {})));
    EXPECT_FALSE(MayHaveDrawn(written, MakeStyle(OutlineLook{2, 3}, {}, {}, {})));
}

} // namespace
} // namespace glyphmint
