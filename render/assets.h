// Palettes and the font catalogue.
//
// PaletteTable: 1024 packed ARGB colours; entry p * 8 + i is colour i (0..7)
// of palette p (0..31), filled from pixel (i, p) of the palette sheet; entries
// 256..1023 stay 0. FontLadder: 100 slots, of which each render fills 1..32
// with one font file at sizes growing with the slot and empties them again.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/font.h"

namespace glyphmint {

using PaletteTable = std::array<int32_t, 1024>;

// Reads the sheet into `table`. On failure (missing, not a PNG, smaller than
// 8 x 32) returns false and sets `error` to a message that names the file.
bool LoadPaletteTable(const std::string& path, PaletteTable& table, std::string& error);

struct FontLadder {
    std::array<std::unique_ptr<Font>, 100> Slots;
    // The font in slot, or nullptr (draws with the built-in font).
    const Font* At(int32_t slot) const {
        return slot >= 0 && slot < 100 ? Slots[static_cast<size_t>(slot)].get() : nullptr;
    }
};

// Pixel size of ladder slot 1..32 at a render scale of 1..8.
int32_t LadderFontSize(int32_t slot, int32_t scale);

// The bare name of the fontIndex-th ".ttf" entry (any case) of fontsDir,
// counted from 1 in listing order and cyclically; an index of 1 or less gives
// the first. Returns "" when the folder is missing or has no matching entry
// (where the straightforward count-down would never end).
std::string SelectFontFile(const std::string& fontsDir, int32_t fontIndex);
// Fills slots 1..32 with fontsDir + name at LadderFontSize(slot, scale);
// slots whose load fails stay empty.
void LoadFontLadder(FontLadder& ladder, const std::string& fontsDir, const std::string& name, int32_t scale);
void ReleaseFontLadder(FontLadder& ladder);

} // namespace glyphmint
