#include "cli/commands.h"
#include "render/asset_paths.h"

namespace glyphmint::cli {

StyledCode ParseStyledCode(const std::string& text, const std::string& option) {
    Result<LogoCode> code = ParseLogoCode(text);
    if (!code) FailUsage(option + ": " + code.Error());
    return std::move(*code);
}

std::string MissingNamedFont(const std::string& fontsDir, const std::string& fallbackDir, const std::string& fontFile,
                             const std::vector<std::string>& fallbacks) {
    const Status found = CheckNamedFaces(fontsDir, fallbackDir, fontFile, fallbacks,
                                         {"choose the folder with --fonts", "choose them with --fonts and --fallback-fonts"});
    return found ? std::string() : found.Error();
}

} // namespace glyphmint::cli
