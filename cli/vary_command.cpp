// glyphmint-cli vary: a liked logo again with only some of its parts rolled
// afresh (the font, the colours, ...), as the desktop panel's "Random ..."
// buttons would roll them, many at a time and repeatably.
//
// Logo 1 is the original; logos 2 to N+1 are its variations, drawn from one
// generator seeded with --seed. With a titles list every title gets the same
// N+1 settings in a row. The logos go into a contact sheet with its list, or
// with --out-dir into files, like those of 'render', with the batch options.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/contact_sheet.h"
#include "cli/logo_files.h"
#include "platform/clock.h"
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

[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "glyphmint-cli vary: " << message << "\n";
    throw CLI::RuntimeError(WorkFailed);
}

void Run(const VaryOptions& options, bool batchOptionGiven) {
    const StyledCode original = ParseStyledCode(options.SettingsCode, "--settings");
    const Result<uint32_t> parsedParts = ParseVaryParts(options.Parts);
    if (!parsedParts) throw CLI::ValidationError("--vary", parsedParts.Error());
    const uint32_t parts = *parsedParts | (options.RandomStyle ? uint32_t{VaryStyle} : 0u);
    const bool toFiles = !options.OutDir.empty();
    if (!toFiles && batchOptionGiven) {
        throw CLI::ValidationError("--out-dir", "--jobs, --shard, --skip-existing and --manifest are for files: "
                                                "add --out-dir");
    }
    std::vector<int32_t> scales;
    for (int32_t scale : options.Scales.empty() ? std::vector<int32_t>{toFiles ? 4 : 1} : options.Scales) {
        if (std::find(scales.begin(), scales.end(), scale) == scales.end()) scales.push_back(scale);
    }
    if (!toFiles && (scales.size() != 1 || scales[0] > 2)) {
        throw CLI::ValidationError("--scale", "a sheet takes one --scale, 1 or 2; files (--out-dir) take 1 to 8");
    }
    const BatchOptions batch = ToBatchOptions(options.Batch);
    const uint32_t seed = options.Seed.empty() ? MillisecondClock() : ParseClockSeed(options.Seed, "--seed");
    const std::vector<std::u16string> titles = options.Titles.empty()
                                                    ? std::vector<std::u16string>{Utf8ToUtf16(options.Title)}
                                                    : ReadTitlesOption(options.Titles, "vary");

    // Logo 1 of each title is the original, logo v + 1 its variation v: the
    // v-th draw of the seed's settings generator for the varied parts and,
    // with the style varied, the v-th of its style generator (the canvas,
    // being what the logo is for, stays the code's). A font the code named
    // stays that font unless the font is varied.
    JobPlanSpec spec;
    spec.Seed = seed;
    spec.Count = options.Count;
    spec.Titles = titles;
    spec.FixedSettings = original.Settings;
    spec.NamedFont = original.FontFile;
    spec.FixedStyle = original.Look;
    spec.Vary = true;
    spec.Parts = parts;
    const JobPlan plan(std::move(spec));
    const int32_t total = BatchSize(titles.size(), options.Count + 1);

    if (!toFiles) {
        std::vector<SheetCell> cells;
        for (int32_t number = 1; number <= total; ++number) {
            PlannedJob job = plan.Job(number);
            cells.push_back({std::move(job.Title), job.Settings, std::move(job.NamedFont), job.Look});
        }
        ContactSheetOptions sheet = options.Sheet;
        sheet.Scale = scales[0];
        WriteContactSheet(cells, sheet, "vary");
        return;
    }

    for (int32_t scale : scales) {
        const Status fits = CheckFrameSize(original.Look, scale);
        if (!fits) throw CLI::ValidationError("--scale", fits.Error());
    }
    LogoAssets assets;
    assets.FontsDir = WithSlash(options.Sheet.FontsDir);
    const Result<PaletteTable> palette = LoadPaletteTable(options.Sheet.Palette);
    if (!palette) Fail(palette.Error());
    assets.Palette = *palette;
    if (const std::string missing = MissingNamedFont(assets.FontsDir, original.FontFile); !missing.empty()) {
        Fail(missing);
    }
    std::error_code ec;
    std::filesystem::create_directories(options.OutDir, ec);
    if (ec || !IsDirectory(options.OutDir)) Fail("cannot create the folder '" + options.OutDir + "': " + ec.message());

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
    const BatchResult result = RunBatch(total, makeJob, batch, LogoFileRenderer(assets, "glyphmint-cli vary", writing),
                                        ReportOnTerminal(progress, PrintFileLines));
    ClearProgress(progress);
    if (!result.Error.empty()) Fail(result.Error);
    if (result.LeftOut > 0) {
        std::cerr << "glyphmint-cli vary: --strict: logos with missing glyphs or unfitted words were not written\n";
        throw CLI::RuntimeError(WorkFailed);
    }
}

} // namespace

void AddVaryCommand(CLI::App& app) {
    auto options = std::make_shared<VaryOptions>();
    CLI::App* sub = app.add_subcommand("vary", "Variations of a logo: some parts of its settings drawn afresh.");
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
        "Exit status: 0 done, 1 a file could not be read or written, 2 bad arguments.");
    auto* title = sub->add_option("--title", options->Title, "the title, UTF-8 (default \"Text Goes Here\")");
    sub->add_option("--titles", options->Titles,
                    "a UTF-8 file of titles, one a line ('-': standard input); every variation of each")
        ->excludes(title);
    sub->add_option("--settings", options->SettingsCode, "the settings code K.S.F.P.L.C.Y.G[@Font.ttf][~style] to vary")
        ->required();
    sub->add_flag("--random-style", options->RandomStyle, "a random style for each variation: '--vary ...,style'");
    sub->add_option("--vary", options->Parts, "the parts to draw afresh: PARTS, all or all-but:PARTS")->required();
    sub->add_option("--count", options->Count, "number of variations (default 11)")->check(CLI::Range(1, 100000));
    sub->add_option("--seed", options->Seed, "clock reading N (unsigned 32-bit) for repeatable variations");
    sub->add_option("--scale", options->Scales,
                    "render scale: 1 or 2 for a sheet (default 1); 1 to 8, repeatable, with --out-dir (default 4)")
        ->check(CLI::Range(1, 8));
    sub->add_option("--out-dir", options->OutDir, "write PNG files into this folder instead of a sheet");
    AddContactSheetOptions(*sub, options->Sheet, false);
    AddBatchOptions(*sub, options->Batch);
    sub->callback([options, sub] {
        ReuseFreedMemory();
        const bool batchOptionGiven = sub->count("--jobs") + sub->count("--shard") + sub->count("--skip-existing") +
                                          sub->count("--manifest") > 0;
        Run(*options, batchOptionGiven);
    });
}

} // namespace glyphmint::cli
