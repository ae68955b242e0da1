// Fuzzes the settings code parser: it must never crash, and whatever it
// accepts must format back to a code that parses to the same settings and
// font name.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "state/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view code(reinterpret_cast<const char*>(data), size);
    const glyphmint::Result<glyphmint::SettingsCode> parsed = glyphmint::ParseSettingsCode(code);
    if (!parsed) {
        if (parsed.Error().empty()) std::abort(); // a rejection always says why
        return 0;
    }
    const std::string formatted = glyphmint::FormatSettingsCode(parsed->Settings, parsed->FontFile);
    const glyphmint::Result<glyphmint::SettingsCode> again = glyphmint::ParseSettingsCode(formatted);
    if (!again || !(again->Settings == parsed->Settings) || again->FontFile != parsed->FontFile) std::abort();
    return 0;
}
