#include "state/variation.h"

#include "state/batch_seeds.h"

namespace glyphmint {

const VaryPartName VaryPartNames[8] = {
    {VaryShadow, "shadow"}, {VaryFont, "font"},     {VaryPalette, "palette"}, {VaryLayout, "layout"},
    {VaryColours, "colours"}, {VaryLayers, "layers"}, {VaryGaps, "gaps"}, {VaryStyle, "style"},
};

namespace {

std::string KnownNames() {
    std::string names;
    for (const VaryPartName& part : VaryPartNames) {
        if (!names.empty()) names += ", ";
        names += part.Name;
    }
    return names;
}

// The parts of a comma list; an error on an empty or unknown name.
Result<uint32_t> ParseList(std::string_view list) {
    uint32_t parts = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        const std::string_view name = list.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                           : comma - start);
        uint32_t found = 0;
        for (const VaryPartName& part : VaryPartNames) {
            if (name == part.Name) found = part.Part;
        }
        if (found == 0) {
            return Fail((name.empty() ? "an empty part name in '" + std::string(list) + "'"
                                      : "'" + std::string(name) + "' is not a part") +
                        "; the parts are " + KnownNames());
        }
        parts |= found;
        if (comma == std::string_view::npos) return parts;
        start = comma + 1;
    }
}

} // namespace

Result<uint32_t> ParseVaryParts(std::string_view text) {
    if (text == "all") return VaryAllParts;
    constexpr std::string_view allBut = "all-but:";
    const bool inverted = text.substr(0, allBut.size()) == allBut;
    const Result<uint32_t> listed = ParseList(inverted ? text.substr(allBut.size()) : text);
    if (!listed || !inverted) return listed;
    const uint32_t parts = VaryAllParts & ~*listed;
    if (parts == 0) return Fail("'" + std::string(text) + "' leaves no part to vary");
    return parts;
}

bool SlotInParts(int slot, uint32_t parts) {
    switch (slot) {
    case ShadowKind:
    case ShadowSize: return (parts & VaryShadow) != 0;
    case FontIndex: return (parts & VaryFont) != 0;
    case PaletteIndex: return (parts & VaryPalette) != 0;
    case LayoutSeed: return (parts & VaryLayout) != 0;
    case ColourSeed: return (parts & VaryColours) != 0;
    case LayerSeed: return (parts & VaryLayers) != 0;
    default: return slot >= FirstGapFlag && slot <= LastGapFlag && (parts & VaryGaps) != 0;
    }
}

SettingsVector MakeVariation(const SettingsVector& original, uint32_t parts, RandomGenerator& rng) {
    // Always the whole draw, so variation k's values of a part do not depend
    // on which other parts vary with it.
    SettingsVector fresh;
    RandomiseSettings(fresh, rng);
    SettingsVector variation = original;
    for (int slot = 0; slot < SettingsSlotCount; ++slot) {
        if (SlotInParts(slot, parts)) variation[slot] = fresh[slot];
    }
    return variation;
}

std::vector<SettingsVector> MakeVariations(const SettingsVector& original, uint32_t parts, int32_t count,
                                           uint32_t seed) {
    std::vector<SettingsVector> variations;
    for (int32_t v = 1; v <= count; ++v) {
        RandomGenerator rng = DrawGenerator(seed, static_cast<uint32_t>(v), DrawStream::Settings);
        variations.push_back(MakeVariation(original, parts, rng));
    }
    return variations;
}

} // namespace glyphmint
