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
    const Result<PaletteTable> loaded = LoadPaletteTableFromMemory(data, size, "colours.png");
    const Result<Pixmap> read = ReadPngMemory(data, size);
    const bool decoded = read.Ok();
    const Pixmap sheet = decoded ? *read : Pixmap();
    if (!loaded) {
        if (loaded.Error().empty()) std::abort(); // a refusal always says why
        if (decoded && sheet.Width >= 8 && sheet.Height >= 32) std::abort();
        return 0;
    }
    if (!decoded || sheet.Width < 8 || sheet.Height < 32) std::abort();
    for (int32_t p = 0; p < 32; ++p) {
        for (int32_t i = 0; i < 8; ++i) {
            if (static_cast<uint32_t>((*loaded)[static_cast<size_t>(p * 8 + i)]) != sheet.GetPixel(i, p)) std::abort();
        }
    }
    for (size_t entry = 256; entry < loaded->size(); ++entry) {
        if ((*loaded)[entry] != 0) std::abort();
    }

    if (static_cast<uint64_t>(sheet.Width) * static_cast<uint64_t>(sheet.Height) <= 256u * 256u) {
        const Result<std::vector<uint8_t>> encoded = WritePngMemory(sheet);
        if (!encoded) std::abort();
        const Result<Pixmap> again = ReadPngMemory(encoded->data(), encoded->size());
        if (!again || !(*again == sheet)) std::abort();
    }
    return 0;
}
