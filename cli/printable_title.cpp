#include "cli/commands.h"
#include "cli/report.h"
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
                         const LogoLosses& losses, const std::string& fontFile, const std::string& noun) {
    return std::string(strict ? "error" : "warning") + ": " + noun + " " + std::to_string(number) + " \"" +
           PrintableTitle(title) + "\"" + (scale > 0 ? " at scale " + std::to_string(scale) : std::string()) + ": " +
           DescribeLosses(losses, fontFile);
}

void RefuseBlankTitle(const std::u16string& title) {
    for (const char16_t ch : title) {
        if (ch > u' ') return;
    }
    FailWork(std::string("--strict: the title is ") + (title.empty() ? "empty" : "only spaces") +
             ", so the logo would show nothing; nothing was rendered");
}

void FailStrict(int32_t count, const std::string& noun) {
    FailWork("--strict: " + std::to_string(count) + " " + noun + (count == 1 ? " was" : "s were") +
             " left out (missing glyphs, unfitted or invisible words, or a blank logo)");
}

} // namespace glyphmint::cli
