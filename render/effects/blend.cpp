#include "render/effects/blend.h"

#include <algorithm>
#include <cassert>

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

void CompositeLayer(Pixmap& layer, Pixmap& logo) {
    const int32_t width = std::min(layer.Width, logo.Width);
    const int32_t height = std::min(layer.Height, logo.Height);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) logo.SetPixel(x, y, BlendPixel(layer.GetPixel(x, y), logo.GetPixel(x, y)));
    }
    layer.Release();
}

namespace {

[[maybe_unused]] constexpr uint32_t ColourBits = 0x00FFFFFFu;

} // namespace

// The shortcuts hold for any pixels. Two empty pixels give an empty one. An
// opaque logo pixel keeps its colour (the layer's weight is 255 - 255 = 0)
// and its alpha. Over an empty logo pixel the layer is taken whole, except
// that alphas below 4 are dropped.
std::pair<int32_t, int32_t> BlendRowBehind(const uint32_t* layer, uint32_t* logo, int32_t count) {
    int32_t faintFirst = count;
    int32_t faintEnd = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t l = layer[i];
        const uint32_t d = logo[i];
        // What every shortcut of this file rests on (see render/effects/word_layer.h).
        assert(AlphaOf(d) == 255 || (d & ColourBits) == 0);
        if ((l | d) == 0 || AlphaOf(d) == 255) continue;
        const uint32_t blended = d == 0 ? (AlphaOf(l) < 4 ? 0 : l) : BlendPixel(l, d);
        logo[i] = blended;
        if (IsFaint(blended)) {
            faintFirst = std::min(faintFirst, i);
            faintEnd = i + 1;
        }
    }
    return {faintFirst, faintEnd};
}

} // namespace glyphmint
