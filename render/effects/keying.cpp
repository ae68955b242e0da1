#include "render/effects/keying.h"

namespace glyphmint {

namespace {

constexpr uint32_t ColourBits = 0x00FFFFFFu;

} // namespace

Pixmap GrabLayer(const Canvas& canvas, int32_t frameWidth, int32_t frameHeight) {
    Pixmap layer = canvas.Grab(0, 0, frameWidth, frameHeight);
    for (int32_t x = 0; x < layer.Width; ++x) {
        for (int32_t y = 0; y < layer.Height; ++y) {
            if ((layer.GetPixel(x, y) & ColourBits) == 0) layer.SetPixel(x, y, 0);
        }
    }
    return layer;
}

void KeyRow(const uint32_t* src, uint32_t* dst, int32_t count) {
    for (int32_t i = 0; i < count; ++i) dst[i] = (src[i] & ColourBits) == 0 ? 0 : src[i];
}

PixelRect FindWordBox(const Canvas& canvas, int32_t frameWidth, int32_t frameHeight) {
    const PixelRect region = Intersect(canvas.Touched(), PixelRect{0, 0, frameWidth, frameHeight});
    PixelRect box;
    for (int32_t y = region.Y0; y < region.Y1; ++y) {
        const uint32_t* row = canvas.Buffer().Row(y);
        int32_t first = region.X0;
        while (first < region.X1 && (row[first] & ColourBits) == 0) ++first;
        if (first == region.X1) continue;
        int32_t last = region.X1 - 1;
        while ((row[last] & ColourBits) == 0) --last;
        box = Union(box, PixelRect{first, y, last + 1, y + 1});
    }
    return box;
}

} // namespace glyphmint
