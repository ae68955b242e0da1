#include "cli/commands.h"
#include "render/assets.h"

namespace glyphmint::cli {

StyledCode ParseStyledCode(const std::string& text, const std::string& option) {
    const StyleSplit split = SplitStyleSuffix(text);
    const Result<SettingsCode> settings = ParseSettingsCode(split.Code);
    if (!settings) FailUsage(option + ": " + settings.Error());
    const Result<Style> style = ParseStyle(split.StyleText);
    if (!style) FailUsage(option + ": " + style.Error());
    return {settings->Settings, settings->FontFile, *style, split.HasSuffix};
}

std::string MissingNamedFont(const std::string& fontsDir, const std::string& fontFile) {
    if (fontFile.empty() || fontFile == BuiltInFontName || HasFontFile(fontsDir, fontFile)) return "";
    return "the settings name the font '" + fontFile + "', which the fonts folder '" + fontsDir +
           "' does not hold; copy it there, or choose the folder with --fonts";
}

} // namespace glyphmint::cli
