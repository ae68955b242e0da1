#include "app/save_log.h"

#include "render/losses.h"
#include "state/settings.h"
#include "text/unicode.h"

namespace glyphmint {

std::string FormatSaveLogLine(const std::string& path, const LogoState& state) {
    std::string line =
        path + '\t' + Utf16ToUtf8(state.Title) + '\t' + FormatSettingsCode(state.WorkingSettings, state.LastFontFile);
    const std::string losses = DescribeLosses(state.LastLosses, state.LastFontFile);
    if (!losses.empty()) line += '\t' + losses;
    return line;
}

std::string FormatPreviewLogLine(const LogoState& state) { return FormatSaveLogLine("preview", state); }

} // namespace glyphmint
