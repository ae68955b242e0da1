// One logo rendered outside a batch (render's '--output -'): the palette and
// fonts folder loaded once, one scratch, and the notices a render's result
// carries told on standard error.
#pragma once

#include <cstdint>
#include <string>

#include "render/job_plan.h"
#include "render/renderer.h"
#include "state/settings.h"
#include "state/style.h"

namespace glyphmint::cli {

class CliRenderer {
public:
    // Fails the command (FailWork) when the palette sheet cannot be loaded.
    CliRenderer(const std::string& fontsDir, const std::string& palettePath, const std::string& fallbackDir);

    const std::string& FontsDir() const { return assets_.FontsDir; }
    // The fonts folder's catalogue that every render of this renderer uses.

    // One logo at `scale` (1..8), exactly these settings. A fonts folder
    // without fonts is told once per run; a font that loads at no size once
    // per file.
    // `fontFile` is a font a settings code named ("" picks by FontIndex),
    // `look` the style the code carried, `faces` its fallback faces and how
    // far characters are looked for.
    LogoImage Render(const std::u16string& title, const SettingsVector& settings, int32_t scale,
                     const std::string& fontFile = "", const Style& look = Style{},
                     const FaceChoices& faces = FaceChoices{});

private:
    LogoAssets assets_;
    RenderScratch scratch_;
    bool noFontTold_ = false;
    std::string unusableTold_;
};

} // namespace glyphmint::cli
