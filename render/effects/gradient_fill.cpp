#include "render/effects/gradient_fill.h"

#include <algorithm>

namespace glyphmint {

namespace {

constexpr uint32_t WordAlpha = 128;

bool IsWordPixel(uint32_t argb) { return AlphaOf(argb) >= WordAlpha; }

} // namespace

uint32_t GradientColour(uint32_t topColour, uint32_t bottomColour, int32_t row, int32_t first, int32_t last) {
    if (last <= first) return MakeArgb(255, RedOf(topColour), GreenOf(topColour), BlueOf(topColour));
    // (a * (span - t) + b * t + span / 2) / span in 64 bits: every term is
    // non-negative, so unsigned division floors and the half span rounds
    // halves up.
    const uint32_t span = static_cast<uint32_t>(int64_t{last} - first);
    const uint32_t t = static_cast<uint32_t>(std::clamp<int64_t>(int64_t{row} - first, 0, span));
    const auto mix = [span, t](uint32_t a, uint32_t b) {
        return static_cast<uint32_t>((uint64_t{a} * (span - t) + uint64_t{b} * t + span / 2) / span);
    };
    return MakeArgb(255, mix(RedOf(topColour), RedOf(bottomColour)), mix(GreenOf(topColour), GreenOf(bottomColour)),
                    mix(BlueOf(topColour), BlueOf(bottomColour)));
}

void ApplyGradientFill(Pixmap& layer, uint32_t topColour, uint32_t bottomColour) {
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t x = 0; x < layer.Width; ++x) {
        for (int32_t y = 0; y < layer.Height; ++y) {
            if (!IsWordPixel(layer.GetPixel(x, y))) continue;
            if (first < 0 || y < first) first = y;
            if (y > last) last = y;
        }
    }
    if (first < 0) return;
    for (int32_t x = 0; x < layer.Width; ++x) {
        for (int32_t y = 0; y < layer.Height; ++y) {
            if (IsWordPixel(layer.GetPixel(x, y))) {
                layer.SetPixel(x, y, GradientColour(topColour, bottomColour, y, first, last));
            }
        }
    }
}

void ApplyGradientFillInBox(Pixmap& layer, const PixelRect& wordBox, uint32_t topColour, uint32_t bottomColour) {
    const PixelRect box = Intersect(wordBox, PixelRect{0, 0, layer.Width, layer.Height});
    for (int32_t y = box.Y0; y < box.Y1; ++y) {
        const uint32_t colour = GradientColour(topColour, bottomColour, y, box.Y0, box.Y1 - 1);
        uint32_t* row = layer.Row(y);
        for (int32_t x = box.X0; x < box.X1; ++x) {
            if (IsWordPixel(row[x])) row[x] = colour;
        }
    }
}

} // namespace glyphmint
