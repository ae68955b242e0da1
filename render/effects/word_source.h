// Where the word compositor reads a word's keyed layer from: the canvas the
// word was drawn on, or the word's glyphs themselves.
//
// A keyed layer (render/effects/keying.h) is the frame with the word's
// drawn pixels as drawn and 0 everywhere else. The canvas holds it as
// drawn pixels on black; but a glyph writes nothing except its pixels of
// coverage DrawnCoverage and more, so the same layer can be made row by
// row straight from the glyph bitmaps, without a frame-sized canvas to
// clear, draw on and read back. GlyphLayer does that, writing each pixel
// exactly as Canvas::DrawText and Canvas::DrawGlyph would, glyph after
// glyph; CanvasLayer reads a canvas. Both give the same layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/canvas.h"
#include "platform/font.h"
#include "platform/pixel_rect.h"

namespace glyphmint {

class WordLayerSource {
public:
    // The smallest rectangle around the layer's non-zero pixels, all of
    // which lie inside the frame.
    virtual PixelRect WordBox() const = 0;
    // dst[i] = the layer's pixel (x0 + i, y) for i < count: every one is
    // written, 0 or opaque. The pixels asked for lie inside the frame.
    virtual void FillRow(int32_t y, int32_t x0, int32_t count, uint32_t* dst) const = 0;

protected:
    ~WordLayerSource() = default;
};

// The layer of the canvas's top-left frameWidth x frameHeight, as
// GrabLayer keys it: what lies beyond the canvas reads as black, keyed to 0.
class CanvasLayer final : public WordLayerSource {
public:
    CanvasLayer(const Canvas& canvas, int32_t frameWidth, int32_t frameHeight)
        : canvas_(canvas), frameWidth_(frameWidth), frameHeight_(frameHeight) {}
    PixelRect WordBox() const override;
    void FillRow(int32_t y, int32_t x0, int32_t count, uint32_t* dst) const override;

private:
    const Canvas& canvas_;
    int32_t frameWidth_;
    int32_t frameHeight_;
};

// A glyph at its place in the frame: its bitmap's top-left pixel, and the
// character of its word it belongs to (for the callers that count them).
struct PlacedGlyph {
    size_t Character = 0;
    const Glyph* Shape = nullptr;
    int64_t Left = 0;
    int64_t Top = 0;
};

// The layer a canvas would hold, keyed, after a clear and drawing `glyphs`
// in order in the opaque colour `colour` (its alpha is ignored): a glyph's
// pixel of coverage DrawnCoverage and more is the colour, or with
// `ownColours` and a colour glyph its own colour with pure black as 010101
// (Canvas::DrawGlyph). Only pixels inside `drawable` (the part of the frame
// such a canvas holds) are drawn. The glyphs and their bitmaps must outlive
// the source.
class GlyphLayer final : public WordLayerSource {
public:
    GlyphLayer(const std::vector<PlacedGlyph>& glyphs, uint32_t colour, bool ownColours, const PixelRect& drawable);
    PixelRect WordBox() const override;
    void FillRow(int32_t y, int32_t x0, int32_t count, uint32_t* dst) const override;

private:
    bool OwnColoured(const Glyph& glyph) const { return ownColours_ && !glyph.Colour.empty(); }
    // The keyed value of a glyph pixel drawn in the word's colour: 0 when
    // that colour is black.
    uint32_t keyedColour_;
    const std::vector<PlacedGlyph>& glyphs_;
    bool ownColours_;
    PixelRect drawable_;
};

} // namespace glyphmint
