// The line the desktop program prints for every saved logo.
//
// One line per file: its path, the title in UTF-8 and the settings code of
// the WorkingSettings the render used, separated by tabs, so that a logo made
// in the window can be made again from the command line with
// `glyphmint-cli render --settings CODE --title TITLE`.
#pragma once

#include <string>

#include "app/desktop_render.h"
#include "render/renderer.h"

namespace glyphmint {

// Reads the title and WorkingSettings as they stand, which during a saving
// render are the ones that render used. No line break at the end.
std::string FormatSaveLogLine(const std::string& path, const LogoState& state);

} // namespace glyphmint
