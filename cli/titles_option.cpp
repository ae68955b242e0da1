#include <iostream>
#include <iterator>

#include "cli/commands.h"
#include "platform/files.h"
#include "text/title_list.h"

namespace glyphmint::cli {

std::vector<std::u16string> ReadTitlesOption(const std::string& path, const std::string& command) {
    std::string text;
    std::string error;
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (std::cin.bad()) error = "cannot read the titles from standard input";
    } else {
        std::vector<uint8_t> bytes;
        if (ReadFileBytes(path, bytes, error)) text.assign(bytes.begin(), bytes.end());
    }
    const std::string name = path == "-" ? "standard input" : path;
    TitleListResult list;
    if (error.empty()) {
        list = ParseTitleList(text);
        if (!list.Error.empty()) error = name + ": " + list.Error;
    }
    if (!error.empty()) {
        std::cerr << "glyphmint-cli " << command << ": " << error << "; nothing was written\n";
        throw CLI::RuntimeError(WorkFailed);
    }
    return list.Titles;
}

} // namespace glyphmint::cli
