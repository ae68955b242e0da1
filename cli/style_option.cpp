#include "cli/commands.h"
#include "render/assets.h"

namespace glyphmint::cli {

StyledCode ParseStyledCode(const std::string& text, const std::string& option) {
    const StyleSplit split = SplitStyleSuffix(text);
    const Result<SettingsCode> settings = ParseSettingsCode(split.Code);
    if (!settings) FailUsage(option + ": " + settings.Error());
    const Result<Style> style = ParseStyle(split.StyleText);
    if (!style) FailUsage(option + ": " + style.Error());
    return {settings->Settings, settings->FontFile, settings->FallbackFaces, *style, split.HasSuffix};
}

std::string MissingNamedFont(const std::string& fontsDir, const std::string& fallbackDir, const std::string& fontFile,
                             const std::vector<std::string>& fallbacks) {
    if (!fontFile.empty() && fontFile != BuiltInFontName && !HasFontFile(fontsDir, fontFile)) {
        return "the settings name the font '" + fontFile + "', which the fonts folder '" + fontsDir +
               "' does not hold; copy it there, or choose the folder with --fonts";
    }
    for (const std::string& face : fallbacks) {
        if (HasFontFile(fontsDir, face) || HasFontFile(fallbackDir, face)) continue;
        return "the settings name the fallback face '" + face + "', which neither the fonts folder '" + fontsDir +
               "' nor the fallback folder '" + fallbackDir +
               "' holds; copy it into one of them, or choose them with --fonts and --fallback-fonts";
    }
    return "";
}

FaceChoices ChooseFaces(const FaceArguments& arguments, bool codeGiven, std::vector<std::string> named) {
    FaceChoices faces;
    // A code draws what it drew before: its named faces, no search unless
    // asked for. Drawn settings have no logo to keep and may use any face.
    if (!arguments.NoFallback) faces.FallbackFaces = std::move(named);
    faces.FallbackSearch = !arguments.NoFallback && (arguments.Fallback || !codeGiven);
    faces.CoveringFonts = arguments.CoveringFonts;
    return faces;
}

void UseFaces(LogoRequest& request, const std::string& namedFont, const FaceChoices& faces) {
    request.FontFile = namedFont;
    request.FallbackFaces = faces.FallbackFaces;
    request.FallbackSearch = faces.FallbackSearch;
    request.CoveringFonts = faces.CoveringFonts;
}

} // namespace glyphmint::cli
