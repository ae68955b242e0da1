// Word masks: which word each pixel of a dataset image shows.
//
// The mask has the image's size and one 8-bit value a pixel: k (from 1) where
// the image shows word k of the title (in title order, as in the labels), 0
// elsewhere. It is the render's owner map (render/visibility.h has the
// rules): shadows belong to no word, and a front word's shadow hides the
// words beneath it; where words overlap, the pixel is the front word's, as
// the image shows; a word pixel of its plate's colour shows no word. A title
// has at most 127 words, so every k fits.
#pragma once

#include "platform/png_io.h"
#include "render/renderer.h"

namespace glyphmint::dataset {

struct MaskedImage {
    LogoImage Image;
    GreyImage Mask;
    // Beside the mask, which character of the word there drew each pixel:
    // its index + 1 in the word's characters, 0 where the mask holds 0.
    std::vector<uint32_t> Characters;
};

// Renders `request` with its owner map, which becomes the mask (empty for a
// render that drew nothing).
MaskedImage RenderWithWordMask(LogoRequest request, const LogoAssets& assets, RenderScratch& scratch);

} // namespace glyphmint::dataset
