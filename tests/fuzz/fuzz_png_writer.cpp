// Fuzzes the libdeflate PNG writer: any bytes describe an image row by row
// (transparent, a copy of the row above, one colour, or the input's own
// bytes), so that transparent runs of every length land anywhere among
// drawn rows. Every writer choice, through one encoder kept across them,
// must read back as exactly the image.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/png_io.h"

namespace {

glyphmint::Pixmap ImageFrom(const uint8_t* data, size_t size) {
    if (size < 3) return {};
    // Up to 512 pixels a row (2049 bytes filtered), so that 8 transparent
    // rows already make a run written apart.
    const int32_t width = 1 + static_cast<int32_t>((data[0] | data[1] << 8) % 512);
    const int32_t height = 1 + data[2] % 64;
    glyphmint::Pixmap image(width, height);
    size_t at = 3;
    const auto next = [&]() -> uint8_t { return at < size ? data[at++] : static_cast<uint8_t>(at++ * 131); };
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t kind = next() % 4;
        uint32_t colour = 0;
        if (kind == 2) colour = static_cast<uint32_t>(next()) << 24 | next() << 16 | next() << 8 | next();
        for (int32_t x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            if (kind == 1 && y > 0) pixel = image.GetPixel(x, y - 1);
            if (kind == 2) pixel = colour;
            if (kind == 3) pixel = static_cast<uint32_t>(next()) << 24 | next() << 16 | next() << 8 | next();
            image.SetPixel(x, y, pixel);
        }
    }
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glyphmint;
    const Pixmap image = ImageFrom(data, size);
    if (image.Empty()) return 0;
    static PngEncoder encoder;
    for (const PngRowFilter filter : {PngRowFilter::Up, PngRowFilter::UpNoneOnClearRows, PngRowFilter::LeastSum}) {
        for (const bool apart : {false, true}) {
            for (const int level : {1, 6}) {
                PngWriteOptions options;
                options.Deflater = PngDeflater::Libdeflate;
                options.RowFilter = filter;
                options.ClearRowsApart = apart;
                options.LibdeflateLevel = level;
                options.SparseRowsLevel = apart && level == 6 ? 2 : 0;
                const Result<std::vector<uint8_t>> encoded = encoder.Write(image, options);
                if (!encoded) std::abort();
                const Result<Pixmap> decoded = ReadPngMemory(encoded->data(), encoded->size());
                if (!decoded || !(*decoded == image)) std::abort();
            }
        }
    }
    return 0;
}
