// Keying: the black background of the canvas becomes transparent, so a
// drawn word becomes a layer. The plain frame-wide pass and the fast row
// pass of the word compositor, side by side.
//
// A keyed pixel is either 0 or the canvas pixel as drawn (opaque): red,
// green and blue all 0 is the key. The background is black, so a word drawn
// in pure black vanishes with it, shadow and all.
#pragma once

#include <cstdint>

#include "platform/canvas.h"
#include "platform/pixel_rect.h"
#include "platform/pixmap.h"

namespace glyphmint {

// Reference: the top-left frameWidth x frameHeight of the canvas as a layer,
// keyed pixel by pixel (x outer, y inner).
Pixmap GrabLayer(const Canvas& canvas, int32_t frameWidth, int32_t frameHeight);

// Fast: dst[i] = the keyed src[i], for i < count.
void KeyRow(const uint32_t* src, uint32_t* dst, int32_t count);

// The smallest rectangle around the pixels of the canvas's top-left
// frameWidth x frameHeight that keying keeps (red, green or blue not 0).
// Only the part the canvas touched since its last clear is searched.
PixelRect FindWordBox(const Canvas& canvas, int32_t frameWidth, int32_t frameHeight);

} // namespace glyphmint
