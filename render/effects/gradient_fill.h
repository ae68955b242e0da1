// Gradient fills: a word's pixels recoloured row by row, from one colour at
// the word's top row to another at its bottom row.
//
// The word's rows are those of its tight box: the first and the last row
// that hold a word pixel (alpha 128 or more) of the layer. Each channel of
// row y is top + (bottom - top) * (y - first) / (last - first), rounded half
// up in integers, so the two end rows take the two colours exactly and a
// word of a single row takes the top colour. Only word pixels change, and
// they stay opaque; the colours' own alphas are ignored. Layers hold ARGB
// words, not premultiplied.
#pragma once

#include <cstdint>

#include "platform/pixel_rect.h"
#include "platform/pixmap.h"

namespace glyphmint {

// The colour of row `row` of a word whose rows run from `first` to `last`
// (first <= row <= last), opaque.
uint32_t GradientColour(uint32_t topColour, uint32_t bottomColour, int32_t row, int32_t first, int32_t last);

// The plain per-pixel form, kept as the reference: finds the word's rows by
// looking at every pixel, then recolours each word pixel on its own.
void ApplyGradientFill(Pixmap& layer, uint32_t topColour, uint32_t bottomColour);

// The same pixels, visiting only `wordBox`, which must be the tight box of
// the layer's word pixels (as FindWordBox gives for a freshly keyed
// layer), with one colour worked out per row.
void ApplyGradientFillInBox(Pixmap& layer, const PixelRect& wordBox, uint32_t topColour, uint32_t bottomColour);

} // namespace glyphmint
