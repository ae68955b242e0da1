// Word masks: which word each pixel of a dataset image belongs to.
//
// The mask has the image's size and one 8-bit value a pixel: k (from 1) where
// word k of the title (in title order, as in the labels) drew one of its own
// pixels, 0 elsewhere. Shadows belong to no word. Where words overlap, the
// pixel is the front word's: the one composited first, as the image shows.
// A title has at most 127 words, so every k fits.
#pragma once

#include "platform/png_io.h"
#include "render/renderer.h"

namespace glyphmint::dataset {

struct MaskedImage {
    LogoImage Image;
    GreyImage Mask;
};

// Renders `request` and records each word's pixels as it is drawn.
MaskedImage RenderWithWordMask(const LogoRequest& request, const LogoAssets& assets, RenderScratch& scratch);

} // namespace glyphmint::dataset
