// Layer effects: the pixel arithmetic that turns one drawn word into a layer
// and puts it behind the logo built so far.
//
// A word is drawn alone on the black canvas; GrabLayer reads the frame back
// and keys the black out, ApplyShadow fills transparent pixels near the word
// with black of varying alpha, CompositeLayer blends the layer under the
// logo with BlendPixel and frees it. Pixels are ARGB words, not
// premultiplied. These are the plain per-pixel versions: every pass visits
// x in the outer loop and y in the inner loop and reads and writes one pixel
// at a time, so they double as the reference for any faster variant.
#pragma once

#include <cstdint>

#include "platform/canvas.h"
#include "platform/pixmap.h"

namespace glyphmint {

// Shadow kinds as the settings hold them; any other value means no shadow.
constexpr int32_t DropShadow = 1;
constexpr int32_t FullShadow = 2;

// The shadow a layer gets.
enum class Shadow { None, Drop, Full };
// The settings' shadow kind as a Shadow.
constexpr Shadow ShadowFromSetting(int32_t kind) {
    return kind == DropShadow ? Shadow::Drop : kind == FullShadow ? Shadow::Full : Shadow::None;
}

// The layer pixel merged under the logo pixel. Not symmetric: the colour moves
// from the layer's toward the logo's in proportion to the logo's own alpha,
// and the alphas add up (at most 255). Nearly transparent pairs (logo alpha
// <= 4 with layer alpha < 4) come out as 0.
uint32_t BlendPixel(uint32_t layer, uint32_t logo);

// The top-left frameWidth x frameHeight of the canvas as a layer: pixels whose
// red, green and blue are all 0 become 0, the rest stay opaque as drawn.
Pixmap GrabLayer(const Canvas& canvas, int32_t frameWidth, int32_t frameHeight);

// Gives the transparent pixels (alpha < 16) of `layer` a black shadow whose
// alpha is the mean alpha of the word pixels sampled up and to the left:
// the diagonal (k, k), k = 0..span, for Shadow::Drop; the far corner triangle
// (i, j), i + j > span, of the (span + 1)^2 square for Shadow::Full. Reads come
// from a copy taken first, so written shadow never feeds later pixels.
// Shadow::None leaves the layer as it is.
void ApplyShadow(Pixmap& layer, Shadow kind, int32_t span);

// logo = BlendPixel(layer, logo) for every pixel, then frees the layer. Both
// are expected to have the frame's size; only the common area is visited.
void CompositeLayer(Pixmap& layer, Pixmap& logo);

} // namespace glyphmint
