// Logo pixels as the Python module hands them out: RGBA bytes.
//
// NumPy, Pillow and PyTorch take an image as rows of 8-bit channels in the
// order red, green, blue, alpha; the renderer's Pixmap holds ARGB words.
// Each logo is converted once, into a buffer that the Python object then
// owns and shares without copying. Not premultiplied, like the Pixmap, so
// the conversion is exact both ways.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixmap.h"

namespace glyphmint::python {

struct RgbaImage {
    int32_t Width = 0;
    int32_t Height = 0;
    // Height rows of Width pixels, 4 bytes a pixel: R, G, B, A. Made
    // without zeroing first, since the conversion writes every byte.
    UninitialisedVector<uint8_t> Bytes;
};

RgbaImage ToRgba(const Pixmap& pixels);
Pixmap FromRgba(const RgbaImage& image);

} // namespace glyphmint::python
