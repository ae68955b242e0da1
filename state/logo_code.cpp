#include "state/logo_code.h"

namespace glyphmint {

Result<LogoCode> ParseLogoCode(std::string_view text) {
    const StyleSplit split = SplitStyleSuffix(text);
    Result<SettingsCode> settings = ParseSettingsCode(split.Code);
    if (!settings) return Fail(settings.Error());
    Result<Style> style = ParseStyle(split.StyleText);
    if (!style) return Fail(style.Error());
    return LogoCode{settings->Settings, std::move(settings->FontFile), std::move(settings->FallbackFaces), *style,
                    split.HasSuffix};
}

std::string FormatLogoCode(const LogoCode& code) {
    return AppendStyleSuffix(FormatSettingsCode(code.Settings, code.FontFile, code.FallbackFaces), code.Look);
}

} // namespace glyphmint
