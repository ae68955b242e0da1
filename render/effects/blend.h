// Blending a layer under the logo: the pixel rule, the plain frame-wide pass
// and the fast row pass of the word compositor, side by side.
//
// Pixels are ARGB words, not premultiplied. CompositeLayer is the reference:
// it visits x in the outer loop and y in the inner one, one pixel at a time.
// BlendRowBehind gives the same pixels along one row, answering the common
// cases without arithmetic; it relies on the logo holding only opaque or
// black pixels (see render/effects/word_layer.h).
#pragma once

#include <cstdint>
#include <utility>

#include "platform/pixmap.h"

namespace glyphmint {

// The layer pixel merged under the logo pixel. Not symmetric: the colour moves
// from the layer's toward the logo's in proportion to the logo's own alpha,
// and the alphas add up (at most 255). Nearly transparent pairs (logo alpha
// <= 4 with layer alpha < 4) come out as 0.
uint32_t BlendPixel(uint32_t layer, uint32_t logo);

// Reference: logo = BlendPixel(layer, logo) for every pixel, then frees the
// layer. Both are expected to have the frame's size; only the common area is
// visited.
void CompositeLayer(Pixmap& layer, Pixmap& logo);

// Fast: logo[i] = BlendPixel(layer[i], logo[i]) for i < count, for a logo
// row built from keyed layers. Returns the first and one past the last index
// whose result is faint (alpha 1 to 4), or an empty range; only a written
// result can be faint.
std::pair<int32_t, int32_t> BlendRowBehind(const uint32_t* layer, uint32_t* logo, int32_t count);

// Whether a pixel has alpha 1 to 4: what blending an empty layer pixel over
// it clears.
inline bool IsFaint(uint32_t argb) { return argb != 0 && AlphaOf(argb) <= 4; }

} // namespace glyphmint
