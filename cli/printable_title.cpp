#include "cli/commands.h"
#include "text/unicode.h"

namespace glyphmint::cli {

std::string PrintableTitle(const std::u16string& title) {
    std::string text = Utf16ToUtf8(title);
    for (char& ch : text) {
        if (static_cast<unsigned char>(ch) < 32) ch = ' ';
    }
    return text;
}

std::string LogoLossLine(bool strict, int32_t number, const std::u16string& title, int32_t scale,
                         const LogoLosses& losses, const std::string& fontFile) {
    return std::string(strict ? "error" : "warning") + ": logo " + std::to_string(number) + " \"" +
           PrintableTitle(title) + "\"" + (scale > 0 ? " at scale " + std::to_string(scale) : std::string()) + ": " +
           DescribeLosses(losses, fontFile);
}

} // namespace glyphmint::cli
