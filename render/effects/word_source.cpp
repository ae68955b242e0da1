/*
 * Supplies a word's keyed layer row by row, either by keying the rows of a canvas or by painting
 * the glyph bitmaps straight into the caller's row. A caller asks for the word's box first, to
 * choose the area, and then for the rows inside it. Neither source keeps a layer of its own, so
 * each row is made afresh from the canvas or glyphs it refers to.
 */
#include "render/effects/word_source.h"

#include <algorithm>

#include "render/effects/keying.h"

namespace glyphmint {

namespace {

constexpr uint32_t OpaqueBlack = 0xFF000000u;
constexpr uint32_t ColourBits = 0x00FFFFFFu;

} // namespace

PixelRect CanvasLayer::WordBox() const { return FindWordBox(canvas_, frameWidth_, frameHeight_); }

void CanvasLayer::FillRow(int32_t y, int32_t x0, int32_t count, uint32_t* dst) const {
    // Rows below the canvas and columns right of it become 0: from x0 90 on a canvas 100 wide, a
    // count of 20 keys 10 pixels and zeroes 10. The clamp to 0 covers an x0 past the edge.
    const int32_t onCanvas = y < canvas_.Height() ? std::clamp(canvas_.Width() - x0, 0, count) : 0;
    if (onCanvas > 0) KeyRow(canvas_.Buffer().Row(y) + x0, dst, onCanvas);
    std::fill(dst + onCanvas, dst + count, 0u);
}

// Black is stored as 0, the value keying gives it, and any other colour is made opaque: 80FF0000
// becomes FFFF0000.
GlyphLayer::GlyphLayer(const std::vector<PlacedGlyph>& glyphs, uint32_t colour, bool ownColours,
                       const PixelRect& drawable)
    : keyedColour_((colour & ColourBits) == 0 ? 0u : colour | OpaqueBlack),
      glyphs_(glyphs),
      ownColours_(ownColours),
      drawable_(drawable) {}

// When no glyph is keyed away, the box is the union of the glyphs' drawn pixels. When some are
// kept and some keyed away, this loop gathers only the overall reach, and the finished rows are
// searched afterwards.
PixelRect GlyphLayer::WordBox() const {
    bool anyKeyed = false;
    bool anyKept = false;
    for (const PlacedGlyph& glyph : glyphs_) {
        (OwnColoured(*glyph.Shape) || keyedColour_ != 0 ? anyKept : anyKeyed) = true;
    }
    // With every glyph keyed away, or no glyphs at all, the layer is all 0.
    if (!anyKept) return {};

    PixelRect box;
    PixelRect reach; // every drawn pixel, kept or keyed
    for (const PlacedGlyph& glyph : glyphs_) {
        const Glyph& shape = *glyph.Shape;
        const int64_t x0 = std::max<int64_t>(glyph.Left + shape.Ink.X0, drawable_.X0);
        const int64_t y0 = std::max<int64_t>(glyph.Top + shape.Ink.Y0, drawable_.Y0);
        const int64_t x1 = std::min<int64_t>(glyph.Left + shape.Ink.X1, drawable_.X1);
        const int64_t y1 = std::min<int64_t>(glyph.Top + shape.Ink.Y1, drawable_.Y1);
        // Ink wholly outside the drawable part adds nothing, and the casts below are given only
        // coordinates clipped to it.
        if (x0 >= x1 || y0 >= y1) continue;
        const PixelRect clipped{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                                static_cast<int32_t>(y1)};
        reach = Union(reach, clipped);
        if (anyKeyed) continue;
        // The ink box is tight around the bitmap's drawn pixels; a glyph
        // that the drawable part cuts is searched for its own.
        if (clipped.X0 == glyph.Left + shape.Ink.X0 && clipped.Y0 == glyph.Top + shape.Ink.Y0 &&
            clipped.X1 == glyph.Left + shape.Ink.X1 && clipped.Y1 == glyph.Top + shape.Ink.Y1) {
            box = Union(box, clipped);
            continue;
        }
        for (int32_t y = clipped.Y0; y < clipped.Y1; ++y) {
            const uint8_t* coverage =
                shape.Coverage.data() + static_cast<size_t>(y - glyph.Top) * static_cast<size_t>(shape.Width);
            int32_t first = clipped.X0;
            while (first < clipped.X1 && coverage[first - glyph.Left] < DrawnCoverage) ++first;
            if (first == clipped.X1) continue;
            // This search needs no lower bound, since the one from the left has already found a
            // drawn pixel in the row.
            int32_t last = clipped.X1 - 1;
            while (coverage[last - glyph.Left] < DrawnCoverage) --last;
            box = Union(box, PixelRect{first, y, last + 1, y + 1});
        }
    }
    if (!anyKeyed) return box;

    // Glyphs in the word's colour that keying removes may cover earlier
    // kept pixels: the rows themselves tell what is left.
    std::vector<uint32_t> row(static_cast<size_t>(reach.Width()));
    for (int32_t y = reach.Y0; y < reach.Y1; ++y) {
        FillRow(y, reach.X0, reach.Width(), row.data());
        const auto first = std::find_if(row.begin(), row.end(), [](uint32_t p) { return p != 0; });
        if (first == row.end()) continue;
        const auto last = std::find_if(row.rbegin(), row.rend(), [](uint32_t p) { return p != 0; });
        // The distance to rend is already one past the last non-zero pixel: in a row of 10 with
        // that pixel at index 6, it is 7.
        box = Union(box, PixelRect{reach.X0 + static_cast<int32_t>(first - row.begin()), y,
                                   reach.X0 + static_cast<int32_t>(row.rend() - last), y + 1});
    }
    return box;
}

void GlyphLayer::FillRow(int32_t y, int32_t x0, int32_t count, uint32_t* dst) const {
    // Cleared first, because the loops below write drawn pixels only, with later glyphs over
    // earlier ones.
    std::fill(dst, dst + count, 0u);
    if (y < drawable_.Y0 || y >= drawable_.Y1) return;
    const int64_t from = std::max<int64_t>(x0, drawable_.X0);
    const int64_t to = std::min<int64_t>(int64_t{x0} + count, drawable_.X1);
    for (const PlacedGlyph& glyph : glyphs_) {
        const Glyph& shape = *glyph.Shape;
        const int64_t row = y - glyph.Top;
        if (row < shape.Ink.Y0 || row >= shape.Ink.Y1) continue;
        const int64_t c0 = std::max<int64_t>(from, glyph.Left + shape.Ink.X0);
        const int64_t c1 = std::min<int64_t>(to, glyph.Left + shape.Ink.X1);
        if (c0 >= c1) continue;
        const size_t start = static_cast<size_t>(row) * static_cast<size_t>(shape.Width);
        const uint8_t* coverage = shape.Coverage.data() + start;
        if (!OwnColoured(shape)) {
            for (int64_t x = c0; x < c1; ++x) {
                // In a black word this writes 0, which wipes out what an earlier glyph in its own
                // colours left here, as drawing black and then keying would.
                if (coverage[x - glyph.Left] >= DrawnCoverage) dst[x - x0] = keyedColour_;
            }
            continue;
        }
        const uint32_t* colours = shape.Colour.data() + start;
        for (int64_t x = c0; x < c1; ++x) {
            if (coverage[x - glyph.Left] < DrawnCoverage) continue;
            const uint32_t rgb = colours[x - glyph.Left] & ColourBits;
            // Pure black would be FF000000, which keying turns into 0; stored as FF010101, the
            // pixel stays part of the word.
            dst[x - x0] = OpaqueBlack | (rgb == 0 ? 0x010101u : rgb);
        }
    }
}

} // namespace glyphmint
