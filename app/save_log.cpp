#include "app/save_log.h"

#include "state/settings.h"
#include "text/unicode.h"

namespace glyphmint {

std::string FormatSaveLogLine(const std::string& path, const LogoState& state) {
    return path + '\t' + Utf16ToUtf8(state.Title) + '\t' + FormatSettingsCode(state.WorkingSettings);
}

} // namespace glyphmint
