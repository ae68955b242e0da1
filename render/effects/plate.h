// Plates: an opaque rounded rectangle of one colour put behind a finished
// logo.
//
// The plate's rectangle is the logo's drawn area (its pixels that are not
// 0) grown by a margin on every side. A pixel belongs to the plate when its
// centre lies inside the rounded rectangle: within the rectangle, and within
// `radius` of the nearest point of the rectangle shrunk by the radius. That
// is the glyphs' all-or-nothing edge again, worked in doubled integer
// coordinates so that no rounding enters. The radius is limited to half the
// rectangle's smaller side; the rectangle may reach past the frame, whose
// edge then cuts it (a random style's plate is fitted so that it does not). Under the plate each logo pixel becomes
// BlendPixel(plate, pixel): opaque, the logo's colour where the logo is
// opaque, mixed where it is translucent (shadows), the plate's colour where
// it is empty. Pixmaps hold ARGB words, not premultiplied.
#pragma once

#include <cstdint>

#include "platform/pixel_rect.h"
#include "platform/pixmap.h"

namespace glyphmint {

// The smallest rectangle around the pixels of `logo` (or of any layer)
// that are not 0, looking at every pixel; empty for an empty pixmap.
PixelRect DrawnArea(const Pixmap& logo);

// `area` grown by `margin` on every side (not clipped; empty stays empty).
PixelRect PlateRect(const PixelRect& area, int32_t margin);

// Whether the centre of pixel (x, y) lies inside the rounded rectangle.
bool InsidePlate(const PixelRect& rect, int32_t radius, int32_t x, int32_t y);

// Whether the plate of `rect` and `radius` lies wholly inside the logo's
// frame, so no edge or rounded corner of it is cut, and holds every pixel
// of the logo that is not 0, so no corner's rounding leaves one off it.
bool PlateFits(const Pixmap& logo, const PixelRect& rect, int32_t radius);

// The plain per-pixel form, kept as the reference: every pixel of the logo
// is tested with InsidePlate and blended on its own.
void PutPlateBehind(Pixmap& logo, const PixelRect& rect, int32_t radius, uint32_t colour);

// The same pixels, row by row: each row's span is found at its ends and
// filled without testing the pixels between.
void PutPlateBehindByRows(Pixmap& logo, const PixelRect& rect, int32_t radius, uint32_t colour);

} // namespace glyphmint
