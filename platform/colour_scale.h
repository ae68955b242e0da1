// Scaling colour glyph bitmaps (emoji) to the size they are drawn at.
//
// Colour glyphs come from a bitmap face with one fixed size, so every other
// size is made by resampling. The filter is an exact box (area-average)
// filter in integer arithmetic: the same input gives the same pixels on
// every machine and compiler, which the logo's reproducibility needs.
#pragma once

#include <cstdint>
#include <vector>

namespace glyphmint {

// Pixels 0xAARRGGBB, rows top to bottom, colour premultiplied by alpha (the
// layout FreeType gives colour bitmaps in, read as little-endian words).
struct ColourBitmap {
    int32_t Width = 0;
    int32_t Rows = 0;
    std::vector<uint32_t> Pixels; // Width * Rows
};

// The size of a `length`-pixel edge scaled by num/den, rounded up so that
// every source pixel lands in some target pixel; 0 for an empty edge.
int32_t ScaledLength(int32_t length, int32_t num, int32_t den);

// `source` scaled by num/den (both > 0) along both axes. Target pixel i
// covers the source span [i*den/num, (i+1)*den/num); each channel is the
// source's premultiplied values weighted by the area they share with it,
// over the whole target pixel's area (what lies past the source's edge
// counts as transparent), rounded half up. At 1:1 the bitmap is unchanged.
ColourBitmap ScaleColourBitmap(const ColourBitmap& source, int32_t num, int32_t den);

// A premultiplied pixel made straight (unpremultiplied), rounded to nearest;
// fully transparent pixels become 0.
uint32_t Unpremultiply(uint32_t argb);

} // namespace glyphmint
