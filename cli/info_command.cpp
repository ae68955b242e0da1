// glyphmint-cli info: what logo PNGs remember. For each file one line goes to
// stdout: path, title, settings code and font file, tab-separated; a file
// that remembers nothing (one saved by the desktop program, say) or cannot be
// read is named on standard error, and the exit status is then 1.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "render/logo_memory.h"
#include "text/unicode.h"

namespace glyphmint::cli {

namespace {

std::string FontColumn(const std::optional<std::string>& fontFile) {
    if (!fontFile) return "(font not recorded)";
    if (fontFile->empty() || *fontFile == BuiltInFontName) return "(built-in font)";
    // A name from a file is shown, never obeyed: keep it on its line.
    return PrintableTitle(Utf8ToUtf16(*fontFile));
}

void DefineInfoCommand(CLI::App* sub) {
    auto files = std::make_shared<std::vector<std::string>>();
    sub->footer(
        "For each file one line goes to standard output: path<TAB>title<TAB>settings code<TAB>font file.\n"
        "Logos written by 'glyphmint-cli render' remember these; make one again with\n"
        "'glyphmint-cli render --from FILE --scale N'.\n"
        "Exit status: 0 every file remembered its logo, 1 a file could not be read or remembers nothing,\n"
        "2 bad arguments.");
    sub->add_option("files", *files, "logo PNG files")->required();
    OnRun(*sub, [files] {
        size_t unread = 0;
        for (const std::string& path : *files) {
            const Result<RememberedLogo> recalled = ReadRememberedLogo(path);
            if (!recalled) {
                Tell(recalled.Error());
                ++unread;
                continue;
            }
            const RememberedLogo& logo = *recalled;
            std::cout << path << "\t" << PrintableTitle(logo.Title) << "\t" << logo.SettingsCode << "\t"
                      << FontColumn(logo.FontFile) << "\n"
                      << std::flush;
        }
        if (unread > 0) {
            FailWork(std::to_string(unread) + " of " + std::to_string(files->size()) +
                     " files could not be read or remember no logo");
        }
    });
}

} // namespace

const CommandDefinition InfoCommand{"info", "Show the title and settings code that logo PNGs remember.",
                                    DefineInfoCommand};

} // namespace glyphmint::cli
