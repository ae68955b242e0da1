// Outlines: a ring of one colour around a word's pixels in its layer.
//
// The ring is the word's shape dilated by a round pen of the given radius,
// less the word itself. The pen holds the offsets (dx, dy) with
// dx^2 + dy^2 <= r^2 + r, which are the pixels whose centres lie inside a
// disc of radius r + 1/2: a pixel is drawn when the pen covers its centre,
// the same all-or-nothing edge that the glyphs get from drawing only
// coverage of 128 and more. So an outline has the glyphs' hard edges and
// exactly one colour, and keying, shadows and blending treat it as part of
// the word: a shadow cast afterwards follows the outlined shape.
//
// Word pixels are those of alpha 128 or more; every other pixel within the
// pen of one becomes the outline colour, opaque. Layers hold ARGB words, not
// premultiplied, as GrabLayer makes them.
#pragma once

#include <cstdint>

#include "platform/pixel_rect.h"
#include "platform/pixmap.h"

namespace glyphmint {

// The largest |dx| of the pen of `radius` on the row |dy| away from its
// centre, or -1 when the pen does not reach that row.
int32_t OutlinePenHalfWidth(int32_t radius, int32_t dy);

// The plain per-pixel form, kept as the reference: every pixel of the layer
// that is not a word pixel looks at every offset of the pen and takes the
// colour if one lands on a word pixel. Reads come from a copy, so the ring
// never grows from itself. A radius below 1 leaves the layer as it is.
void ApplyOutline(Pixmap& layer, int32_t radius, uint32_t colour);

// The same pixels in time proportional to the area it can reach, whatever
// the radius: an exact squared Euclidean distance transform (column runs,
// then the lower envelope of parabolas along each row) over `wordBox` grown
// by the radius. `wordBox` must hold every word pixel of the layer.
void ApplyOutlineInBox(Pixmap& layer, const PixelRect& wordBox, int32_t radius, uint32_t colour);

// The rectangle an outline of `radius` can change: the box grown by the
// radius on every side, clipped to the frame.
PixelRect OutlineArea(const PixelRect& wordBox, int32_t radius, int32_t frameWidth, int32_t frameHeight);

} // namespace glyphmint
