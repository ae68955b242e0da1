#include "app/command_line.h"

#include <string>

namespace glyphmint {

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    if (argc <= 1) return std::nullopt;
    const std::string argument = argv[1];
    if (argc == 2 && argument == "--version") {
        out << "glyphmint " << GLYPHMINT_VERSION << "\n";
        return 0;
    }
    if (argc == 2 && argument == "--help") {
        out << "Usage: glyphmint [--help | --version]\n"
               "Glyphmint: random title logos, made and saved from a window.\n"
               "\n"
               "The program works in the current folder: it draws the words in the\n"
               "TrueType fonts of fonts/, takes the colours from the palette sheet\n"
               "colours.png, uses Istok-Bold.ttf (if present) for its panel, and saves\n"
               "into Output/, which it never creates. The installed command prepares a\n"
               "folder of its own for this under ${XDG_DATA_HOME:-~/.local/share}/glyphmint,\n"
               "whose Output/ leads to Glyphmint/ in the pictures folder.\n"
               "\n"
               "Every saved file is printed on standard output with its title and\n"
               "settings code; glyphmint-cli renders it again at any size.\n"
               "\n"
               "Options:\n"
               "  --help     print this help and exit\n"
               "  --version  print the version and exit\n";
        return 0;
    }
    err << "glyphmint: unknown argument '" << argument << "'; try 'glyphmint --help'\n";
    return 2;
}

} // namespace glyphmint
