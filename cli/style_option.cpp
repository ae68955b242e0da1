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

} // namespace glyphmint::cli
