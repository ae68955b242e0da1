#include "cli/render_setup.h"

#include "cli/commands.h"

namespace glyphmint::cli {

CliRenderer::CliRenderer(const std::string& fontsDir, const std::string& palettePath,
                         const std::string& fallbackDir) {
    assets_ = LoadCommandAssets(fontsDir, palettePath, fallbackDir);
}

LogoImage CliRenderer::Render(const std::u16string& title, const SettingsVector& settings, int32_t scale,
                              const std::string& fontFile, const Style& look, const FaceChoices& faces) {
    LogoRequest request;
    request.Title = title;
    request.Settings = settings;
    UseFaces(request, fontFile, faces);
    request.Look = look;
    request.Scale = scale;
    LogoImage image = RenderLogoImage(request, assets_, scratch_);
    // A batch would otherwise repeat these for every logo and scale.
    for (const FontNotice& notice : image.Notices) {
        if (notice.Kind == FontNoticeKind::NoFontInFolder && !noFontTold_) {
            noFontTold_ = true;
            Warn(DescribeFontNotice(notice));
        }
        if (notice.Kind == FontNoticeKind::FontUnusable && unusableTold_ != notice.FontFile) {
            unusableTold_ = notice.FontFile;
            Warn(DescribeFontNotice(notice));
        }
    }
    return image;
}

} // namespace glyphmint::cli
