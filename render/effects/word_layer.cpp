#include "render/effects/word_layer.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "render/effects/blend.h"
#include "render/effects/keying.h"

namespace glyphmint {

namespace {

void ClearFaint(uint32_t* logoRow, int32_t from, int32_t to) {
    for (int32_t x = from; x < to; ++x) {
        if (IsFaint(logoRow[x])) logoRow[x] = 0;
    }
}

// Shadows and blends the layer over `area` row by row into the logo, then
// clears the faint pixels left outside the area. `fillRow(y, row)` writes
// the layer's pixels of frame row y over the area's columns (0 or opaque).
// Returns the box of the layer's non-zero pixels once shadowed when
// `trackBox` is set, else an empty box.
template <typename FillRow>
PixelRect CompositeAreaRows(const PixelRect& area, bool shadowed, bool trackBox, Shadow kind, int32_t span,
                            Pixmap& logo, PixelRect& faint, LayerRowWatcher* watcher, FillRow fillRow) {
    const PixelRect frame{0, 0, logo.Width, logo.Height};
    std::optional<ShadowRows> shadow;
    if (shadowed) shadow.emplace(kind, span, area);
    // Every pixel of the row is written before it is read.
    UninitialisedVector<uint32_t> layer(static_cast<size_t>(area.Width()));
    PixelRect faintAfter;
    PixelRect layerBox;
    for (int32_t y = area.Y0; y < area.Y1; ++y) {
        fillRow(y, layer.data());
        if (watcher) watcher->SeeRow(y, area.X0, layer.data(), logo.Row(y) + area.X0, area.Width());
        if (shadow) shadow->ShadeRow(y, layer.data());
        if (trackBox) {
            // Shadow pixels lie right of and below word pixels, so a row's
            // ends are found from both sides within a few pixels.
            const int32_t width = area.Width();
            int32_t first = 0;
            while (first < width && layer[static_cast<size_t>(first)] == 0) ++first;
            if (first < width) {
                int32_t last = width - 1;
                while (layer[static_cast<size_t>(last)] == 0) --last;
                layerBox = Union(layerBox, PixelRect{area.X0 + first, y, area.X0 + last + 1, y + 1});
            }
        }
        const auto [faintFirst, faintEnd] = BlendRowBehind(layer.data(), logo.Row(y) + area.X0, area.Width());
        if (faintFirst < faintEnd) {
            faintAfter = Union(faintAfter, PixelRect{area.X0 + faintFirst, y, area.X0 + faintEnd, y + 1});
        }
    }

    // Outside the area the layer is 0, which clears faint logo pixels and
    // leaves every other one as it is.
    const PixelRect old = Intersect(faint, frame);
    for (int32_t y = old.Y0; y < old.Y1; ++y) {
        uint32_t* row = logo.Row(y);
        if (y >= area.Y0 && y < area.Y1) {
            ClearFaint(row, old.X0, std::min(old.X1, area.X0));
            ClearFaint(row, std::max(old.X0, area.X1), old.X1);
        } else {
            ClearFaint(row, old.X0, old.X1);
        }
    }
    faint = faintAfter;
    return layerBox;
}

} // namespace

WordLayerBoxes CompositeWordLayer(const Canvas& canvas, Shadow kind, int32_t span, Pixmap& logo, PixelRect& faint,
                                  LayerRowWatcher* watcher) {
    return CompositeWordLayer(CanvasLayer(canvas, logo.Width, logo.Height), kind, span, logo, faint, watcher);
}

WordLayerBoxes CompositeWordLayer(const WordLayerSource& source, Shadow kind, int32_t span, Pixmap& logo,
                                  PixelRect& faint, LayerRowWatcher* watcher) {
    const PixelRect word = source.WordBox();
    const bool shadowed = CastsShadow(kind, span) && !word.Empty();
    const PixelRect area = shadowed ? ShadowArea(word, span, logo.Width, logo.Height) : word;
    // Without a shadow the layer's box is the word's.
    const PixelRect shadowBox =
        CompositeAreaRows(area, shadowed, shadowed, kind, span, logo, faint, watcher,
                          [&](int32_t y, uint32_t* layer) { source.FillRow(y, area.X0, area.Width(), layer); });
    return {word, shadowed ? shadowBox : word};
}

PixelRect CompositeKeyedLayer(const Pixmap& layer, const PixelRect& area, Shadow kind, int32_t span, Pixmap& logo,
                              PixelRect& faint, LayerRowWatcher* watcher) {
    const bool shadowed = CastsShadow(kind, span) && !area.Empty();
    return CompositeAreaRows(area, shadowed, true, kind, span, logo, faint, watcher, [&](int32_t y, uint32_t* row) {
        const uint32_t* src = layer.Row(y - area.Y0);
        std::copy(src, src + area.Width(), row);
    });
}

} // namespace glyphmint
