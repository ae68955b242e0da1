// Logo files of a batch: their names in an --out-dir folder, the worker
// that renders and writes them, and their report lines.
#pragma once

#include <cstdint>
#include <string>

#include "cli/batch.h"
#include "render/renderer.h"

namespace glyphmint::cli {

// "<number>_<title slug>_<settings code>_<scale>x.png", the number
// zero-padded to the width of `count` (at least three digits). The slug
// tells logos of one seed and different titles apart; `code` is the code
// without its font name.
std::string IndexedName(int32_t number, int32_t count, const std::u16string& title, const std::string& code,
                        int32_t scale);

// How the files of a job are written. None replaces an existing file unless
// `Force`: an Output/ name (`Stamp` set) that is taken moves on to the next
// free counter, the other scales of the logo following it; any other taken
// path is an error naming it. `ResumeUnfinished` (--skip-existing) lets a
// job that is rendered again replace its own files of a run that was cut
// short: a file that is not a whole PNG, or one that remembers this very
// title and code. With `Strict` a logo that lost characters or words is
// rendered at every scale but none of its files is written.
struct LogoWriting {
    bool Force = false;
    bool Strict = false;
    bool ResumeUnfinished = false;
    std::string Stamp;     // "": the paths are the job's own
    std::string OutputDir; // with Stamp: the folder of the Output/ names
};

// Workers that render each job at its scales with `assets` and write its
// files with the title, code and font in PNG text chunks. The losses are
// the characters drawn without a glyph and the words that did not keep the
// margin; the notices (no font in the folder, a font that is not usable)
// name `command`.
// Each scale's losses are also put in one line for standard error, a
// warning or, with Strict, an error. Each of the `workers` keeps its fonts
// from logo to logo, within its share of BatchFontBytes for a batch of
// `jobs` logos.
JobRendererFactory LogoFileRenderer(const LogoAssets& assets, const std::string& command,
                                    const LogoWriting& writing = {}, int64_t jobs = 1, int64_t workers = 1);

// The report of a written job: one line a file, path<TAB>title<TAB>code,
// the code naming the font the logo was drawn in. Nothing for a logo
// --strict left out. Fails never: "".
std::string PrintFileLines(const BatchJob& job, const JobOutcome& outcome);

} // namespace glyphmint::cli
