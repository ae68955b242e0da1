// Variations: a liked logo's settings with only some of their parts drawn
// again, the rest kept slot for slot.
//
// The parts are the groups of slots the desktop panel's "Random ..." buttons
// draw: the font, the palette, the colour, layout and layer seeds, the shadow
// (kind and size together) and the gap flags. A variation takes every slot
// of its parts from one fresh RandomiseSettings draw and every other slot
// from the original, so its parts have exactly the values a random logo's
// would have, and a variation of all parts is an ordinary random logo.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "state/random.h"
#include "state/settings.h"

namespace glyphmint {

// One bit a part; a set of parts is their bits or-ed together.
enum VaryPart : uint32_t {
    VaryFont = 1u << 0,
    VaryPalette = 1u << 1,
    VaryColours = 1u << 2,
    VaryLayout = 1u << 3,
    VaryLayers = 1u << 4,
    VaryShadow = 1u << 5,
    VaryGaps = 1u << 6,
    // The looks of the style suffix (outline, fill, plate), drawn from a
    // generator of their own; no slot belongs to it. Not part of "all",
    // which keeps meaning the settings' parts.
    VaryStyle = 1u << 7,
};
constexpr uint32_t VaryAllParts = (1u << 7) - 1;

struct VaryPartName {
    uint32_t Part;
    const char* Name;
};
// The parts by the names a user gives them, in slot order.
extern const VaryPartName VaryPartNames[8];

// "font,palette", "all" or "all-but:layout,gaps": a comma list of part names
// (repeats allowed), or every part but those listed: their bits, never 0.
// Anything that names no part, or leaves none, is an error saying why.
Result<uint32_t> ParseVaryParts(std::string_view text);

// Whether `slot` belongs to one of `parts`.
bool SlotInParts(int slot, uint32_t parts);

// `original` with the slots of `parts` replaced by those of one
// RandomiseSettings draw from `rng` (which moves by the whole draw, 30 draws,
// whatever the parts).
SettingsVector MakeVariation(const SettingsVector& original, uint32_t parts, RandomGenerator& rng);

// `count` variations, variation v from the settings reading of draw v of
// `seed` (state/batch_seeds.h), so the same seed gives the same variations
// and, for all parts, the settings of a random render batch of that seed.
std::vector<SettingsVector> MakeVariations(const SettingsVector& original, uint32_t parts, int32_t count,
                                           uint32_t seed);

} // namespace glyphmint
