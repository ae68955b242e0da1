#include "cli/commands.h"

namespace glyphmint::cli {

StyledCode ParseStyledCode(const std::string& text, const std::string& option) {
    const StyleSplit split = SplitStyleSuffix(text);
    const Result<SettingsCode> settings = ParseSettingsCode(split.Code);
    if (!settings) throw CLI::ValidationError(option, settings.Error());
    const Result<Style> style = ParseStyle(split.StyleText);
    if (!style) throw CLI::ValidationError(option, style.Error());
    return {settings->Settings, settings->FontFile, *style, split.HasSuffix};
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
