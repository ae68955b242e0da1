// A word's own looks on its way from the canvas (or its glyphs) into the logo: a gradient
// fill and an outline, put on the keyed layer before the shadow is cast, so
// that the shadow follows the outlined shape and the outline lies under the
// fill (it only takes pixels that are not the word's).
//
// The order is: key the word as drawn, recolour its pixels with the
// gradient (render/effects/gradient_fill.h), add the outline ring
// (render/effects/outline.h), cast the shadow, blend the layer behind the logo.
// With neither look set this is exactly the plain word layer of
// render/effects/ (keying, shadow, blend, word_layer).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/canvas.h"
#include "platform/pixel_rect.h"
#include "platform/pixmap.h"
#include "render/assets.h"
#include "render/effects/shadow.h"
#include "render/effects/word_layer.h"
#include "state/style.h"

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

// A style length, given for a frame 128 pixels high, in pixels of a frame
// `frameHeight` high: length * frameHeight / 128 rounded half up, and at
// least 1 when the length is. At the usual frames (128 x scale) that is
// length x scale exactly.
int32_t ScaleToFrame(int32_t length, int32_t frameHeight);

// The look `style` gives a word whose own colour is `wordColour`, in a frame
// `frameHeight` high, with the colours of palette row `paletteRow`. A word
// with any look is recoloured after keying (its own colour, or the
// gradient), so the renderer draws it in a colour that keying keeps: a
// black word with an outline stays a black word. No outline and no
// gradient give the plain look, and the word is drawn as always.
WordLook WordLookFor(const Style& style, const PaletteTable& palette, int32_t paletteRow, uint32_t wordColour,
                     int32_t frameHeight);

// Puts the plate that `style` asks for (none: nothing) behind a finished
// logo: palette column of row `paletteRow`, around the logo's drawn area
// with the plate's margin, radius and margin scaled to the logo's height.
// A plate that asks to fit the frame gets the largest margin up to its own
// that PlateFits, or is left out. The per-pixel form when `perPixel`, else
// the row form; the same pixels. Returns the plate put: as drawn, a fitting
// request resolved (none: no plate), so that writing it draws it again, and
// where it went.
struct PutPlate {
    std::optional<PlateLook> Look;
    PixelRect Rect; // may reach past the frame; empty without a plate
    int32_t Radius = 0;
};
PutPlate PutStylePlate(Pixmap& logo, const Style& style, const PaletteTable& palette, int32_t paletteRow, bool perPixel);

// The plain per-pixel form, kept as the reference: GrabLayer of the
// canvas's top-left logo.Width x logo.Height, ApplyGradientFill,
// ApplyOutline, ApplyShadow and CompositeLayer. Returns the boxes of the
// layer's non-zero pixels before the shadow (word and outline) and after.
// `watcher`, when given, sees the styled layer before the shadow, row by
// row (LayerRowWatcher).
WordLayerBoxes CompositeStyledLayer(const Canvas& canvas, Shadow kind, int32_t span, const WordLook& look, Pixmap& logo,
                                    LayerRowWatcher* watcher = nullptr);

// The same pixels through the fast forms, visiting only the part of the
// frame the word, its outline and its shadow can reach. `logo` and `faint`
// as for CompositeWordLayer (render/effects/word_layer.h); the same boxes as
// CompositeStyledLayer.
WordLayerBoxes CompositeStyledWordLayer(const Canvas& canvas, Shadow kind, int32_t span, const WordLook& look, Pixmap& logo,
                                        PixelRect& faint, LayerRowWatcher* watcher = nullptr);
// The same for the layer `source` gives (render/effects/word_source.h).
// The styled layer over the area is made in `layer`, whose memory is
// reused from word to word (it is left holding that layer).
WordLayerBoxes CompositeStyledWordLayer(const WordLayerSource& source, Shadow kind, int32_t span, const WordLook& look,
                                        Pixmap& logo, PixelRect& faint, LayerRowWatcher* watcher, Pixmap& layer);

} // namespace glyphmint
