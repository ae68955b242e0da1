// Shadows: a layer's transparent pixels near the word turn black with an
// alpha taken from the word pixels up and to the left. The plain per-pixel
// pass (ApplyShadow) and the fast one (ShadowRows, ApplyShadowByRunningSums)
// side by side; they give the same pixels.
//
// The fast pass works in time proportional to the pixels a shadow can reach
// instead of to the pixels times the size of the sample set, and in memory
// of a few rows. It relies on the keyed layer holding only 0 and opaque
// pixels (see render/effects/word_layer.h), so a shadow pixel's alpha is
// 255 x (word pixels in its sample set) / (offsets of the set inside the
// frame), truncated. The count of offsets depends only on the distance to
// the top and left frame edges and has a closed form. The word pixels are
// counted with running sums over the word's mask, kept for the last
// span + 2 rows only: diagonal prefix sums give the drop shadow's diagonal
// run; the full shadow's triangle is a count carried along each row, which
// one step right gains an anti-diagonal run and loses a column run of
// `span` pixels (anti-diagonal and column prefix sums). A pixel whose set
// holds no word pixel gets alpha 0, which a transparent pixel has already,
// so nothing changes outside ShadowArea.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixel_rect.h"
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

// Reference: gives the transparent pixels (alpha < 16) of `layer` a black
// shadow whose alpha is the mean alpha of the word pixels sampled up and to
// the left: the diagonal (k, k), k = 0..span, for Shadow::Drop; the far
// corner triangle (i, j), i + j > span, of the (span + 1)^2 square for
// Shadow::Full. Reads come from a copy taken first, so written shadow never
// feeds later pixels. Shadow::None leaves the layer as it is. Every pass
// visits x in the outer loop and y in the inner one, one pixel at a time.
void ApplyShadow(Pixmap& layer, Shadow kind, int32_t span);

// Whether a shadow of this kind and span can change any pixel: only
// Shadow::Drop and Shadow::Full with a span of 1 or more do.
bool CastsShadow(Shadow kind, int32_t span);

// The pixels a word inside `wordBox` can shadow, with the word itself: the
// box grown right and down by the span (the sample offsets point up and to
// the left), clipped to the frame.
PixelRect ShadowArea(const PixelRect& wordBox, int32_t span, int32_t frameWidth, int32_t frameHeight);

// Adds the shadow to a layer row by row, top to bottom, over an area of the
// frame that holds every word pixel (ShadowArea of the word's box, or any
// larger part of the frame that starts above and left of the word).
class ShadowRows {
public:
    // kind and span must cast a shadow (CastsShadow).
    ShadowRows(Shadow kind, int32_t span, const PixelRect& area);

    // `row` holds the layer's pixels of frame row y over the area's columns,
    // every one 0 or opaque. The transparent ones receive their shadow. Rows
    // come in order, from area.Y0 on.
    void ShadeRow(int32_t y, uint32_t* row);

private:
    // Running sums of the last rows, `width` cells per row, in a ring.
    struct SumRows {
        int32_t Width = 0;
        int32_t Slots = 0;
        UninitialisedVector<uint32_t> Cells; // each row written whole before it is read
        uint32_t* Row(int32_t tableRow) {
            return Cells.data() + static_cast<size_t>(tableRow % Slots) * static_cast<size_t>(Width);
        }
    };

    const uint32_t* SumRow(SumRows& sums, int64_t y); // zeros above the area
    void ShadeDropRow(int32_t y, uint32_t* row);
    void ShadeFullRow(int32_t y, uint32_t* row);
    uint32_t AlphaFor(int64_t wordPixels, int64_t offsets) const;

    Shadow kind_;
    int64_t span_;
    PixelRect area_;
    int64_t fullCount_;                // offsets of the whole sample set
    std::vector<uint8_t> fullAlphas_;  // 255 n / fullCount_ for each n, when small
    std::vector<uint32_t> zeros_;      // a sum row above the area
    SumRows diagonal_;                 // drop: word pixels on the diagonal down to each cell
    SumRows column_;                   // full: word pixels down each column
    SumRows antiDiagonal_;             // full: word pixels from each cell up and to the right
};

// ApplyShadow for a frame-sized layer whose pixels are all 0 or opaque, as
// GrabLayer makes them; it touches only the shadow area of the word.
void ApplyShadowByRunningSums(Pixmap& layer, Shadow kind, int32_t span);

} // namespace glyphmint
