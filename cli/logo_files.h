// Logo files of a batch: their names in an --out-dir folder, the worker
// that renders and writes them, and their report lines.
#pragma once

#include <cstdint>
#include <string>

#include "cli/batch.h"
#include "render/renderer.h"

namespace glyphmint::cli {

// "<number>_<settings code>_<scale>x.png", the number zero-padded to the
// width of `count` (at least three digits).
std::string IndexedName(int32_t number, int32_t count, const std::string& code, int32_t scale);

// Workers that render each job at its scales with `assets` and write its
// files with the title, code and font in PNG text chunks. The losses are
// the characters drawn without a glyph and the words that did not keep the
// margin; the notices (no font in the folder, a font that is not usable)
// name `command`.
JobRendererFactory LogoFileRenderer(const LogoAssets& assets, const std::string& command);

// The report of a written job: one line a file, path<TAB>title<TAB>code.
void PrintFileLines(const BatchJob& job, const JobOutcome& outcome);

} // namespace glyphmint::cli
