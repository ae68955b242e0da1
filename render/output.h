// Output files: the names of saved logos and the PNG writing.
//
// A saved logo is "<outputDir><stamp>_<counter>_<scale>.png": the counter as
// its last three digits (so counter 1007 reuses the name of counter 7), the
// scale as the clamped render scale. The file is an 8-bit RGBA PNG at zlib
// level 5 written through the platform's atomic writer, so a failed save
// leaves no partial file. The output folder is never created: without it
// nothing is written and nothing is reported.
#pragma once

#include <cstdint>
#include <string>

#include "render/renderer.h"

namespace glyphmint {

std::string LogoFileName(const std::string& outputDir, const std::string& stamp, int32_t counter, int32_t scale);

// Writes state.LogoPixmap under LogoFileName(state.OutputDir,
// state.StartupStamp, state.RenderCounter, scale). Returns whether the file
// was written; LastSavedPath is its path then and "" otherwise.
bool SaveLogo(LogoState& state, int32_t scale);

// The start-up stamp from a date formatted "%d %b %Y" and a time formatted
// "%H:%M:%S": joined without a gap, every ':' and '-' made a space, e.g.
// "05 Mar 202414 07 09".
std::string StartupStampFrom(const std::string& date, const std::string& time);
// The same from the local date and time now.
std::string MakeStartupStamp();

} // namespace glyphmint
