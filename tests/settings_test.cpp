#include <gtest/gtest.h>

#include "state/settings.h"

namespace glyphmint {
namespace {

TEST(Settings, RandomiseWritesSlotsOneToThirtyInOrder) {
    RandomGenerator rng;
    rng.SeedRandom(777);
    RandomGenerator replay = rng;
    SettingsVector working;
    working[31] = 99; // outside what RandomiseSettings writes
    RandomiseSettings(working, rng);

    const std::pair<int32_t, int32_t> bounds[] = {{0, 10000000}, {0, 0},        {0, 2},        {1, 4},
                                                  {1024, 5012},  {0, 31},       {0, 10000000}, {0, 10000000},
                                                  {0, 10000000}};
    for (int slot = 1; slot <= 9; ++slot) {
        EXPECT_EQ(working[slot], replay.RandomInt(bounds[slot - 1].first, bounds[slot - 1].second)) << slot;
    }
    for (int slot = FirstGapFlag; slot <= LastGapFlag; ++slot) EXPECT_EQ(working[slot], replay.RandomInt(0, 1));
    EXPECT_EQ(rng.State, replay.State);
    EXPECT_EQ(working[0], 0);
    EXPECT_EQ(working[2], 0);
    EXPECT_EQ(working[31], 99);
}

TEST(Settings, RandomiseCurrentCopiesEverySlot) {
    RandomGenerator rng;
    rng.SeedRandom(1);
    SettingsVector current, working;
    current[500] = 5;
    working[31] = 7;
    RandomiseCurrentSettings(current, working, rng);
    EXPECT_EQ(current, working);
    EXPECT_EQ(current[31], 7);
    EXPECT_EQ(current[500], 0);
}

// The settings of the example code 2.4.1377.5.8812003.4410927.733021.01000...
SettingsVector ExampleSettings() {
    SettingsVector s;
    s[ShadowKind] = 2;
    s[ShadowSize] = 4;
    s[FontIndex] = 1377;
    s[PaletteIndex] = 5;
    s[LayoutSeed] = 8812003;
    s[ColourSeed] = 4410927;
    s[LayerSeed] = 733021;
    s[11] = 1;
    return s;
}

TEST(SettingsCode, FormatsTheExampleAndRoundTrips) {
    SettingsVector s = ExampleSettings();
    s[12] = 2; // anything but exactly 1 is written 0
    const std::string code = FormatSettingsCode(s);
    EXPECT_EQ(code, "2.4.1377.5.8812003.4410927.733021.010000000000000000000");

    const Result<SettingsCode> parsed = ParseSettingsCode(code);
    ASSERT_TRUE(parsed) << parsed.Error();
    s[12] = 0;
    EXPECT_EQ(parsed->Settings, s);

    SettingsVector negatives;
    negatives[ShadowKind] = 0;
    negatives[ShadowSize] = 1;
    negatives[FontIndex] = INT32_MIN;
    negatives[LayoutSeed] = INT32_MAX;
    negatives[ColourSeed] = -1;
    negatives[LastGapFlag] = 1;
    const Result<SettingsCode> again = ParseSettingsCode(FormatSettingsCode(negatives));
    ASSERT_TRUE(again) << again.Error();
    EXPECT_EQ(again->Settings, negatives);

    RandomGenerator rng;
    for (int seed = 0; seed < 200; ++seed) {
        rng.SeedRandom(seed);
        SettingsVector random;
        RandomiseSettings(random, rng);
        const Result<SettingsCode> r = ParseSettingsCode(FormatSettingsCode(random));
        ASSERT_TRUE(r) << r.Error();
        for (int slot = ShadowKind; slot <= LastGapFlag; ++slot) ASSERT_EQ((r->Settings)[slot], random[slot]);
    }
}

TEST(SettingsCode, CarriesTheFontFileByName) {
    const SettingsVector s = ExampleSettings();
    struct Case {
        const char* Font;
        const char* Code;
    };
    const Case cases[] = {
        {"Vollkorn-Black.ttf", "2.4.1377.5.8812003.4410927.733021.010000000000000000000@Vollkorn-Black.ttf"},
        {"", "2.4.1377.5.8812003.4410927.733021.010000000000000000000"}, // the built-in font: no suffix
        {"Odd Name.v2.TTF", "2.4.1377.5.8812003.4410927.733021.010000000000000000000@Odd Name.v2.TTF"},
        {"a@b.ttf", "2.4.1377.5.8812003.4410927.733021.010000000000000000000@a@b.ttf"},
        {"Caf\xC3\xA9.ttf", "2.4.1377.5.8812003.4410927.733021.010000000000000000000@Caf\xC3\xA9.ttf"},
        // Drawn in the built-in font in place of the font picked.
        {"builtin", "2.4.1377.5.8812003.4410927.733021.010000000000000000000@builtin"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatSettingsCode(s, c.Font), c.Code);
        const Result<SettingsCode> parsed = ParseSettingsCode(c.Code);
        ASSERT_TRUE(parsed) << c.Code << ": " << parsed.Error();
        EXPECT_EQ(parsed->Settings, s) << c.Code;
        EXPECT_EQ(parsed->FontFile, c.Font) << c.Code;
    }
}

TEST(SettingsCode, NamesFallbackFacesAfterTheFont) {
    const SettingsVector s = ExampleSettings();
    const std::string numbers = "2.4.1377.5.8812003.4410927.733021.010000000000000000000";
    struct Case {
        const char* Faces; // what follows '@'
        const char* Font;
        std::vector<std::string> Fallbacks;
    };
    const Case cases[] = {
        {"Main.ttf+NotoSans-Bold.ttf", "Main.ttf", {"NotoSans-Bold.ttf"}},
        {"Main.ttf+A.ttf+B.TTF", "Main.ttf", {"A.ttf", "B.TTF"}},
        {"builtin+A.ttf", "builtin", {"A.ttf"}},
        // A '+' inside a name that is not whole before it stays in the name.
        {"a+b.ttf", "a+b.ttf", {}},
        {"a+b.ttf+c+d.ttf", "a+b.ttf", {"c+d.ttf"}},
        {"Main.ttf+x+.ttf", "Main.ttf", {"x+.ttf"}},
        {"+A.ttf", "+A.ttf", {}},
    };
    for (const Case& c : cases) {
        const std::string code = numbers + "@" + c.Faces;
        const Result<SettingsCode> parsed = ParseSettingsCode(code);
        ASSERT_TRUE(parsed) << code << ": " << parsed.Error();
        EXPECT_EQ(parsed->Settings, s) << code;
        EXPECT_EQ(parsed->FontFile, c.Font) << code;
        EXPECT_EQ(parsed->FallbackFaces, c.Fallbacks) << code;
        EXPECT_EQ(FormatSettingsCode(s, c.Font, c.Fallbacks), code);
    }
    // Fallbacks need a font before them to be written at all.
    EXPECT_EQ(FormatSettingsCode(s, "", {"A.ttf"}), numbers);
}

TEST(SettingsCode, RejectsBadFallbackFaces) {
    struct Case {
        const char* Faces;
        const char* MessagePart;
    };
    const Case cases[] = {
        {"Main.ttf+", "fallback face 1 after '+' must be the bare name of a .ttf file"},
        {"Main.ttf+A.ttf+", "fallback face 2"},
        {"Main.ttf+builtin", "not 'builtin'"},
        {"Main.ttf+sub/A.ttf", "not 'sub/A.ttf'"},
        {"Main.ttf+A.otf", "not 'A.otf'"},
        {"Main.ttf+Main.ttf", "'Main.ttf' is named twice"},
        {"Main.ttf+A.ttf+A.ttf", "'A.ttf' is named twice"},
        {"builtin+A.ttf+builtin", "not 'builtin'"},
        // No whole name before any '+': read as one font name, which fails.
        {"Main+A.otf", "not 'Main+A.otf'"},
    };
    for (const Case& c : cases) {
        const std::string code = std::string("2.4.1377.5.1.2.3.010000000000000000000@") + c.Faces;
        const Result<SettingsCode> r = ParseSettingsCode(code);
        EXPECT_FALSE(r) << code;
        EXPECT_NE(r.Error().find(c.MessagePart), std::string::npos) << code << " gave: " << r.Error();
    }
}

TEST(SettingsCode, RejectsMalformedCodesWithAMessageNamingTheField) {
    struct Case {
        const char* Code;
        const char* MessagePart;
    };
    const Case cases[] = {
        {"", "expected 8 fields"},
        {"2.4.1377.5.8812003.4410927.733021", "expected 8 fields"},
        {"2.4.1377.5.8812003.4410927.733021.010000000000000000000.1", "expected 8 fields"},
        {"2..1377.5.8812003.4410927.733021.010000000000000000000", "field 2 (shadow size) is empty"},
        {"x.4.1377.5.8812003.4410927.733021.010000000000000000000", "field 1 (shadow kind) 'x' is not"},
        {"2.4.+1377.5.8812003.4410927.733021.010000000000000000000", "field 3 (font index) '+1377'"},
        {"2.4. 1377.5.8812003.4410927.733021.010000000000000000000", "field 3 (font index)"},
        {"2.4.1377.5.2147483648.4410927.733021.010000000000000000000", "field 5 (layout seed) '2147483648' is outside"},
        {"2.4.1377.5.1.-2147483649.733021.010000000000000000000", "field 6 (colour seed) '-2147483649' is outside"},
        {"2.4.1377.5.1.2.3e4.010000000000000000000", "field 7 (layer seed) '3e4' is not"},
        {"2.4.1377.32.1.2.3.010000000000000000000", "field 4 (palette index) is 32; expected 0 to 31"},
        {"2.4.1377.-1.1.2.3.010000000000000000000", "field 4 (palette index) is -1"},
        {"2.0.1377.5.1.2.3.010000000000000000000", "field 2 (shadow size) is 0; expected 1 to 4"},
        {"2.5.1377.5.1.2.3.010000000000000000000", "field 2 (shadow size) is 5"},
        {"2.4.1377.5.1.2.3.01000000000000000000", "field 8 (gap flags) has 20 characters"},
        {"2.4.1377.5.1.2.3.0100000000000000000000", "field 8 (gap flags) has 22 characters"},
        {"2.4.1377.5.1.2.3.010000000000000000002", "field 8 (gap flags) has '2' at position 21"},
        {"3.4.1377.5.1.2.3.010000000000000000000", "field 1 (shadow kind) is 3; expected 0 to 2"},
        {"-1.4.1377.5.1.2.3.010000000000000000000", "field 1 (shadow kind) is -1"},
        // A font name can only name a file of the fonts folder itself.
        {"2.4.1377.5.1.2.3.010000000000000000000@", "must be the bare name of a .ttf file"},
        {"2.4.1377.5.1.2.3.010000000000000000000@Font.otf", "not 'Font.otf'"},
        {"2.4.1377.5.1.2.3.010000000000000000000@../Font.ttf", "not '../Font.ttf'"},
        {"2.4.1377.5.1.2.3.010000000000000000000@sub/Font.ttf", "not 'sub/Font.ttf'"},
        {"2.4.1377.5.1.2.3.010000000000000000000@C:Font.ttf", "not 'C:Font.ttf'"},
        {"2.4.1377.5.1.2.3.010000000000000000000@..\\Font.ttf", "bare name"},
        {"2.4.1377.5.1.2.3.010000000000000000000@Fo\tnt.ttf", "bare name"},
        {"2.4.1377.5.1.2.3.010000000000000000000@.ttf.bak", "bare name"},
        // The built-in font has one name, as written.
        {"2.4.1377.5.1.2.3.010000000000000000000@Builtin", "or builtin, not 'Builtin'"},
        {"2.4.1377.5.1.2.3.010000000000000000000@builtin ", "not 'builtin '"},
        // The code before the '@' is held to the same rules as without one.
        {"2.4.1377.5.1.2.3.01000000000000000000@Font.ttf", "field 8 (gap flags) has 20 characters"},
        {"2.4.1377.5.1.2.3@Font.ttf", "expected 8 fields"},
    };
    for (const Case& c : cases) {
        const Result<SettingsCode> r = ParseSettingsCode(c.Code);
        EXPECT_FALSE(r) << c.Code;
        EXPECT_NE(r.Error().find(c.MessagePart), std::string::npos) << c.Code << " gave: " << r.Error();
    }
}

} // namespace
} // namespace glyphmint
