/*
 * Gives a word its gradient, outline and shadow on a keyed layer, then blends that layer into the
 * logo. One function keys a layer of the full logo size. The other finds the word's box first,
 * grows it by the outline and shadow, and keys that area alone, so its later steps work in the
 * area's coordinates.
 */
#include "render/styled_word.h"

#include <algorithm>

#include "render/effects.h"
#include "render/gradient_fill.h"
#include "render/outline.h"
#include "render/shadow_sums.h"
#include "render/word_layer.h"

namespace glyphmint {

void CompositeStyledLayer(const Canvas& canvas, Shadow kind, int32_t span, const WordLook& look, Pixmap& logo) {
    Pixmap layer = GrabLayer(canvas, logo.Width, logo.Height);
    if (look.Gradient) ApplyGradientFill(layer, look.GradientTop, look.GradientBottom);
    if (look.OutlineRadius >= 1) ApplyOutline(layer, look.OutlineRadius, look.OutlineColour);
    ApplyShadow(layer, kind, span);
    CompositeLayer(layer, logo);
}

void CompositeStyledWordLayer(const Canvas& canvas, Shadow kind, int32_t span, const WordLook& look, Pixmap& logo,
                              PixelRect& faint) {
    if (look.IsPlain()) {
        CompositeWordLayer(canvas, kind, span, logo, faint);
        return;
    }
    const PixelRect word = FindWordBox(canvas, logo.Width, logo.Height);
    const PixelRect outlined =
        look.OutlineRadius >= 1 ? OutlineArea(word, look.OutlineRadius, logo.Width, logo.Height) : word;
    const PixelRect area = CastsShadow(kind, span) && !word.Empty()
                               ? ShadowArea(outlined, span, logo.Width, logo.Height)
                               : outlined;

    // The layer over the area only, keyed as GrabLayer keys it: what lies
    // beyond the canvas grabs as black, which keys to 0.
    Pixmap layer(area.Width(), area.Height(), 0);
    // The area is bounded by the logo, which may be larger than the canvas; clipping keeps the row
    // reads inside the canvas buffer.
    const PixelRect onCanvas = Intersect(area, PixelRect{0, 0, Canvas::Width, Canvas::Height});
    for (int32_t y = onCanvas.Y0; y < onCanvas.Y1; ++y) {
        const uint32_t* src = canvas.Buffer().Row(y);
        uint32_t* dst = layer.Row(y - area.Y0);
        for (int32_t x = onCanvas.X0; x < onCanvas.X1; ++x) {
            // The top byte is ignored in the test, so 0xFF000000 is stored as 0 and counts as
            // empty.
            dst[x - area.X0] = (src[x] & 0x00FFFFFFu) == 0 ? 0 : src[x];
        }
    }
    // The word's box in layer coordinates: a word starting at x 40 in an area starting at x 37
    // starts at 3.
    const PixelRect local{word.X0 - area.X0, word.Y0 - area.Y0, word.X1 - area.X0, word.Y1 - area.Y0};
    if (look.Gradient) ApplyGradientFillInBox(layer, local, look.GradientTop, look.GradientBottom);
    if (look.OutlineRadius >= 1) ApplyOutlineInBox(layer, local, look.OutlineRadius, look.OutlineColour);
    CompositeKeyedLayer(layer, area, kind, span, logo, faint);
}

} // namespace glyphmint
