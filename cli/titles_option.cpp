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
        const Result<std::vector<uint8_t>> bytes = ReadFileBytes(path);
        if (bytes) text.assign(bytes->begin(), bytes->end());
        else error = bytes.Error();
    }
    const std::string name = path == "-" ? "standard input" : path;
    Result<std::vector<std::u16string>> list = glyphmint::Fail(error);
    if (error.empty()) {
        list = ParseTitleList(text);
        if (!list) error = name + ": " + list.Error();
    }
    if (!error.empty()) {
        std::cerr << "glyphmint-cli " << command << ": " << error << "; nothing was written\n";
        throw CLI::RuntimeError(WorkFailed);
    }
    return std::move(list).Value();
}

} // namespace glyphmint::cli
