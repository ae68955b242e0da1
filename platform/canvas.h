// The software canvas: a back buffer (2048 x 1024 unless made larger, for
// frames beyond that) and the small 2D drawing layer that the panel and the
// renderer use.
//
// Pixels are ARGB words, always opaque (alpha 255) in the buffer. The only
// blending mode is mask blending: a source pixel whose alpha (or glyph
// coverage) is 128 or more is written opaque in its colour, anything less is
// discarded, so drawn text has hard edges and exactly one colour.
//
// Initial state: black buffer, colour white, the built-in font. Drawing is
// clipped to the buffer. The canvas knows nothing of windows; a window shows
// its top-left part.
//
// The canvas keeps the rectangle that drawing has touched since the last
// clear. Every pixel outside it is opaque black, so clearing only has to
// repaint that rectangle and a reader of the buffer may skip the rest.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/font.h"
#include "platform/pixel_rect.h"
#include "platform/pixmap.h"

namespace glyphmint {

class Canvas {
public:
    // The window's canvas and every frame of scale 8 or less fit this size.
    static constexpr int32_t DefaultWidth = 2048;
    static constexpr int32_t DefaultHeight = 1024;

    Canvas();
    // A buffer of width x height (each at least 1).
    Canvas(int32_t width, int32_t height);

    int32_t Width() const { return buffer_.Width; }
    int32_t Height() const { return buffer_.Height; }

    // Makes the whole buffer black. Only the touched rectangle is repainted:
    // everything else is black already.
    void Clear();
    // The same by writing every pixel of the buffer: the plain form that the
    // straightforward render path keeps.
    void ClearEveryPixel();
    // A rectangle (clipped to the buffer) outside which every pixel is opaque
    // black; empty after a clear. It may be larger than what was drawn.
    const PixelRect& Touched() const { return touched_; }
    void SetColour(uint32_t red, uint32_t green, uint32_t blue);
    // w x h pixels whose top-left is (x, y), in the current colour.
    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    // The image's pixels at (x, y) under mask blending (alpha >= 128 drawn
    // opaque in the image's own colour).
    void DrawImage(const Pixmap& image, int32_t x, int32_t y);

    // nullptr selects the built-in font.
    void SelectFont(const Font* font);
    const Font& CurrentFont() const { return *font_; }
    int32_t TextWidth(std::u16string_view text) const;
    int32_t TextHeight() const;
    // The line's top-left corner at (x, y): baseline at y + ascender; each
    // glyph's coverage >= 128 written opaque in the current colour.
    void DrawText(std::u16string_view text, int32_t x, int32_t y);

    // One glyph with its bitmap's top-left pixel at (left, top). A coverage
    // glyph is written like DrawText's: coverage >= 128 opaque in the
    // current colour. A colour glyph (emoji) writes its own colours where its
    // alpha is >= 128, pure black as 010101 so that keying, which takes
    // 000000 for background, keeps it; with `inCurrentColour` it is written
    // like a coverage glyph instead (its alpha as coverage).
    void DrawGlyph(const Glyph& glyph, int64_t left, int64_t top, bool inCurrentColour = false);

    // A new pixmap of the rectangle, every pixel alpha 255. Parts outside the
    // buffer read as opaque black.
    Pixmap Grab(int32_t x, int32_t y, int32_t w, int32_t h) const;

    // The buffer itself, Width() * Height() words, row-major.
    const Pixmap& Buffer() const { return buffer_; }

private:
    void Touch(const PixelRect& r) { touched_ = Union(touched_, r); }

    Pixmap buffer_;
    PixelRect touched_;
    uint32_t colour_ = 0xFFFFFFFFu;
    const Font* font_;
};

} // namespace glyphmint
