#include "cli/commands.h"
#include "render/assets.h"

namespace glyphmint::cli {

StyledCode ParseStyledCode(const std::string& text, const std::string& option) {
    const StyleSplit split = SplitStyleSuffix(text);
    SettingsCodeResult settings = ParseSettingsCode(split.Code);
    if (!settings.Settings) FailUsage(option + ": " + settings.Error);
    StyleResult style = ParseStyle(split.StyleText);
    if (!style.Parsed) FailUsage(option + ": " + style.Error);
    return {*settings.Settings, settings.FontFile, *style.Parsed, split.HasSuffix};
}

RandomGenerator StyleRandomFor(uint32_t seed) {
    // An odd constant (2^32 / golden ratio) moves the style generator's seed
    // away from the settings': seeded alike, the two would draw the same
    // sequence of states.
    RandomGenerator styleRandom;
    styleRandom.SeedRandomFromClock(seed + 0x9E3779B9u);
    return styleRandom;
}

std::string MissingNamedFont(const std::string& fontsDir, const std::string& fontFile) {
    if (fontFile.empty() || HasFontFile(fontsDir, fontFile)) return "";
    return "the settings name the font '" + fontFile + "', which the fonts folder '" + fontsDir +
           "' does not hold; copy it there, or choose the folder with --fonts";
}

} // namespace glyphmint::cli
