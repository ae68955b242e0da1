/*
 * Makes folder paths ready to prefix file names.
 */
#include "cli/commands.h"

namespace glyphmint::cli {

std::string WithSlash(std::string dir) {
    // Adding only "/" would name the root folder.
    if (dir.empty()) return "./";
    if (dir.back() != '/') dir += '/';
    return dir;
}

} // namespace glyphmint::cli
