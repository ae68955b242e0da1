// Palettes and the font catalogue.
//
// PaletteTable: 1024 packed ARGB colours; entry p * 8 + i is colour i (0..7)
// of palette p (0..31), filled from pixel (i, p) of the palette sheet; entries
// 256..1023 stay 0. FontLadder: 32 fonts, slots 1..32 as the size formula
// numbers them, which each render fills with one font file at sizes growing
// with the slot and empties again; with a FontCache (render/font_cache.h)
// its fonts come from the cache and stay there when the ladder empties.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/result.h"

namespace glyphmint {

using PaletteTable = std::array<int32_t, 1024>;

// The table of the sheet at `path`. It fails (missing, not a PNG, smaller
// than 8 x 32) with a message that names the file.
Result<PaletteTable> LoadPaletteTable(const std::string& path);
// The same from the bytes of a PNG file; `name` stands for the file in
// messages.
Result<PaletteTable> LoadPaletteTableFromMemory(const uint8_t* data, size_t size, const std::string& name);

// Column `column` of palette row `row` as an opaque colour. An entry outside
// the table (never made by the settings' own writers) gives opaque black.
uint32_t PaletteColour(const PaletteTable& palette, int32_t row, int32_t column);

class FontCache;

struct FontLadder {
    static constexpr int32_t SlotCount = 32; // slots 1..32, stored from index 0
    // Mutable because a slot that LoadFontLadderOnDemand prepared is loaded
    // by At() the first time it is asked for; to every reader that looks the
    // same as a slot loaded up front. Shared: a cached font is held by the
    // cache as well.
    mutable std::array<std::shared_ptr<const Font>, SlotCount> Slots;
    // Per slot: whether a load is still to come, and at which pixel size,
    // from FileBytes (the font file read once for all slots).
    mutable std::array<bool, SlotCount> Pending{};
    std::array<int32_t, SlotCount> PendingSizes{};
    std::shared_ptr<const std::vector<uint8_t>> FileBytes;
    // Where pending slots take their fonts from; nullptr: each is made afresh.
    FontCache* Cache = nullptr;

    // The font in slot 1..32, or nullptr (draws with the built-in font); any
    // other slot is empty.
    const Font* At(int32_t slot) const;
};

// Pixel size of ladder slot 1..32 at a render scale of 1..8, for a frame
// `canvasHeight` pixels high per scale step (128 but for a custom canvas):
// 3 * (slot + 8) * scale * canvasHeight / 256, rounded down.
constexpr int32_t UsualCanvasHeight = 128;
int32_t LadderFontSize(int32_t slot, int32_t scale, int32_t canvasHeight = UsualCanvasHeight);

// The bare name of the fontIndex-th ".ttf" entry (any case) of fontsDir,
// counted from 1 in listing order and cyclically; an index of 1 or less gives
// the first. Returns "" when the folder is missing or has no matching entry.
// Lists the folder each call: renders use a FontCatalogue that lists it once.
std::string SelectFontFile(const std::string& fontsDir, int32_t fontIndex);
// The font file of a render: `namedFont` when a settings code named one
// (whatever its place in the listing), else SelectFontFile's pick.
std::string ChooseFontFile(const std::string& fontsDir, int32_t fontIndex, const std::string& namedFont);
// Whether fontsDir holds an entry called `name` (a bare name, no folder).
bool HasFontFile(const std::string& fontsDir, const std::string& name);
// Fills slots 1..32 with fontsDir + name at LadderFontSize(slot, scale);
// slots whose load fails stay empty. The plain form: the file is opened and
// parsed 32 times.
void LoadFontLadder(FontLadder& ladder, const std::string& fontsDir, const std::string& name, int32_t scale,
                    int32_t canvasHeight = UsualCanvasHeight);
// The same ladder as LoadFontLadder, with the same fonts and the same empty
// slots, but the file is read once and a slot's face is made only when the
// slot is first used: a render touches a handful of its 32 sizes.
void LoadFontLadderOnDemand(FontLadder& ladder, const std::string& fontsDir, const std::string& name,
                            int32_t scale, int32_t canvasHeight = UsualCanvasHeight);
// The same over a file's bytes already read (nullptr: a file that could not
// be read, every slot empty), e.g. from a FontCatalogue. With a `cache`, a
// slot's font is the cache's font of those bytes at the slot's size, kept
// there for later renders (the same fonts: the cache makes them as
// LoadShared does).
void LoadFontLadderOnDemand(FontLadder& ladder, std::shared_ptr<const std::vector<uint8_t>> fileBytes,
                            int32_t scale, int32_t canvasHeight = UsualCanvasHeight, FontCache* cache = nullptr);
// Empties slots 1..32, loaded or pending, and lets go of the file's bytes
// (a cache keeps its own).
void ReleaseFontLadder(FontLadder& ladder);

} // namespace glyphmint
