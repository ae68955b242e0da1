#include "cli/commands.h"

namespace glyphmint::cli {

StyledCode ParseStyledCode(const std::string& text, const std::string& option) {
    const StyleSplit split = SplitStyleSuffix(text);
    SettingsCodeResult settings = ParseSettingsCode(split.Code);
    if (!settings.Settings) throw CLI::ValidationError(option, settings.Error);
    StyleResult style = ParseStyle(split.StyleText);
    if (!style.Parsed) throw CLI::ValidationError(option, style.Error);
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

} // namespace glyphmint::cli
