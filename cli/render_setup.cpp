#include "cli/render_setup.h"

#include "cli/commands.h"

namespace glyphmint::cli {

CliRenderer::CliRenderer(const std::string& fontsDir, const std::string& palettePath) {
    assets_.FontsDir = WithSlash(fontsDir);
    std::string error;
    if (!LoadPaletteTable(palettePath, assets_.Palette, error)) FailWork(error);
}

LogoImage CliRenderer::Render(const std::u16string& title, const SettingsVector& settings, int32_t scale,
                              const std::string& fontFile, const Style& look) {
    LogoRequest request;
    request.Title = title;
    request.Settings = settings;
    request.FontFile = fontFile;
    request.Look = look;
    request.Scale = scale;
    LogoImage image = RenderLogoImage(request, assets_, scratch_);
    // A batch would otherwise repeat these for every logo and scale.
    if (image.NoFontFound && !noFontTold_) {
        noFontTold_ = true;
        Warn("no .ttf file in '" + assets_.FontsDir + "'; words are drawn in the built-in font");
    }
    if (image.FontUnusable && unusableTold_ != image.FontFile) {
        unusableTold_ = image.FontFile;
        Warn("'" + assets_.FontsDir + image.FontFile + "' is not a usable font; words are drawn in the built-in font");
    }
    return image;
}

} // namespace glyphmint::cli
