// The labels of one rendered image: the render's word geometry as the
// dataset's label line holds it (dataset/labels.h).
//
// Boxes become [x, y, w, h]; an empty box (a word or character that put no
// pixel into the frame) becomes null, and such a character is not drawn;
// layers count from 1; colours lose their alpha, which is always opaque for a
// drawn word. Visibility and its fractions come from the render's owner map,
// and the transcript from the visible characters (dataset/transcript.h).
#pragma once

#include <cstdint>
#include <string>

#include "dataset/labels.h"
#include "render/renderer.h"
#include "state/settings.h"
#include "state/style.h"

namespace glyphmint::dataset {

// The label's settings code is the one that draws the image again
// (DrawnCode): the font and the style the render used.
ImageLabel MakeImageLabel(int32_t number, const std::u16string& title, const SettingsVector& settings, int32_t scale,
                          const LogoImage& image);

} // namespace glyphmint::dataset
