// The desktop program's command line: it takes no arguments besides --help
// and --version, which answer without opening a window (so that a manual page
// can be made from them on a machine without a display).
#pragma once

#include <optional>
#include <ostream>

namespace glyphmint {

// The exit status when the arguments end the program before it opens its
// window (help, version, or an argument it does not know); nullopt when it
// should start as usual.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace glyphmint
