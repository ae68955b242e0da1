#include "text/title_list.h"

#include "text/unicode.h"

namespace glyphmint {

TitleListResult ParseTitleList(std::string_view text) {
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark) text.remove_prefix(ByteOrderMark.size());

    TitleListResult result;
    int32_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (!IsValidUtf8(line)) {
            return {{}, "line " + std::to_string(lineNumber) + " is not valid UTF-8", lineNumber};
        }
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;
        result.Titles.push_back(Utf8ToUtf16(line));
    }
    if (result.Titles.empty()) return {{}, "the list holds no titles (only blank or '#' lines)", 0};
    return result;
}

} // namespace glyphmint
