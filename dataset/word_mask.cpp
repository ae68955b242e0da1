// Word masks: see word_mask.h.
#include "dataset/word_mask.h"

#include <utility>

namespace glyphmint::dataset {

MaskedImage RenderWithWordMask(LogoRequest request, const LogoAssets& assets, RenderScratch& scratch) {
    request.WantOwners = true;
    MaskedImage masked;
    masked.Image = RenderLogoImage(request, assets, scratch);
    if (!masked.Image.Drawn()) return masked;
    masked.Mask.Width = masked.Image.Pixels.Width;
    masked.Mask.Height = masked.Image.Pixels.Height;
    masked.Mask.Values = std::move(masked.Image.Owners);
    masked.Characters = std::move(masked.Image.OwnerCharacters);
    return masked;
}

} // namespace glyphmint::dataset
