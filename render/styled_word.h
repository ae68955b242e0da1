// A word's own looks on its way from the canvas into the logo: a gradient
// fill and an outline, put on the keyed layer before the shadow is cast, so
// that the shadow follows the outlined shape and the outline lies under the
// fill (it only takes pixels that are not the word's).
//
// The order is: key the word as drawn, recolour its pixels with the
// gradient (render/gradient_fill.h), add the outline ring
// (render/outline.h), cast the shadow, blend the layer behind the logo.
// With neither look set this is exactly the plain word layer of
// render/effects.h and render/word_layer.h.
#pragma once

#include <cstdint>

#include "platform/canvas.h"
#include "platform/pixel_rect.h"
#include "platform/pixmap.h"
#include "render/effects.h"

namespace glyphmint {

// The looks of one word, in pixels and colours of the frame being drawn.
struct WordLook {
    int32_t OutlineRadius = 0; // below 1: no outline
    uint32_t OutlineColour = 0;
    bool Gradient = false;
    uint32_t GradientTop = 0;
    uint32_t GradientBottom = 0;

    bool IsPlain() const { return OutlineRadius < 1 && !Gradient; }
};

// The plain per-pixel form, kept as the reference: GrabLayer of the
// canvas's top-left logo.Width x logo.Height, ApplyGradientFill,
// ApplyOutline, ApplyShadow and CompositeLayer.
void CompositeStyledLayer(const Canvas& canvas, Shadow kind, int32_t span, const WordLook& look, Pixmap& logo);

// The same pixels through the fast forms, visiting only the part of the
// frame the word, its outline and its shadow can reach. `logo` and `faint`
// as for CompositeWordLayer (render/word_layer.h).
void CompositeStyledWordLayer(const Canvas& canvas, Shadow kind, int32_t span, const WordLook& look, Pixmap& logo,
                              PixelRect& faint);

} // namespace glyphmint
