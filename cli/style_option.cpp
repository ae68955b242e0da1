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

} // namespace glyphmint::cli
