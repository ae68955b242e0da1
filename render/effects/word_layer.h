// One word's layer from the canvas into the logo in a single pass over the
// word's shadow area: the fast path of GrabLayer, ApplyShadow and
// CompositeLayer (the references in render/effects/), with exactly their
// pixels. Each row is keyed (KeyRow, or made from the glyphs: see
// render/effects/word_source.h), shadowed (ShadowRows) and blended
// (BlendRowBehind) in a buffer of one row; no frame-sized layer or source
// copy is made.
//
// The assumption every fast pass rests on: a keyed layer holds only opaque
// or fully transparent (0) pixels before its shadow is added, and so a logo
// built from such layers holds only opaque or black pixels (a translucent
// result always comes from a black shadow over a translucent black pixel).
// BlendRowBehind asserts it for the logo in debug builds.
//
// What the compositor skips, and why that changes nothing:
// - Outside the rectangle the canvas touched since its last clear the frame
//   is black, which keying turns into 0; the layer is 0 outside the word's
//   box and, once shadowed, outside its ShadowArea.
// - Where the layer is 0, BlendPixel(0, p) is p, except that alpha 1 to 4
//   becomes 0, provided p is opaque or black. So outside the shadow area
//   only logo pixels of alpha 1 to 4 can change, and the caller keeps a
//   rectangle outside which there are none.
#pragma once

#include <cstdint>

#include "platform/canvas.h"
#include "platform/pixel_rect.h"
#include "platform/pixmap.h"
#include "render/effects/shadow.h"
#include "render/effects/word_source.h"

namespace glyphmint {

// Told about each row of a word's layer as it is about to be composited:
// the layer's pixels before the shadow is cast (0 or opaque: the keyed and
// styled word) and the logo's pixels before the blend, both over
// `count` columns from `x0` of frame row `y`. Rows of the frame the layer
// does not reach are not shown, since the layer is 0 there. Watching reads
// only: the pixels are the same with and without a watcher.
class LayerRowWatcher {
public:
    virtual void SeeRow(int32_t y, int32_t x0, const uint32_t* layer, const uint32_t* logo, int32_t count) = 0;

protected:
    ~LayerRowWatcher() = default;
};

// logo = BlendPixel(shadowed keyed layer, logo) for every pixel of the
// frame, the layer being what GrabLayer and ApplyShadow(kind, span) make
// of the canvas's top-left logo.Width x logo.Height. `logo` must be a logo
// built from keyed layers (see above), and `faint` a rectangle outside which
// it holds no pixel of alpha 1 to 4 (empty for an all-zero logo); `faint`
// is replaced by such a rectangle for the new logo.
struct WordLayerBoxes {
    PixelRect Word;     // the keyed layer's pixels (FindWordBox)
    PixelRect Shadowed; // the non-zero pixels of the shadowed layer
};
// `watcher`, when given, sees every row of the layer (LayerRowWatcher).
WordLayerBoxes CompositeWordLayer(const Canvas& canvas, Shadow kind, int32_t span, Pixmap& logo, PixelRect& faint,
                                  LayerRowWatcher* watcher = nullptr);
// The same for the layer `source` gives (render/effects/word_source.h),
// read only over the word's shadow area.
WordLayerBoxes CompositeWordLayer(const WordLayerSource& source, Shadow kind, int32_t span, Pixmap& logo,
                                  PixelRect& faint, LayerRowWatcher* watcher = nullptr);

// The same for a layer keyed (and perhaps restyled) elsewhere: `layer` is
// area.Width() x area.Height() and holds the frame's layer over `area`,
// every pixel 0 or opaque; outside `area` the layer is 0. `area` must hold
// the shadow the layer can cast (ShadowArea of its pixels' box) and lie
// inside the frame. Returns the box of the layer's non-zero pixels once
// shadowed.
PixelRect CompositeKeyedLayer(const Pixmap& layer, const PixelRect& area, Shadow kind, int32_t span, Pixmap& logo,
                              PixelRect& faint, LayerRowWatcher* watcher = nullptr);

} // namespace glyphmint
