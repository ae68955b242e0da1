#include "render/effects/outline.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace glyphmint {

namespace {

constexpr uint32_t WordAlpha = 128; // the mask rule's threshold
constexpr uint32_t Opaque = 0xFF000000u;

bool IsWordPixel(uint32_t argb) { return AlphaOf(argb) >= WordAlpha; }

// A pen wider than the frame's width plus height reaches every pixel of the
// frame from any word pixel, as the frame-sized pen does; limiting it keeps
// the squares below in range.
int64_t ReachableRadius(int32_t radius, int32_t frameWidth, int32_t frameHeight) {
    return std::min<int64_t>(radius, int64_t{frameWidth} + frameHeight);
}

// r^2 + r: the largest squared distance the pen covers.
int64_t PenLimit(int64_t radius) { return radius * radius + radius; }

// floor(a / b) for b > 0.
int64_t FloorDivide(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

int32_t OutlinePenHalfWidth(int32_t radius, int32_t dy) {
    const int64_t r = radius;
    const int64_t d = dy < 0 ? -int64_t{dy} : int64_t{dy};
    if (r < 0 || d > r) return -1;
    const int64_t limit = PenLimit(r) - d * d;
    // The square root in double can be one off either way for large
    // limits; the integer checks settle it.
    int64_t half = static_cast<int64_t>(std::sqrt(static_cast<double>(limit)));
    while (half * half > limit) --half;
    while ((half + 1) * (half + 1) <= limit) ++half;
    return static_cast<int32_t>(half);
}

PixelRect OutlineArea(const PixelRect& wordBox, int32_t radius, int32_t frameWidth, int32_t frameHeight) {
    if (wordBox.Empty()) return {};
    const int64_t r = std::max<int64_t>(0, ReachableRadius(radius, frameWidth, frameHeight));
    const auto clampTo = [](int64_t v, int32_t high) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, high)); };
    const PixelRect grown{clampTo(wordBox.X0 - r, frameWidth), clampTo(wordBox.Y0 - r, frameHeight),
                          clampTo(int64_t{wordBox.X1} + r, frameWidth), clampTo(int64_t{wordBox.Y1} + r, frameHeight)};
    return grown.Empty() ? PixelRect{} : grown;
}

void ApplyOutline(Pixmap& layer, int32_t radius, uint32_t colour) {
    if (radius < 1) return;
    const Pixmap source = layer;
    const int64_t reach = ReachableRadius(radius, layer.Width, layer.Height);
    const int64_t limit = PenLimit(reach);
    for (int32_t x = 0; x < layer.Width; ++x) {
        for (int32_t y = 0; y < layer.Height; ++y) {
            if (IsWordPixel(source.GetPixel(x, y))) continue;
            bool covered = false;
            for (int64_t dy = -reach; dy <= reach && !covered; ++dy) {
                for (int64_t dx = -reach; dx <= reach && !covered; ++dx) {
                    if (dx * dx + dy * dy > limit) continue;
                    const int64_t sx = x + dx;
                    const int64_t sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= layer.Width || sy >= layer.Height) continue;
                    covered = IsWordPixel(source.GetPixel(static_cast<int32_t>(sx), static_cast<int32_t>(sy)));
                }
            }
            if (covered) layer.SetPixel(x, y, colour | Opaque);
        }
    }
}

void ApplyOutlineInBox(Pixmap& layer, const PixelRect& wordBox, int32_t radius, uint32_t colour) {
    if (radius < 1) return;
    const PixelRect box = Intersect(wordBox, PixelRect{0, 0, layer.Width, layer.Height});
    const PixelRect area = OutlineArea(box, radius, layer.Width, layer.Height);
    if (area.Empty()) return;
    const int64_t reach = ReachableRadius(radius, layer.Width, layer.Height);
    const int64_t limit = PenLimit(reach);
    const int32_t m = area.Width();
    const int32_t n = area.Height();

    // Phase 1: for each pixel of the area, the distance down or up its
    // column to the nearest word pixel, capped at reach + 1, beyond which
    // no pen covers it. The area holds every word pixel, so nothing outside
    // it shortens a run.
    const uint32_t cap = static_cast<uint32_t>(reach + 1);
    // Every cell is written in the first pass before any is read.
    UninitialisedVector<uint32_t> column(static_cast<size_t>(m) * static_cast<size_t>(n));
    const auto columnRow = [&](int32_t row) { return column.data() + static_cast<size_t>(row) * static_cast<size_t>(m); };
    for (int32_t row = 0; row < n; ++row) {
        const uint32_t* src = layer.Row(area.Y0 + row) + area.X0;
        uint32_t* g = columnRow(row);
        const uint32_t* above = row > 0 ? columnRow(row - 1) : nullptr;
        for (int32_t i = 0; i < m; ++i) {
            const uint32_t fromAbove = above ? std::min(above[i] + 1, cap) : cap;
            g[i] = IsWordPixel(src[i]) ? 0 : fromAbove;
        }
    }
    for (int32_t row = n - 2; row >= 0; --row) {
        uint32_t* g = columnRow(row);
        const uint32_t* below = columnRow(row + 1);
        for (int32_t i = 0; i < m; ++i) g[i] = std::min(g[i], below[i] + 1);
    }

    // Phase 2: along each row, the smallest (x - i)^2 + g(i)^2 over the
    // columns i, from the lower envelope of those parabolas. Parabola u
    // beats i (u > i) from Separation(i, u) + 1 on; ties go to the left one.
    UninitialisedVector<int32_t> owner(static_cast<size_t>(m));
    UninitialisedVector<int32_t> start(static_cast<size_t>(m));
    for (int32_t row = 0; row < n; ++row) {
        const uint32_t* g = columnRow(row);
        const auto height = [g](int32_t i) { return static_cast<int64_t>(g[i]) * g[i]; };
        const auto distance = [&](int32_t x, int32_t i) { return int64_t{x - i} * (x - i) + height(i); };
        const auto separation = [&](int32_t i, int32_t u) {
            return FloorDivide(int64_t{u} * u - int64_t{i} * i + height(u) - height(i), 2 * int64_t{u - i});
        };
        int32_t q = 0;
        owner[0] = 0;
        start[0] = 0;
        for (int32_t u = 1; u < m; ++u) {
            while (q >= 0 && distance(start[q], owner[q]) > distance(start[q], u)) --q;
            if (q < 0) {
                q = 0;
                owner[0] = u;
            } else {
                const int64_t first = 1 + separation(owner[q], u);
                if (first >= m) continue;
                ++q;
                owner[q] = u;
                start[q] = static_cast<int32_t>(first);
            }
        }
        uint32_t* dst = layer.Row(area.Y0 + row) + area.X0;
        for (int32_t x = m - 1; x >= 0; --x) {
            if (distance(x, owner[q]) <= limit && !IsWordPixel(dst[x])) dst[x] = colour | Opaque;
            if (x == start[q]) --q;
        }
    }
}

} // namespace glyphmint
