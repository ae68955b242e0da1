#include "render/effects/shadow.h"

#include <algorithm>

namespace glyphmint {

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

namespace {

// Sample sets whose alphas are tabled; a wider span only comes from
// out-of-range settings, and those pixels divide.
constexpr int64_t LargestTabledCount = 4096;

} // namespace

bool CastsShadow(Shadow kind, int32_t span) {
    // A span of 0 or less samples no word pixel (drop: only the pixel
    // itself) or no offset at all (full).
    return kind != Shadow::None && span > 0;
}

PixelRect ShadowArea(const PixelRect& wordBox, int32_t span, int32_t frameWidth, int32_t frameHeight) {
    if (wordBox.Empty()) return {};
    const int64_t reach = std::max(span, 0);
    return {wordBox.X0, wordBox.Y0,
            static_cast<int32_t>(std::max<int64_t>(wordBox.X1, std::min<int64_t>(frameWidth, wordBox.X1 + reach))),
            static_cast<int32_t>(std::max<int64_t>(wordBox.Y1, std::min<int64_t>(frameHeight, wordBox.Y1 + reach)))};
}

// Sum tables: table row r is frame row area.Y0 - 1 + r, so row 0 lies above
// the area, where every sum is 0; table column c is frame column
// area.X0 - 1 + c, so column 0 lies left of it. The full shadow's tables
// have one more column right of the area, where the anti-diagonal sums are
// 0 because no word pixel lies right of the area. Only rows r - span - 1
// to r are ever looked up, so the ring holds span + 2 of them.
ShadowRows::ShadowRows(Shadow kind, int32_t span, const PixelRect& area)
    : kind_(kind), span_(span), area_(area) {
    const int32_t width = area.Width() + (kind == Shadow::Full ? 2 : 1);
    const int32_t slots = static_cast<int32_t>(std::min<int64_t>(span_, area.Height())) + 2;
    zeros_.assign(static_cast<size_t>(width), 0);
    for (SumRows* sums : kind == Shadow::Full ? std::vector<SumRows*>{&column_, &antiDiagonal_}
                                            : std::vector<SumRows*>{&diagonal_}) {
        sums->Width = width;
        sums->Slots = slots;
        sums->Cells.resize(static_cast<size_t>(width) * static_cast<size_t>(slots));
    }
    fullCount_ = kind == Shadow::Full ? span_ * (span_ + 1) / 2 : span_ + 1;
    if (fullCount_ <= LargestTabledCount) {
        fullAlphas_.resize(static_cast<size_t>(fullCount_) + 1);
        for (int64_t n = 0; n <= fullCount_; ++n) {
            fullAlphas_[static_cast<size_t>(n)] = static_cast<uint8_t>(255 * n / fullCount_);
        }
    }
}

const uint32_t* ShadowRows::SumRow(SumRows& sums, int64_t y) {
    if (y < area_.Y0) return zeros_.data();
    return sums.Row(static_cast<int32_t>(y - area_.Y0 + 1));
}

uint32_t ShadowRows::AlphaFor(int64_t wordPixels, int64_t offsets) const {
    if (offsets == fullCount_ && !fullAlphas_.empty()) return fullAlphas_[static_cast<size_t>(wordPixels)];
    return static_cast<uint32_t>(255 * wordPixels / offsets);
}

void ShadowRows::ShadeRow(int32_t y, uint32_t* row) {
    if (kind_ == Shadow::Drop) {
        ShadeDropRow(y, row);
    } else {
        ShadeFullRow(y, row);
    }
}

// Drop shadow: the set is the diagonal (x - k, y - k), k = 0..span. With
// diag(x, y) = the word pixels on the diagonal from the frame's edge down to
// (x, y), the set holds diag(x, y) - diag(x - span - 1, y - span - 1).
void ShadowRows::ShadeDropRow(int32_t y, uint32_t* row) {
    const int32_t width = diagonal_.Width;
    const uint32_t* above = SumRow(diagonal_, int64_t{y} - 1);
    uint32_t* sums = diagonal_.Row(y - area_.Y0 + 1);
    sums[0] = 0;
    for (int32_t c = 1; c < width; ++c) sums[c] = above[c - 1] + (row[c - 1] != 0 ? 1u : 0u);

    // Left of the area, and above it, every sum is 0, as in column and row 0.
    const uint32_t* before = SumRow(diagonal_, y - span_ - 1);
    const int64_t span = span_;
    const int32_t areaX0 = area_.X0;
    const int64_t reach = std::min<int64_t>(span, y);
    for (int32_t c = 1; c < width; ++c) {
        if (row[c - 1] != 0) continue; // the word itself
        const int64_t n = int64_t{sums[c]} - before[std::max<int64_t>(c - span - 1, 0)];
        if (n == 0) continue;
        // Offsets beyond the top or left edge are not counted.
        row[c - 1] = AlphaFor(n, std::min<int64_t>(reach, areaX0 - 1 + c) + 1) << 24;
    }
}

// Full shadow: the set is the triangle of (x - i, y - j), i, j in 0..span,
// i + j > span, which covers rows y - span .. y - 1 and columns
// x - span .. x - 1. One step right, from x to x + 1, it gains the
// anti-diagonal run (x - span + 1 + t, y - 1 - t), t = 0..span-1, and loses
// the column run (x - span, y - span .. y - 1). Column sums col(x, y) run
// down a column and anti-diagonal sums anti(x, y) run from (x, y) up and to
// the right, so each run is a difference of two sums. At the area's left
// edge the triangle holds no word pixel, which starts each row's count at 0.
void ShadowRows::ShadeFullRow(int32_t y, uint32_t* row) {
    const int32_t width = column_.Width;
    {
        const uint32_t* columnAbove = SumRow(column_, int64_t{y} - 1);
        const uint32_t* antiAbove = SumRow(antiDiagonal_, int64_t{y} - 1);
        uint32_t* columnSums = column_.Row(y - area_.Y0 + 1);
        uint32_t* antiSums = antiDiagonal_.Row(y - area_.Y0 + 1);
        columnSums[0] = antiSums[0] = columnSums[width - 1] = antiSums[width - 1] = 0;
        for (int32_t c = 1; c < width - 1; ++c) {
            const uint32_t word = row[c - 1] != 0 ? 1u : 0u;
            columnSums[c] = columnAbove[c] + word;
            antiSums[c] = antiAbove[c + 1] + word;
        }
    }

    const uint32_t* columnBottom = SumRow(column_, int64_t{y} - 1);
    const uint32_t* columnTop = SumRow(column_, y - span_ - 1);
    const uint32_t* antiBottom = SumRow(antiDiagonal_, int64_t{y} - 1);
    const uint32_t* antiTop = SumRow(antiDiagonal_, y - span_ - 1);
    // Near the top or left edge the triangle keeps t (t + 1) / 2 offsets
    // inside the frame, t = min(span, x) + min(span, y) - span.
    // (Bounds are copied into locals: the row's writes could otherwise be
    // taken to change them.)
    const int64_t span = span_;
    const int32_t areaX0 = area_.X0;
    const int32_t areaWidth = area_.Width();
    const int64_t reachUp = std::min<int64_t>(span, y);
    const auto shade = [&](int32_t i, int64_t n) {
        if (n > 0 && row[i] == 0) {
            const int64_t t = std::min<int64_t>(span, areaX0 + i) + reachUp - span;
            row[i] = AlphaFor(n, t * (t + 1) / 2) << 24;
        }
    };

    // n counts the word pixels in the triangle of pixel i (table column
    // i + 1); each step to the right gains anti(x - span + 1, y - 1) -
    // anti(x + 1, y - span - 1) and loses col(x - span, y - 1) -
    // col(x - span, y - span - 1).
    int64_t n = 0;
    // Until x - span + 1 reaches the area, the column run lost lies left of
    // it (empty) and the anti-diagonal run gained starts further up the same
    // anti-diagonal, at the area's first column.
    const int32_t steadyFrom = static_cast<int32_t>(std::min<int64_t>(areaWidth, span));
    int32_t i = 0;
    for (; i < steadyFrom; ++i) {
        shade(i, n);
        const int64_t shift = span - 1 - i; // columns left of the area
        n += int64_t{SumRow(antiDiagonal_, int64_t{y} - 1 - shift)[1]} - antiTop[i + 2];
    }
    // From here on span < area width, so the offsets fit 32 bits.
    const auto shortSpan = static_cast<int32_t>(span);
    for (; i < areaWidth; ++i) {
        shade(i, n);
        const int32_t start = i + 2 - shortSpan; // table column of x - span + 1
        n += int64_t{antiBottom[start]} - antiTop[i + 2] - columnBottom[start - 1] + columnTop[start - 1];
    }
}

void ApplyShadowByRunningSums(Pixmap& layer, Shadow kind, int32_t span) {
    if (!CastsShadow(kind, span)) return;
    PixelRect word{layer.Width, layer.Height, 0, 0};
    for (int32_t y = 0; y < layer.Height; ++y) {
        const uint32_t* row = layer.Row(y);
        for (int32_t x = 0; x < layer.Width; ++x) {
            if (row[x] != 0) word = {std::min(word.X0, x), std::min(word.Y0, y), std::max(word.X1, x + 1), y + 1};
        }
    }
    if (word.Empty()) return;
    const PixelRect area = ShadowArea(word, span, layer.Width, layer.Height);
    ShadowRows rows(kind, span, area);
    for (int32_t y = area.Y0; y < area.Y1; ++y) rows.ShadeRow(y, layer.Row(y) + area.X0);
}

} // namespace glyphmint
