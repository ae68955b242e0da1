#include <charconv>

#include "cli/commands.h"

namespace glyphmint::cli {

uint32_t ParseClockSeed(const std::string& text, const std::string& option) {
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        throw CLI::ValidationError(option, "'" + text + "' is not an unsigned 32-bit integer (0 to 4294967295)");
    }
    return value;
}

} // namespace glyphmint::cli
