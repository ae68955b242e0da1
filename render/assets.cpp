#include "render/assets.h"

#include <algorithm>
#include <climits>

#include "platform/files.h"
#include "platform/png_io.h"
#include "render/font_cache.h"
#include "render/font_catalogue.h"
#include "state/random.h"
#include "state/settings.h"

namespace glyphmint {

uint32_t PaletteColour(const PaletteTable& palette, int32_t row, int32_t column) {
    const int64_t entry = static_cast<int64_t>(row) * 8 + column;
    const uint32_t colour =
        entry >= 0 && entry < static_cast<int64_t>(palette.size()) ? static_cast<uint32_t>(palette[static_cast<size_t>(entry)]) : 0u;
    return colour | 0xFF000000u;
}

namespace {

constexpr int32_t PaletteColours = 8;  // columns of the sheet
constexpr int32_t PaletteCount = 32;   // rows of the sheet
constexpr int32_t FirstLadderSlot = 1;
constexpr int32_t LastLadderSlot = FontLadder::SlotCount;

// Where slot 1..32 is stored.
size_t LadderIndex(int32_t slot) { return static_cast<size_t>(slot - FirstLadderSlot); }

// The table of a decoded sheet, or why the sheet is unusable.
Result<PaletteTable> FillPaletteTable(const Pixmap& sheet, const std::string& name) {
    if (sheet.Width < PaletteColours || sheet.Height < PaletteCount) {
        return Fail(name + ": the palette sheet is " + std::to_string(sheet.Width) + " x " +
                    std::to_string(sheet.Height) + " pixels; it needs at least " + std::to_string(PaletteColours) +
                    " x " + std::to_string(PaletteCount));
    }
    PaletteTable table;
    table.fill(0);
    for (int32_t x = 0; x < PaletteColours; ++x) {
        for (int32_t y = 0; y < PaletteCount; ++y) {
            table[static_cast<size_t>(y * PaletteColours + x)] = static_cast<int32_t>(sheet.GetPixel(x, y));
        }
    }
    return table;
}

} // namespace

Result<PaletteTable> LoadPaletteTableFromMemory(const uint8_t* data, size_t size, const std::string& name) {
    const Result<Pixmap> sheet = ReadPngMemory(data, size);
    if (!sheet) return Fail("cannot load the palette sheet: " + name + ": " + sheet.Error());
    return FillPaletteTable(*sheet, name);
}

Result<PaletteTable> LoadPaletteTable(const std::string& path) {
    const Result<std::vector<uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes) return Fail("cannot load the palette sheet: " + bytes.Error());
    return LoadPaletteTableFromMemory(bytes->data(), bytes->size(), path);
}

int32_t LadderFontSize(int32_t slot, int32_t scale, int32_t canvasHeight) {
    if (canvasHeight != UsualCanvasHeight) {
        // The same sizes grown with the frame's height, in integers: at a
        // height of 128 this is the formula below.
        const int64_t size = int64_t{3} * (slot + 8) * scale * canvasHeight / 256;
        return static_cast<int32_t>(std::clamp<int64_t>(size, 1, INT32_MAX));
    }
    // (slot + 8) * (scale * 1.5) is exact in double; truncation gives
    // 3 * (slot + 8) * scale / 2 rounded down.
    return TruncateToInt(static_cast<double>(slot + 8) * (static_cast<double>(scale) * 1.5));
}

std::string SelectFontFile(const std::string& fontsDir, int32_t fontIndex) {
    return FontCatalogue(fontsDir).Select(fontIndex);
}

std::string ChooseFontFile(const std::string& fontsDir, int32_t fontIndex, const std::string& namedFont) {
    return FontCatalogue(fontsDir).Choose(fontIndex, namedFont);
}

bool HasFontFile(const std::string& fontsDir, const std::string& name) {
    return !name.empty() && FileExists(fontsDir + name);
}

void LoadFontLadder(FontLadder& ladder, const std::string& fontsDir, const std::string& name, int32_t scale,
                    int32_t canvasHeight) {
    const std::string path = fontsDir + name;
    for (int32_t slot = FirstLadderSlot; slot <= LastLadderSlot; ++slot) {
        // A file that is no usable font leaves the slot empty: the built-in
        // font draws in its place.
        ladder.Slots[LadderIndex(slot)] = Font::Load(path, LadderFontSize(slot, scale, canvasHeight));
        ladder.Pending[LadderIndex(slot)] = false;
    }
    ladder.Cache = nullptr;
}

const Font* FontLadder::At(int32_t slot) const {
    if (slot < FirstLadderSlot || slot > LastLadderSlot) return nullptr;
    const size_t index = LadderIndex(slot);
    if (Pending[index]) {
        Pending[index] = false;
        Slots[index] = Cache ? Cache->Get(FileBytes, PendingSizes[index])
                             : std::shared_ptr<const Font>(Font::LoadShared(FileBytes, PendingSizes[index]));
    }
    return Slots[index].get();
}

void LoadFontLadderOnDemand(FontLadder& ladder, const std::string& fontsDir, const std::string& name,
                            int32_t scale, int32_t canvasHeight) {
    Result<std::vector<uint8_t>> bytes = ReadRegularFileBytes(fontsDir + name);
    LoadFontLadderOnDemand(ladder,
                           bytes ? std::make_shared<const std::vector<uint8_t>>(std::move(bytes).Value()) : nullptr,
                           scale, canvasHeight);
}

void LoadFontLadderOnDemand(FontLadder& ladder, std::shared_ptr<const std::vector<uint8_t>> fileBytes,
                            int32_t scale, int32_t canvasHeight, FontCache* cache) {
    // A file that cannot be read gives what 32 failed loads give: empty
    // slots, drawn with the built-in font.
    const bool readable = fileBytes != nullptr;
    ladder.FileBytes = std::move(fileBytes);
    ladder.Cache = cache;
    for (int32_t slot = FirstLadderSlot; slot <= LastLadderSlot; ++slot) {
        const size_t index = LadderIndex(slot);
        ladder.Slots[index].reset();
        ladder.Pending[index] = readable;
        ladder.PendingSizes[index] = LadderFontSize(slot, scale, canvasHeight);
    }
}

void ReleaseFontLadder(FontLadder& ladder) {
    for (int32_t slot = FirstLadderSlot; slot <= LastLadderSlot; ++slot) {
        ladder.Slots[LadderIndex(slot)].reset();
        ladder.Pending[LadderIndex(slot)] = false;
    }
    ladder.FileBytes.reset();
    ladder.Cache = nullptr;
}

} // namespace glyphmint
