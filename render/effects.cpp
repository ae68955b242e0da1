#include "render/effects.h"

#include <algorithm>

namespace glyphmint {

uint32_t BlendPixel(uint32_t layer, uint32_t logo) {
    const uint32_t layerAlpha = AlphaOf(layer);
    const uint32_t logoAlpha = AlphaOf(logo);
    // Faint shadow fringes over empty logo, and faint logo pixels under the
    // transparent part of a new layer, are dropped rather than accumulated.
    if (logoAlpha <= 4 && layerAlpha < 4) return 0;

    // floor((s * (255 - a_d) + d * a_d) / 255): both terms are non-negative,
    // so unsigned division is the floor. It equals truncating the float form
    // s - (s - d) / 255 * a_d rounded to single precision, for every input.
    const auto mix = [logoAlpha](uint32_t s, uint32_t d) { return (s * (255u - logoAlpha) + d * logoAlpha) / 255u; };
    const uint32_t alpha = std::min(255u, layerAlpha + logoAlpha);
    return MakeArgb(alpha, mix(RedOf(layer), RedOf(logo)), mix(GreenOf(layer), GreenOf(logo)),
                    mix(BlueOf(layer), BlueOf(logo)));
}

Pixmap GrabLayer(const Canvas& canvas, int32_t frameWidth, int32_t frameHeight) {
    Pixmap layer = canvas.Grab(0, 0, frameWidth, frameHeight);
    for (int32_t x = 0; x < layer.Width; ++x) {
        for (int32_t y = 0; y < layer.Height; ++y) {
            // The background is black, so black is the key: a word drawn in
            // pure black vanishes with it, shadow and all.
            if ((layer.GetPixel(x, y) & 0x00FFFFFFu) == 0) layer.SetPixel(x, y, 0);
        }
    }
    return layer;
}

namespace {

// The shadow alpha for (x, y), or -1 when no offset of the sample set lands
// inside the frame. Offsets outside the frame are left out of the count as
// well as the sum, so edge pixels are not darkened by the border.
int32_t ShadowAlphaAt(const Pixmap& source, int32_t x, int32_t y, Shadow kind, int32_t span) {
    int64_t sum = 0;
    int64_t count = 0;
    // Offsets point up and to the left; one larger than x (or y) would read
    // left of (or above) the frame, and none can reach past its right or
    // bottom edge, so the loops stop at the frame. This also keeps a huge
    // span from looping beyond the pixels that exist.
    if (kind == Shadow::Drop) {
        const int32_t last = std::min({span, x, y});
        for (int32_t k = 0; k <= last; ++k) {
            sum += AlphaOf(source.GetPixel(x - k, y - k));
            ++count;
        }
    } else {
        const int32_t lastI = std::min(span, x);
        const int32_t lastJ = std::min(span, y);
        for (int32_t i = 0; i <= lastI; ++i) {
            for (int32_t j = 0; j <= lastJ; ++j) {
                // Only the corner triangle farthest from the pixel.
                if (static_cast<int64_t>(i) + j <= span) continue;
                sum += AlphaOf(source.GetPixel(x - i, y - j));
                ++count;
            }
        }
    }
    if (count == 0) return -1;
    return static_cast<int32_t>(std::clamp<int64_t>(sum / count, 0, 255));
}

} // namespace

void ApplyShadow(Pixmap& layer, Shadow kind, int32_t span) {
    if (kind == Shadow::None) return;
    Pixmap source = layer;
    for (int32_t x = 0; x < layer.Width; ++x) {
        for (int32_t y = 0; y < layer.Height; ++y) {
            // Word pixels (and anything fairly opaque) keep their own colour.
            if (AlphaOf(source.GetPixel(x, y)) >= 16) continue;
            const int32_t alpha = ShadowAlphaAt(source, x, y, kind, span);
            if (alpha >= 0) layer.SetPixel(x, y, static_cast<uint32_t>(alpha) << 24);
        }
    }
    source.Release();
}

void CompositeLayer(Pixmap& layer, Pixmap& logo) {
    const int32_t width = std::min(layer.Width, logo.Width);
    const int32_t height = std::min(layer.Height, logo.Height);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) logo.SetPixel(x, y, BlendPixel(layer.GetPixel(x, y), logo.GetPixel(x, y)));
    }
    layer.Release();
}

} // namespace glyphmint
