// glyphmint-cli sheet: many random logos in one contact sheet, to look at
// side by side and pick from, and their list as text.
//
// Logo i gets the settings and title that 'glyphmint-cli render --seed N
// --count K --random-title' gives its logo i, so a sheet and a render batch
// with the same seed hold the same logos. Line i of the list (and of
// standard output) is cell i: number, title, settings code (ending in the
// font's name) and font file, tab-separated; the title and code are all
// that is needed to render that cell again.
#include <CLI/CLI.hpp>
#include <memory>
#include <utility>
#include <vector>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/contact_sheet.h"
#include "render/job_plan.h"
#include "state/settings.h"
#include "text/unicode.h"

namespace glyphmint::cli {

namespace {

struct SheetOptions {
    int32_t Count = 48;
    std::string Title;
    bool FixedTitle = false;
    bool RandomStyle = false;
    std::string Titles;
    std::string Seed;
    ContactSheetOptions Sheet;
};

void Run(const SheetOptions& options) {
    const uint32_t seed = SeedOrClock(options.Seed);
    const std::vector<std::u16string> listedTitles =
        options.Titles.empty() ? std::vector<std::u16string>{} : ReadTitlesOption(options.Titles);
    const int32_t total = BatchSize(listedTitles.size(), options.Count);
    if (options.Sheet.Strict && options.FixedTitle && listedTitles.empty()) RefuseBlankTitle(Utf8ToUtf16(options.Title));

    // The plan of a render batch of the same seed and titles, so a sheet
    // holds the logos that batch renders.
    const JobPlan plan(RandomLogoPlanChoices(
        seed, options.Count, listedTitles, !options.FixedTitle, Utf8ToUtf16(options.Title), Style{},
        options.RandomStyle, options.Sheet.Faces,
        options.RandomStyle ? LoadCommandPalette(options.Sheet.Palette) : PaletteTable{}));
    std::vector<SheetCell> cells;
    for (int32_t number = 1; number <= total; ++number) {
        PlannedJob job = plan.Job(number);
        cells.push_back({std::move(job.Title), job.Settings, std::move(job.NamedFont), job.Look, job.Faces});
    }
    WriteContactSheet(cells, options.Sheet);
}

void DefineSheetCommand(CLI::App* sub) {
    auto options = std::make_shared<SheetOptions>();
    sub->footer(
        "Each logo gets fresh random settings and, without --title, a random title. The sheet shows every logo\n"
        "over a checkerboard (its transparent parts show through) above its number, title and settings code.\n"
        "The list goes to the --list file and to standard output, one line per logo:\n"
        "number<TAB>title<TAB>settings code@font file<TAB>font file. Each logo is rendered at --export-scale\n"
        "and shrunk into its cell, so the cell shows the composition of that scale (the words are fitted to a\n"
        "margin of fixed pixels, so other scales lay them out differently). Render a logo you like again with\n"
        "'glyphmint-cli render --title TITLE --settings CODE --scale 4' (the --export-scale).\n"
        "An existing sheet or list file is an error (nothing is replaced) unless --force is given; a list that\n"
        "cannot be written fails the command before the sheet is written, or removes it. '--output -' writes\n"
        "the sheet to standard output and the list to standard error (and to --list only if given).\n"
        "Characters that a logo's font has no glyph for and words not fitted inside the margin are reported on\n"
        "standard error; with --strict such a logo's cell stays empty, its list line is left out and the exit\n"
        "status is 1.\n"
        "The logos are rendered on --jobs threads; the sheet and its list are the same for any number.\n"
        "With --seed N the sheet holds the logos of 'glyphmint-cli render --random-title --seed N --count K'\n"
        "(with --random-style on both, their styles too).\n"
        "Exit status: 0 done, 1 a file could not be read or written, 2 bad arguments.");
    CLI::Option* count = AddCountOption(*sub, options->Count, 1000, "logos", "48; of each title with --titles: 1");
    CLI::Option* title = AddTitleOption(*sub, options->Title, "a random title each");
    AddTitlesOption(*sub, options->Titles)->excludes(title);
    AddSeedOption(*sub, options->Seed, BatchSeedMeaning("logo"));
    AddRandomStyleOption(*sub, options->RandomStyle);
    AddContactSheetOptions(*sub, options->Sheet);
    AddJobsOption(*sub, options->Sheet.Jobs);
    OnRun(*sub, [options, title, count] {
        ReuseFreedMemory();
        options->FixedTitle = title->count() > 0;
        if (!options->Titles.empty() && count->count() == 0) options->Count = 1;
        Run(*options);
    });
}

} // namespace

const CommandDefinition SheetCommand{"sheet", "Render many random logos into one contact sheet PNG.",
                                     DefineSheetCommand};

} // namespace glyphmint::cli
