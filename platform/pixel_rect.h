// PixelRect: an axis-aligned rectangle of pixels as half-open ranges,
// columns X0..X1-1 and rows Y0..Y1-1. Any rectangle with X0 >= X1 or
// Y0 >= Y1 is empty; all empty rectangles are alike for Union and
// Intersect, which treat them as "no pixels".
#pragma once

#include <algorithm>
#include <cstdint>

namespace glyphmint {

struct PixelRect {
    int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;

    bool Empty() const { return X0 >= X1 || Y0 >= Y1; }
    int32_t Width() const { return Empty() ? 0 : X1 - X0; }
    int32_t Height() const { return Empty() ? 0 : Y1 - Y0; }
    bool Contains(int32_t x, int32_t y) const { return x >= X0 && x < X1 && y >= Y0 && y < Y1; }

    bool operator==(const PixelRect&) const = default;
};

inline PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    const PixelRect r{std::max(a.X0, b.X0), std::max(a.Y0, b.Y0), std::min(a.X1, b.X1), std::min(a.Y1, b.Y1)};
    return r.Empty() ? PixelRect{} : r;
}

inline PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.Empty()) return b.Empty() ? PixelRect{} : b;
    if (b.Empty()) return a;
    return {std::min(a.X0, b.X0), std::min(a.Y0, b.Y0), std::max(a.X1, b.X1), std::max(a.Y1, b.Y1)};
}

} // namespace glyphmint
