#include "render/effects/styled_word.h"

#include <algorithm>
#include <climits>

#include "render/effects/blend.h"
#include "render/effects/gradient_fill.h"
#include "render/effects/keying.h"
#include "render/effects/outline.h"
#include "render/effects/plate.h"
#include "render/effects/shadow.h"
#include "render/effects/word_layer.h"

namespace glyphmint {

int32_t ScaleToFrame(int32_t length, int32_t frameHeight) {
    if (length <= 0) return 0;
    const int64_t scaled = (int64_t{length} * frameHeight + 64) / 128;
    return static_cast<int32_t>(std::clamp<int64_t>(scaled, 1, INT32_MAX));
}

WordLook WordLookFor(const Style& style, const PaletteTable& palette, int32_t paletteRow, uint32_t wordColour,
                     int32_t frameHeight) {
    WordLook look;
    if (!style.Outline && !style.Gradient) return look;
    look.Gradient = true;
    if (style.Gradient) {
        look.GradientTop = PaletteColour(palette, paletteRow, style.Gradient->TopColumn);
        look.GradientBottom = PaletteColour(palette, paletteRow, style.Gradient->BottomColumn);
    } else {
        look.GradientTop = look.GradientBottom = wordColour | 0xFF000000u;
    }
    if (style.Outline) {
        look.OutlineRadius = ScaleToFrame(style.Outline->Width, frameHeight);
        look.OutlineColour = PaletteColour(palette, paletteRow, style.Outline->Column);
    }
    return look;
}

PutPlate PutStylePlate(Pixmap& logo, const Style& style, const PaletteTable& palette, int32_t paletteRow, bool perPixel) {
    if (!style.Plate) return {};
    PlateLook plate = *style.Plate;
    const uint32_t colour = PaletteColour(palette, paletteRow, plate.Column);
    const int32_t radius = ScaleToFrame(plate.Radius, logo.Height);
    const PixelRect area = DrawnArea(logo);
    PixelRect rect = PlateRect(area, ScaleToFrame(plate.Margin, logo.Height));
    if (plate.FitToFrame) {
        plate.FitToFrame = false;
        while (!PlateFits(logo, rect, radius)) {
            if (plate.Margin == 0) return {};
            --plate.Margin;
            rect = PlateRect(area, ScaleToFrame(plate.Margin, logo.Height));
        }
    }
    perPixel ? PutPlateBehind(logo, rect, radius, colour) : PutPlateBehindByRows(logo, rect, radius, colour);
    return {plate, rect, radius};
}

namespace {

PixelRect Offset(const PixelRect& box, int32_t dx, int32_t dy) {
    if (box.Empty()) return {};
    return {box.X0 + dx, box.Y0 + dy, box.X1 + dx, box.Y1 + dy};
}

} // namespace

WordLayerBoxes CompositeStyledLayer(const Canvas& canvas, Shadow kind, int32_t span, const WordLook& look,
                                    Pixmap& logo, LayerRowWatcher* watcher) {
    Pixmap layer = GrabLayer(canvas, logo.Width, logo.Height);
    if (look.Gradient) ApplyGradientFill(layer, look.GradientTop, look.GradientBottom);
    if (look.OutlineRadius >= 1) ApplyOutline(layer, look.OutlineRadius, look.OutlineColour);
    WordLayerBoxes boxes;
    boxes.Word = DrawnArea(layer);
    if (watcher) {
        for (int32_t y = 0; y < layer.Height; ++y) watcher->SeeRow(y, 0, layer.Row(y), logo.Row(y), layer.Width);
    }
    ApplyShadow(layer, kind, span);
    boxes.Shadowed = DrawnArea(layer);
    CompositeLayer(layer, logo);
    return boxes;
}

WordLayerBoxes CompositeStyledWordLayer(const Canvas& canvas, Shadow kind, int32_t span, const WordLook& look,
                                        Pixmap& logo, PixelRect& faint, LayerRowWatcher* watcher) {
    if (look.IsPlain()) return CompositeWordLayer(canvas, kind, span, logo, faint, watcher);
    Pixmap layer;
    return CompositeStyledWordLayer(CanvasLayer(canvas, logo.Width, logo.Height), kind, span, look, logo, faint,
                                    watcher, layer);
}

WordLayerBoxes CompositeStyledWordLayer(const WordLayerSource& source, Shadow kind, int32_t span, const WordLook& look,
                                        Pixmap& logo, PixelRect& faint, LayerRowWatcher* watcher, Pixmap& layer) {
    if (look.IsPlain()) return CompositeWordLayer(source, kind, span, logo, faint, watcher);
    const PixelRect word = source.WordBox();
    const PixelRect outlined =
        look.OutlineRadius >= 1 ? OutlineArea(word, look.OutlineRadius, logo.Width, logo.Height) : word;
    const PixelRect area = CastsShadow(kind, span) && !word.Empty()
                               ? ShadowArea(outlined, span, logo.Width, logo.Height)
                               : outlined;

    // The layer over the area only, keyed as GrabLayer keys it; every row
    // is written whole.
    layer.Reshape(area.Width(), area.Height());
    for (int32_t y = area.Y0; y < area.Y1; ++y) source.FillRow(y, area.X0, area.Width(), layer.Row(y - area.Y0));
    const PixelRect local{word.X0 - area.X0, word.Y0 - area.Y0, word.X1 - area.X0, word.Y1 - area.Y0};
    if (look.Gradient) ApplyGradientFillInBox(layer, local, look.GradientTop, look.GradientBottom);
    if (look.OutlineRadius >= 1) ApplyOutlineInBox(layer, local, look.OutlineRadius, look.OutlineColour);
    // The area holds the whole styled layer, so its box is found there.
    WordLayerBoxes boxes;
    boxes.Word = Offset(DrawnArea(layer), area.X0, area.Y0);
    boxes.Shadowed = CompositeKeyedLayer(layer, area, kind, span, logo, faint, watcher);
    return boxes;
}

} // namespace glyphmint
