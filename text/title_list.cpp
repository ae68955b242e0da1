#include "text/title_list.h"

#include "text/unicode.h"

namespace glyphmint {

namespace {

// The controls a user may have typed or pasted, by the names editors give them.
std::string_view ControlName(char32_t code) {
    switch (code) {
    case 0x00: return "null";
    case 0x09: return "tab";
    case 0x0A: return "line feed";
    case 0x0B: return "vertical tab";
    case 0x0C: return "form feed";
    case 0x0D: return "carriage return";
    case 0x1B: return "escape";
    case 0x7F: return "delete";
    case 0x85: return "next line";
    default: return "";
    }
}

} // namespace

std::string TitleControlCharacters(std::u16string_view title, std::string_view place) {
    // A long paste of controls is named by its first few and counted.
    constexpr size_t Named = 3;
    const std::u32string codes = CodePoints(title);
    std::string found;
    size_t count = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (!IsControlCharacter(codes[i])) continue;
        if (++count > Named) continue;
        if (!found.empty()) found += ", ";
        found += CodePointName(codes[i]);
        if (const std::string_view name = ControlName(codes[i]); !name.empty()) {
            found += " (" + std::string(name) + ")";
        }
        found += " at " + std::string(place) + " " + std::to_string(i + 1);
    }
    if (count > Named) found += " and " + std::to_string(count - Named) + " more";
    return found;
}

Result<std::u16string> TitleFromUtf8(std::string_view text) {
    if (!IsValidUtf8(text)) return Fail("the title is not valid UTF-8");
    std::u16string title = Utf8ToUtf16(text);
    if (const std::string controls = TitleControlCharacters(title, "character"); !controls.empty()) {
        return Fail("the title cannot hold control characters: " + controls);
    }
    return title;
}

Result<std::vector<std::u16string>> ParseTitleList(std::string_view text) {
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark) text.remove_prefix(ByteOrderMark.size());

    std::vector<std::u16string> titles;
    int32_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (!IsValidUtf8(line)) {
            return Fail("line " + std::to_string(lineNumber) + " is not valid UTF-8");
        }
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;
        std::u16string title = Utf8ToUtf16(line);
        if (const std::string controls = TitleControlCharacters(title, "column"); !controls.empty()) {
            return Fail("line " + std::to_string(lineNumber) +
                        " holds control characters that a title cannot: " + controls);
        }
        titles.push_back(std::move(title));
    }
    if (titles.empty()) return Fail("the list holds no titles (only blank or '#' lines)");
    return titles;
}

} // namespace glyphmint
