// Word masks: see word_mask.h.
#include "dataset/word_mask.h"

#include <algorithm>

#include "render/effects/keying.h"

namespace glyphmint::dataset {

MaskedImage RenderWithWordMask(const LogoRequest& request, const LogoAssets& assets, RenderScratch& scratch) {
    const int32_t scale = std::clamp(request.Scale, 1, 8);
    MaskedImage masked;
    masked.Mask.Width = 256 * scale;
    masked.Mask.Height = 128 * scale;
    masked.Mask.Values.assign(static_cast<size_t>(masked.Mask.Width) * static_cast<size_t>(masked.Mask.Height), 0);
    // The words come in layer order, front first, but the observer is not
    // told which word it sees: collect the layers' pixels per layer and name
    // them once the render has said which word had which layer.
    std::vector<std::vector<uint32_t>> layerPixels; // offsets of each layer's own pixels
    RenderObserver observer;
    observer.WordDone = [&](Canvas& canvas, const FontLadder&) {
        const Pixmap layer = GrabLayer(canvas, masked.Mask.Width, masked.Mask.Height);
        std::vector<uint32_t>& pixels = layerPixels.emplace_back();
        for (size_t i = 0; i < layer.Pixels.size(); ++i) {
            if (layer.Pixels[i] != 0) pixels.push_back(static_cast<uint32_t>(i));
        }
    };
    masked.Image = RenderLogoImage(request, assets, scratch, &observer);
    std::vector<uint8_t> wordOfLayer(layerPixels.size(), 0);
    for (const WordGeometry& word : masked.Image.Words) {
        if (word.Layer >= 0 && static_cast<size_t>(word.Layer) < wordOfLayer.size()) {
            wordOfLayer[static_cast<size_t>(word.Layer)] = static_cast<uint8_t>(word.Position + 1);
        }
    }
    for (size_t layer = 0; layer < layerPixels.size(); ++layer) {
        for (uint32_t offset : layerPixels[layer]) {
            uint8_t& value = masked.Mask.Values[offset];
            if (value == 0) value = wordOfLayer[layer];
        }
    }
    return masked;
}

} // namespace glyphmint::dataset
