// Fuzzes the palette sheet reader: any bytes as colours.png. It must never
// crash, a refusal must say why, and a sheet it accepts must fill exactly the
// 256 entries the sheet's 8 x 32 corner gives and leave the rest 0. A decoded
// image of modest size must also survive the PNG writer and read back as the
// same pixels, since saved logos go through that writer.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/png_io.h"
#include "render/assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glyphmint;
    PaletteTable table;
    table.fill(-1);
    std::string error;
    const bool loaded = LoadPaletteTableFromMemory(data, size, "colours.png", table, error);

    Pixmap sheet;
    std::string readError;
    const bool decoded = ReadPngMemory(data, size, sheet, readError);
    if (!loaded) {
        if (error.empty()) std::abort(); // a refusal always says why
        if (decoded && sheet.Width >= 8 && sheet.Height >= 32) std::abort();
        return 0;
    }
    if (!decoded || sheet.Width < 8 || sheet.Height < 32) std::abort();
    for (int32_t p = 0; p < 32; ++p) {
        for (int32_t i = 0; i < 8; ++i) {
            if (static_cast<uint32_t>(table[static_cast<size_t>(p * 8 + i)]) != sheet.GetPixel(i, p)) std::abort();
        }
    }
    for (size_t entry = 256; entry < table.size(); ++entry) {
        if (table[entry] != 0) std::abort();
    }

    if (static_cast<uint64_t>(sheet.Width) * static_cast<uint64_t>(sheet.Height) <= 256u * 256u) {
        std::vector<uint8_t> encoded;
        if (!WritePngMemory(sheet, encoded, readError)) std::abort();
        Pixmap again;
        if (!ReadPngMemory(encoded.data(), encoded.size(), again, readError) || !(again == sheet)) std::abort();
    }
    return 0;
}
