#include "render/effects/plate.h"

#include <algorithm>

#include "render/effects/blend.h"

namespace glyphmint {

namespace {

constexpr uint32_t Opaque = 0xFF000000u;

int64_t EffectiveRadius(const PixelRect& rect, int32_t radius) {
    const int64_t halfSide = std::min(int64_t{rect.X1} - rect.X0, int64_t{rect.Y1} - rect.Y0) / 2;
    return std::clamp<int64_t>(radius, 0, std::max<int64_t>(halfSide, 0));
}

} // namespace

PixelRect DrawnArea(const Pixmap& logo) {
    PixelRect area;
    for (int32_t x = 0; x < logo.Width; ++x) {
        for (int32_t y = 0; y < logo.Height; ++y) {
            if (logo.GetPixel(x, y) != 0) area = Union(area, PixelRect{x, y, x + 1, y + 1});
        }
    }
    return area;
}

PixelRect PlateRect(const PixelRect& area, int32_t margin) {
    if (area.Empty()) return {};
    return {area.X0 - margin, area.Y0 - margin, area.X1 + margin, area.Y1 + margin};
}

bool InsidePlate(const PixelRect& rect, int32_t radius, int32_t x, int32_t y) {
    if (rect.Empty() || !rect.Contains(x, y)) return false;
    // Doubled coordinates: pixel centres are odd, the shrunk rectangle's
    // edges even, so every quantity is an integer.
    const int64_t r = EffectiveRadius(rect, radius);
    const int64_t cx = 2 * int64_t{x} + 1;
    const int64_t cy = 2 * int64_t{y} + 1;
    const int64_t nearestX = std::clamp(cx, 2 * (rect.X0 + r), 2 * (rect.X1 - r));
    const int64_t nearestY = std::clamp(cy, 2 * (rect.Y0 + r), 2 * (rect.Y1 - r));
    const int64_t dx = cx - nearestX;
    const int64_t dy = cy - nearestY;
    return dx * dx + dy * dy <= 4 * r * r;
}

bool PlateFits(const Pixmap& logo, const PixelRect& rect, int32_t radius) {
    if (rect.Empty()) return true; // an empty logo has no plate to cut
    if (rect.X0 < 0 || rect.Y0 < 0 || rect.X1 > logo.Width || rect.Y1 > logo.Height) return false;
    // Only the corner squares of side r are rounded off; elsewhere the
    // rectangle, which holds the drawn area, holds every drawn pixel.
    const auto r = static_cast<int32_t>(EffectiveRadius(rect, radius));
    const PixelRect corners[] = {{rect.X0, rect.Y0, rect.X0 + r, rect.Y0 + r},
                                 {rect.X1 - r, rect.Y0, rect.X1, rect.Y0 + r},
                                 {rect.X0, rect.Y1 - r, rect.X0 + r, rect.Y1},
                                 {rect.X1 - r, rect.Y1 - r, rect.X1, rect.Y1}};
    for (const PixelRect& corner : corners) {
        for (int32_t y = corner.Y0; y < corner.Y1; ++y) {
            for (int32_t x = corner.X0; x < corner.X1; ++x) {
                if (logo.GetPixel(x, y) != 0 && !InsidePlate(rect, radius, x, y)) return false;
            }
        }
    }
    return true;
}

void PutPlateBehind(Pixmap& logo, const PixelRect& rect, int32_t radius, uint32_t colour) {
    const uint32_t plate = colour | Opaque;
    for (int32_t x = 0; x < logo.Width; ++x) {
        for (int32_t y = 0; y < logo.Height; ++y) {
            if (InsidePlate(rect, radius, x, y)) logo.SetPixel(x, y, BlendPixel(plate, logo.GetPixel(x, y)));
        }
    }
}

void PutPlateBehindByRows(Pixmap& logo, const PixelRect& rect, int32_t radius, uint32_t colour) {
    const PixelRect drawn = Intersect(rect, PixelRect{0, 0, logo.Width, logo.Height});
    if (drawn.Empty()) return;
    const uint32_t plate = colour | Opaque;
    const int64_t r = EffectiveRadius(rect, radius);
    for (int32_t y = drawn.Y0; y < drawn.Y1; ++y) {
        // Only the corner arcs cut a row short, by at most the radius at
        // either end; the rectangle is symmetric, so the two cuts are equal
        // when measured from the rectangle's own edges.
        int64_t cut = 0;
        while (cut < r && !InsidePlate(rect, radius, static_cast<int32_t>(rect.X0 + cut), y)) ++cut;
        const int32_t from = static_cast<int32_t>(std::max<int64_t>(rect.X0 + cut, drawn.X0));
        const int32_t to = static_cast<int32_t>(std::min<int64_t>(rect.X1 - cut, drawn.X1));
        uint32_t* row = logo.Row(y);
        for (int32_t x = from; x < to; ++x) {
            const uint32_t pixel = row[x];
            // An empty pixel takes the plate, an opaque one stays; both are
            // what BlendPixel gives, without its arithmetic.
            if (pixel == 0) {
                row[x] = plate;
            } else if (AlphaOf(pixel) != 255) {
                row[x] = BlendPixel(plate, pixel);
            }
        }
    }
}

} // namespace glyphmint
