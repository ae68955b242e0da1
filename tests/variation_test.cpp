#include <gtest/gtest.h>

#include <algorithm>

#include "state/batch_seeds.h"
#include "state/variation.h"

namespace glyphmint {
namespace {

// Every slot of the original holds -7, a value no draw can give, so a kept
// slot and a drawn one can always be told apart.
SettingsVector Marked() {
    SettingsVector settings;
    settings.Slots.fill(-7);
    return settings;
}

TEST(Variation, KeepsEverySlotOutsideItsPartsAndDrawsTheRestAsARandomLogo) {
    struct Case {
        const char* Parts;
        std::vector<int> DrawnSlots; // besides the gap flags when Gaps is listed
        bool Gaps;
    };
    const Case cases[] = {
        {"font", {FontIndex}, false},
        {"palette", {PaletteIndex}, false},
        {"colours", {ColourSeed}, false},
        {"layout", {LayoutSeed}, false},
        {"layers", {LayerSeed}, false},
        {"shadow", {ShadowKind, ShadowSize}, false},
        {"gaps", {}, true},
        {"font,gaps,font", {FontIndex}, true},
        {"all-but:font", {ShadowKind, ShadowSize, PaletteIndex, LayoutSeed, ColourSeed, LayerSeed}, true},
        {"all", {ShadowKind, ShadowSize, FontIndex, PaletteIndex, LayoutSeed, ColourSeed, LayerSeed}, true},
    };
    constexpr uint32_t Seed = 4242;
    constexpr int32_t Count = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Parts);
        const Result<uint32_t> parsed = ParseVaryParts(c.Parts);
        ASSERT_TRUE(parsed) << parsed.Error();
        const uint32_t parts = *parsed;
        const std::vector<SettingsVector> variations = MakeVariations(Marked(), parts, Count, Seed);
        ASSERT_EQ(variations.size(), static_cast<size_t>(Count));

        // Variation k's drawn slots are those of random logo k of the seed.
        for (size_t k = 0; k < variations.size(); ++k) {
            const SettingsVector& variation = variations[k];
            RandomGenerator rng = DrawGenerator(Seed, static_cast<uint32_t>(k + 1), DrawStream::Settings);
            SettingsVector random;
            RandomiseSettings(random, rng);
            for (int slot = 0; slot < SettingsSlotCount; ++slot) {
                const bool drawn = (c.Gaps && slot >= FirstGapFlag && slot <= LastGapFlag) ||
                                   std::find(c.DrawnSlots.begin(), c.DrawnSlots.end(), slot) != c.DrawnSlots.end();
                EXPECT_EQ(SlotInParts(slot, parts), drawn) << "slot " << slot;
                EXPECT_EQ(variation[slot], drawn ? random[slot] : -7) << "slot " << slot;
            }
        }
        // The draws differ between variations, not one value repeated.
        EXPECT_NE(variations[0], variations[1]);
    }
}

TEST(Variation, TheSameSeedGivesTheSameVariationsAndAnotherSeedOthers) {
    const SettingsVector original = ParseSettingsCode("2.2.1.3.100.200.300.010000000000000000000")->Settings;
    EXPECT_EQ(MakeVariations(original, VaryFont | VaryColours, 5, 9), MakeVariations(original, VaryFont | VaryColours, 5, 9));
    EXPECT_NE(MakeVariations(original, VaryFont | VaryColours, 5, 9), MakeVariations(original, VaryFont | VaryColours, 5, 10));
    // A part's values do not depend on which other parts vary with it.
    const std::vector<SettingsVector> fontOnly = MakeVariations(original, VaryFont, 5, 9);
    const std::vector<SettingsVector> fontAndGaps = MakeVariations(original, VaryFont | VaryGaps, 5, 9);
    for (size_t i = 0; i < fontOnly.size(); ++i) EXPECT_EQ(fontOnly[i][FontIndex], fontAndGaps[i][FontIndex]);
}

TEST(Variation, PartListsAreParsedStrictly) {
    struct Case {
        const char* Text;
        uint32_t Parts; // 0: an error whose message contains Message
        const char* Message;
    };
    const Case cases[] = {
        {"font", VaryFont, ""},
        {"palette,colours", VaryPalette | VaryColours, ""},
        {"layout,layers,shadow,gaps", VaryLayout | VaryLayers | VaryShadow | VaryGaps, ""},
        {"all", VaryAllParts, ""},
        {"all-but:font,palette", VaryAllParts & ~(VaryFont | VaryPalette), ""},
        // The style is a part of its own, never in "all".
        {"style", VaryStyle, ""},
        {"font,style", VaryFont | VaryStyle, ""},
        {"all-but:style", VaryAllParts, ""},
        {"", 0, "empty part name"},
        {"font,", 0, "empty part name"},
        {"colors", 0, "'colors' is not a part; the parts are shadow, font, palette, layout, colours, layers, gaps, style"},
        {"Font", 0, "'Font' is not a part"},
        {"font palette", 0, "'font palette' is not a part"},
        {"all-but:", 0, "empty part name"},
        {"all-but:shadow,font,palette,layout,colours,layers,gaps", 0, "leaves no part to vary"},
        {"all-but:all", 0, "'all' is not a part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const Result<uint32_t> result = ParseVaryParts(c.Text);
        if (c.Parts == 0) {
            EXPECT_FALSE(result);
            EXPECT_NE(result.Error().find(c.Message), std::string::npos) << result.Error();
        } else {
            ASSERT_TRUE(result) << result.Error();
            EXPECT_EQ(*result, c.Parts);
        }
    }
}

} // namespace
} // namespace glyphmint
