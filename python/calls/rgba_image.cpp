#include "python/calls/rgba_image.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace glyphmint::python {

RgbaImage ToRgba(const Pixmap& pixels) {
    RgbaImage image;
    image.Width = pixels.Width;
    image.Height = pixels.Height;
    const size_t count = pixels.Pixels.size();
    image.Bytes.resize(count * 4);
    const uint32_t* from = pixels.Pixels.data();
    uint8_t* to = image.Bytes.data();
    if constexpr (std::endian::native == std::endian::little) {
        // Red and blue swap places within each word, which the compiler
        // turns into a few vector operations a row; a word written byte by
        // byte took four times as long, a tenth of a dataset item's cost
        // beyond its render.
        for (size_t i = 0; i < count; ++i) {
            const uint32_t argb = from[i];
            const uint32_t rgba = (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
            std::memcpy(to + 4 * i, &rgba, 4);
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            const uint32_t argb = from[i];
            to[4 * i + 0] = static_cast<uint8_t>(argb >> 16);
            to[4 * i + 1] = static_cast<uint8_t>(argb >> 8);
            to[4 * i + 2] = static_cast<uint8_t>(argb);
            to[4 * i + 3] = static_cast<uint8_t>(argb >> 24);
        }
    }
    return image;
}

Pixmap FromRgba(const RgbaImage& image) {
    Pixmap pixels(image.Width, image.Height);
    const uint8_t* from = image.Bytes.data();
    for (size_t i = 0; i < pixels.Pixels.size(); ++i) {
        pixels.Pixels[i] = uint32_t{from[4 * i + 3]} << 24 | uint32_t{from[4 * i]} << 16 |
                           uint32_t{from[4 * i + 1]} << 8 | uint32_t{from[4 * i + 2]};
    }
    return pixels;
}

} // namespace glyphmint::python
