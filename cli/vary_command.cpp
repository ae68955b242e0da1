// glyphmint-cli vary: a liked logo again with only some of its parts rolled
// afresh (the font, the colours, ...), as the desktop panel's "Random ..."
// buttons would roll them, many at a time and repeatably.
//
// Logo 1 is the original; logos 2 to N+1 are its variations, variation v
// drawn as logo v of a random batch of --seed would be. With a titles list every title gets the same
// N+1 settings in a row. The logos go into a contact sheet with its list, or
// with --out-dir into files, like those of 'render', with the batch options.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/contact_sheet.h"
#include "cli/logo_files.h"
#include "platform/files.h"
#include "render/assets.h"
#include "render/job_plan.h"
#include "state/variation.h"
#include "text/unicode.h"

namespace glyphmint::cli {

namespace {

struct VaryOptions {
    std::string Title = "Text Goes Here";
    std::string Titles;
    std::string SettingsCode;
    std::string Parts;
    bool RandomStyle = false;
    int32_t Count = 11;
    std::string Seed;
    std::vector<int32_t> Scales;
    std::string OutDir;
    ContactSheetOptions Sheet;
    BatchArguments Batch;
};

void Run(const VaryOptions& options, const CLI::App& sub) {
    const StyledCode original = ParseStyledCode(options.SettingsCode, "--settings");
    const Result<uint32_t> parsedParts = ParseVaryParts(options.Parts);
    if (!parsedParts) FailUsage("--vary: " + parsedParts.Error());
    const uint32_t parts = *parsedParts | (options.RandomStyle ? uint32_t{VaryStyle} : 0u);
    const bool toFiles = !options.OutDir.empty();
    // The logos go either into a sheet or into files; an option of the
    // other would be dropped without a word.
    for (const char* name : toFiles ? std::vector<const char*>{"--output", "--list", "--columns", "--export-scale"}
                                    : std::vector<const char*>{"--shard", "--skip-existing", "--manifest"}) {
        if (Given(sub, name) > 0) {
            FailUsage(toFiles ? std::string(name) + " is for the contact sheet, which --out-dir replaces by files"
                              : std::string(name) + " is for files: add --out-dir");
        }
    }
    std::vector<int32_t> scales;
    for (int32_t scale : options.Scales.empty() ? std::vector<int32_t>{toFiles ? 4 : 1} : options.Scales) {
        if (std::find(scales.begin(), scales.end(), scale) == scales.end()) scales.push_back(scale);
    }
    if (!toFiles && (scales.size() != 1 || scales[0] > 2)) {
        FailUsage("--scale: a sheet takes one --scale, 1 or 2; files (--out-dir) take 1 to 8");
    }
    const BatchOptions batch = ToBatchOptions(options.Batch);
    const uint32_t seed = SeedOrClock(options.Seed);
    const std::vector<std::u16string> titles = options.Titles.empty()
                                                    ? std::vector<std::u16string>{Utf8ToUtf16(options.Title)}
                                                    : ReadTitlesOption(options.Titles);
    if (options.Sheet.Strict && options.Titles.empty()) RefuseBlankTitle(titles.front());

    // Logo 1 of each title is the original, logo v + 1 its variation v: draw
    // v of the seed's settings for the varied parts and, with the style
    // varied, draw v of its styles (the canvas,
    // being what the logo is for, stays the code's). A font the code named
    // stays that font unless the font is varied.
    const JobPlan plan(VariationPlanChoices(
        seed, options.Count, titles, original, parts, options.Sheet.Faces,
        (parts & VaryStyle) != 0 ? LoadCommandPalette(options.Sheet.Palette) : PaletteTable{}));
    const int32_t total = BatchSize(titles.size(), options.Count + 1);

    if (!toFiles) {
        std::vector<SheetCell> cells;
        for (int32_t number = 1; number <= total; ++number) {
            PlannedJob job = plan.Job(number);
            cells.push_back({std::move(job.Title), job.Settings, std::move(job.NamedFont), job.Look, job.Faces});
        }
        ContactSheetOptions sheet = options.Sheet;
        sheet.Scale = scales[0];
        sheet.Jobs = options.Batch.Jobs; // the sheet's cells render as a batch too
        WriteContactSheet(cells, sheet);
        return;
    }

    for (int32_t scale : scales) {
        const Status fits = CheckFrameSize(original.Look, scale);
        if (!fits) FailUsage("--scale: " + fits.Error());
    }
    const LogoAssets assets =
        LoadCommandAssets(options.Sheet.FontsDir, options.Sheet.Palette, options.Sheet.FallbackDir);
    if (const std::string missing =
            MissingNamedFont(assets.FontsDir, assets.FallbackDir, original.FontFile, original.FallbackFaces);
        !missing.empty()) {
        FailWork(missing);
    }
    MakeFolder(options.OutDir);

    const auto makeJob = [&](int32_t number) {
        BatchJob job = ToBatchJob(plan.Job(number), scales);
        for (int32_t scale : scales) {
            job.Paths.push_back(WithSlash(options.OutDir) + IndexedName(number, total, job.Title, job.Code, scale));
        }
        return job;
    };
    const bool progress = isatty(STDERR_FILENO) && total * static_cast<int32_t>(scales.size()) > 1;
    LogoWriting writing;
    writing.Force = options.Sheet.Force;
    writing.Strict = options.Sheet.Strict;
    writing.ResumeUnfinished = batch.SkipExisting;
    const BatchResult result = RunBatch(total, makeJob, batch, LogoFileRenderer(assets, "glyphmint-cli vary", writing, total,
                                                                         std::min<int64_t>(batch.Jobs, total)),
                                        ReportOnTerminal(progress, PrintFileLines));
    ClearProgress(progress);
    if (!result.Error.empty()) FailWork(result.Error);
    if (result.LeftOut > 0) FailStrict(result.LeftOut, "logo");
}

void DefineVaryCommand(CLI::App* sub) {
    auto options = std::make_shared<VaryOptions>();
    sub->footer(
        "PARTS is a comma list of font, palette, colours, layout, layers, shadow and gaps, or 'all', or\n"
        "'all-but:PARTS'. Every variation keeps the settings code's other fields as they are and draws the\n"
        "named ones as a random logo's would be drawn; the same --seed gives the same variations.\n"
        "Logo 1 is the original, logos 2 to N+1 the variations (with --titles: the same N+1 for every title).\n"
        "They go into a contact sheet and its list (number<TAB>title<TAB>settings code@font<TAB>font file), or\n"
        "with --out-dir into PNG files named and reported like those of 'render'. A font the code names is\n"
        "kept in every variation unless the font is varied. The part 'style' (or --random-style) gives each\n"
        "variation a random style (outline, fill, plate) from a generator of its own; it is not in 'all', and\n"
        "without it every variation keeps the code's '~' style.\n"
        "The sheet's options (--output, --list, --columns, --export-scale) and the files' (--shard,\n"
        "--skip-existing, --manifest) are errors with the other destination, never dropped; --jobs is for both.\n"
        "Exit status: 0 done, 1 a file could not be read or written, 2 bad arguments.");
    auto* title = AddTitleOption(*sub, options->Title, "\"Text Goes Here\"");
    AddTitlesOption(*sub, options->Titles)->excludes(title);
    sub->add_option("--settings", options->SettingsCode, "the settings code K.S.F.P.L.C.Y.G[@Font.ttf][~style] to vary")
        ->required();
    AddRandomStyleOption(*sub, options->RandomStyle);
    sub->add_option("--vary", options->Parts, "the parts to draw afresh: PARTS, all or all-but:PARTS")->required();
    AddCountOption(*sub, options->Count, 100000, "variations", "11");
    AddSeedOption(*sub, options->Seed, BatchSeedMeaning("variation"));
    AddScaleOption(*sub, options->Scales, 8, "1 for a sheet, which takes one scale of 1 or 2; 4 with --out-dir");
    AddOutDirOption(*sub, options->OutDir);
    AddContactSheetOptions(*sub, options->Sheet, false);
    AddBatchOptions(*sub, options->Batch);
    OnRun(*sub, [options, sub] {
        ReuseFreedMemory();
        Run(*options, *sub);
    });
}

} // namespace

const CommandDefinition VaryCommand{"vary", "Variations of a logo: some parts of its settings drawn afresh.",
                                    DefineVaryCommand};

} // namespace glyphmint::cli
