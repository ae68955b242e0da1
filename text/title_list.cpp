#include "text/title_list.h"

#include "text/unicode.h"

namespace glyphmint {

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
        titles.push_back(Utf8ToUtf16(line));
    }
    if (titles.empty()) return Fail("the list holds no titles (only blank or '#' lines)");
    return titles;
}

} // namespace glyphmint
