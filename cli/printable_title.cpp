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

} // namespace glyphmint::cli
