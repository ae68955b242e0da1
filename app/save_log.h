// The lines the desktop program prints for every saved logo and for every
// preview it shows.
//
// One line per file: its path, the title in UTF-8 and the settings code of
// the WorkingSettings the render used, ending in "@" and the font file it
// was drawn in, separated by tabs, so that a logo made in the window can be
// made again from the command line with
// `glyphmint-cli render --settings CODE --title TITLE`, on any machine that
// has that font file. A preview, saved or not (a random variation that was
// only looked at, say), gives the same line with "preview" in place of the
// path; previews are renders at scale 2.
//
// When the render lost something (characters the font has no glyph for,
// words not fitted inside the margin), a fourth column says what
// (DescribeLosses).
#pragma once

#include <string>

#include "app/desktop_render.h"
#include "render/renderer.h"

namespace glyphmint {

// Reads the title and WorkingSettings as they stand, which during a saving
// render are the ones that render used. No line break at the end.
std::string FormatSaveLogLine(const std::string& path, const LogoState& state);
// "preview", the title and the code of the render that just ended.
std::string FormatPreviewLogLine(const LogoState& state);

} // namespace glyphmint
