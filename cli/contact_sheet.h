// The contact sheet a command writes: logos given as title and settings,
// rendered at one scale into one PNG, and their list beside it and on
// standard output, one line a cell: number, title, settings code (ending in
// the font's name) and font file.
//
// Each logo is rendered at the scale it is to be exported at and shrunk
// into its cell, because the fit of the words to the frame's margin depends
// on the scale: a cell rendered at its own small scale would show another
// composition than the export.
//
// The logos are rendered as one batch (render/batch_runner.h), on
// options.Jobs threads, each cell a job; the sheet is drawn and the list
// made in cell order as the jobs come back, so both are the same for any
// number of threads.
//
// Neither the sheet nor the list replaces an existing file unless --force
// is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/options.h"
#include "render/job_plan.h"
#include "state/settings.h"
#include "state/style.h"

namespace glyphmint::cli {

struct SheetCell {
    std::u16string Title;
    SettingsVector Settings;
    std::string NamedFont = {}; // a font a code named ("" picks by the settings' index)
    Style Look = {};            // the looks beyond the settings
    FaceChoices Faces = {};     // the code's fallback faces and how far characters are looked for
};

struct ContactSheetOptions {
    int32_t Scale = 1;       // of the cells
    int32_t ExportScale = 4; // at which each logo is rendered
    int32_t Columns = 0;     // 0: chosen by the scale
    std::string FontsDir; // the three set by AddAssetOptions
    std::string Palette;
    std::string FallbackDir;
    FaceArguments Faces;
    std::string Output = "sheet.png";
    std::string List; // "": beside the sheet
    bool Force = false;
    bool Strict = false; // leave out logos that lost characters or words, and fail at the end
    int32_t Jobs = 0;    // render threads; 0: every core
};

// Registers --export-scale, --columns, --fonts, --palette,
// --fallback-fonts, --output, --list, --force, --strict and the face options, and --scale unless the command has a
// --scale of its own; not --jobs, which a command registers with its other
// batch options or alone (AddJobsOption).
void AddContactSheetOptions(CLI::App& sub, ContactSheetOptions& options, bool withScale = true);

// Checks the options (a --list naming the sheet, a sheet too large to open
// again, a file that exists or whose folder does not) before anything is
// rendered, as usage errors or failures (cli/report.h). A sheet whose list
// cannot be written is removed again. With the --output "-" the sheet goes to
// standard output and its list to standard error (and to --list if given).
void WriteContactSheet(const std::vector<SheetCell>& cells, const ContactSheetOptions& options);

} // namespace glyphmint::cli
