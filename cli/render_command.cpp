// glyphmint-cli render: logos as PNG files, without a window.
//
// Each logo gets one settings vector (from a code, or drawn at random) and
// one title, and is rendered at every requested scale from those same
// settings, so the files of one logo differ only in size. For every file one
// line goes to stdout: path, title and settings code (with the font file
// it was drawn in), tab-separated.
//
// No file is ever replaced without --force: Output/ names move on to the
// next free counter, and an --output or --out-dir name that exists is an
// error that names it.
//
// Every file remembers its title, settings code and font file in PNG text
// chunks (render/logo_memory.h), and --from makes the logo a file remembers
// again, at any scale.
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
#include "cli/logo_files.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/png_io.h"
#include "render/job_plan.h"
#include "render/logo_memory.h"
#include "render/losses.h"
#include "render/output.h"
#include "state/settings.h"
#include "text/unicode.h"

namespace glyphmint::cli {

namespace {

struct RenderOptions {
    std::string Title = "Text Goes Here";
    bool RandomTitle = false;
    bool RandomStyle = false;
    std::string SettingsCode;
    std::string From;
    std::string Seed;
    std::vector<int32_t> Scales;
    int32_t Count = 1;
    std::string FontsDir; // both set by AddAssetOptions
    std::string Palette;
    std::string Output;
    std::string OutDir;
    std::string Titles;
    BatchArguments Batch;
    bool Force = false;
    bool Strict = false;
};

// Where the files of a run go.
enum class Destination { OutputFolder, OneFile, Directory };

constexpr int32_t DefaultScale = 4;

[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "glyphmint-cli render: " << message << "\n";
    throw CLI::RuntimeError(WorkFailed);
}

void Run(const RenderOptions& options) {
    // Arguments first, so that a bad one leaves nothing behind.
    const Destination destination = !options.Output.empty()   ? Destination::OneFile
                                    : !options.OutDir.empty() ? Destination::Directory
                                                              : Destination::OutputFolder;
    std::vector<int32_t> scales;
    for (int32_t scale : options.Scales.empty() ? std::vector<int32_t>{DefaultScale} : options.Scales) {
        if (std::find(scales.begin(), scales.end(), scale) == scales.end()) scales.push_back(scale);
    }
    if (destination == Destination::OneFile && (options.Count != 1 || scales.size() != 1 || !options.Titles.empty())) {
        throw CLI::ValidationError("--output", "writes exactly one file: use it with one --scale, --count 1 and "
                                               "no --titles, or use --out-dir");
    }
    if (options.Batch.SkipExisting && destination == Destination::OutputFolder) {
        // Output/ names start with the time of the run, so no earlier file
        // ever has the name a logo gets now.
        throw CLI::ValidationError("--skip-existing", "needs --out-dir (or --output): the Output/ folder's names "
                                                      "change with every run");
    }
    BatchOptions batch = ToBatchOptions(options.Batch);
    std::optional<SettingsVector> fixedSettings;
    std::string namedFont; // "" picks the font by the settings' index
    Style fixedStyle;
    if (!options.SettingsCode.empty()) {
        const StyledCode parsed = ParseStyledCode(options.SettingsCode, "--settings");
        if (parsed.HasStyle && options.RandomStyle) {
            throw CLI::ValidationError("--random-style", "draws the style: give --settings without a '~' suffix");
        }
        fixedSettings = parsed.Settings;
        namedFont = parsed.FontFile;
        fixedStyle = parsed.Look;
    }
    const uint32_t seed = options.Seed.empty() ? MillisecondClock() : ParseClockSeed(options.Seed, "--seed");
    std::u16string fixedTitle = Utf8ToUtf16(options.Title);
    if (!options.From.empty()) {
        const Result<RememberedLogo> recalled = ReadRememberedLogo(options.From);
        if (!recalled) Fail(recalled.Error());
        const RememberedLogo& logo = *recalled;
        fixedSettings = logo.Settings;
        fixedStyle = logo.Look;
        fixedTitle = logo.Title;
        // The recorded font is used by name: the index alone would pick by
        // the folder's listing order, which another file system or an added
        // font changes. A logo drawn in the built-in font recorded "".
        namedFont = logo.FontFile.value_or("");
    }
    // A canvas times a scale may be more than a render draws; told before
    // any file is written. Random styles draw no canvas.
    for (int32_t scale : scales) {
        const Status fits = CheckFrameSize(fixedStyle, scale);
        if (!fits) throw CLI::ValidationError("--scale", fits.Error());
    }
    const std::vector<std::u16string> listedTitles =
        options.Titles.empty() ? std::vector<std::u16string>{} : ReadTitlesOption(options.Titles, "render");

    LogoAssets assets;
    assets.FontsDir = WithSlash(options.FontsDir);
    const Result<PaletteTable> palette = LoadPaletteTable(options.Palette);
    if (!palette) Fail(palette.Error());
    assets.Palette = *palette;
    if (const std::string missing = MissingNamedFont(assets.FontsDir, namedFont); !missing.empty()) Fail(missing);

    // Told before any work, though only the write itself decides: another
    // process may take the name meanwhile.
    if (destination == Destination::OneFile && !options.Force && !batch.SkipExisting && FileExists(options.Output)) {
        Fail(options.Output + " exists; it was left as it is (choose another name, or add --force to replace it)");
    }
    std::string stamp;
    if (destination == Destination::OutputFolder) {
        if (!IsDirectory("Output")) {
            Fail("there is no Output/ folder in the current folder; create it, or choose --out-dir or --output");
        }
        stamp = MakeStartupStamp();
    } else if (destination == Destination::Directory) {
        std::error_code ec;
        std::filesystem::create_directories(options.OutDir, ec);
        if (ec || !IsDirectory(options.OutDir)) Fail("cannot create the folder '" + options.OutDir + "': " + ec.message());
    }

    // Logo n has the n-th settings drawn from the seed, so logo 1 has the
    // settings `glyphmint-cli settings --seed N` prints and the whole batch
    // comes back with the same seed. Titles follow `glyphmint-cli title
    // --seed N --count K`, or come from the list, each for --count logos in
    // a row. Styles come from a generator of their own, so a seed's settings
    // and titles stay what they are with or without --random-style.
    JobPlanSpec spec;
    spec.Seed = seed;
    spec.Count = options.Count;
    spec.Titles = listedTitles;
    spec.GeneratedTitles = options.RandomTitle;
    spec.FixedTitle = fixedTitle;
    spec.FixedSettings = fixedSettings;
    spec.NamedFont = namedFont;
    spec.FixedStyle = fixedStyle;
    spec.RandomStyle = options.RandomStyle;
    const JobPlan plan(std::move(spec));
    const int32_t total = BatchSize(listedTitles.size(), options.Count);
    const auto makeJob = [&](int32_t number) {
        BatchJob job = ToBatchJob(plan.Job(number), scales);
        for (int32_t scale : scales) {
            job.Paths.push_back(destination == Destination::OutputFolder
                                    ? LogoFileName("Output/", stamp, number - 1, scale)
                                : destination == Destination::OneFile
                                    ? options.Output
                                    : WithSlash(options.OutDir) + IndexedName(number, total, job.Title, job.Code, scale));
        }
        return job;
    };

    LogoWriting writing;
    writing.Force = options.Force;
    writing.Strict = options.Strict;
    writing.ResumeUnfinished = batch.SkipExisting;
    if (destination == Destination::OutputFolder) {
        writing.Stamp = stamp;
        writing.OutputDir = "Output/";
    }
    const bool progress = isatty(STDERR_FILENO) && total * static_cast<int32_t>(scales.size()) > 1;
    const BatchResult result = RunBatch(total, makeJob, batch, LogoFileRenderer(assets, "glyphmint-cli render", writing),
                                        ReportOnTerminal(progress, PrintFileLines));
    ClearProgress(progress);
    if (!result.Error.empty()) Fail(result.Error);
    if (result.LeftOut > 0) {
        std::cerr << "glyphmint-cli render: --strict: logos with missing glyphs or unfitted words were not written\n";
        throw CLI::RuntimeError(WorkFailed);
    }
}

} // namespace

void AddRenderCommand(CLI::App& app) {
    auto options = std::make_shared<RenderOptions>();
    CLI::App* sub = app.add_subcommand("render", "Render logos into PNG files.");
    sub->footer(
        "Each logo is rendered at every --scale from the same settings. Without --output or --out-dir the files go\n"
        "into the Output/ folder of the current folder (which must exist), named like the desktop program's:\n"
        "'<start-up stamp>_<counter>_<scale>.png' with the counter 000, 001, ..., moved on past names already\n"
        "taken. With --out-dir they are named '<index>_<title slug>_<settings code>_<scale>x.png'. An --output or\n"
        "--out-dir file that exists is an error (nothing is replaced) unless --force is given.\n"
        "For every file one line goes to standard output: path<TAB>title<TAB>settings code@font file.\n"
        "A settings code may end in '@' and the name of a file of the fonts folder; that file is then used\n"
        "whatever its place in the folder. Codes printed here carry the font they were drawn in.\n"
        "A code may end in a style: CODE[@Font.ttf]~outline=W:C,fill=gradient:A:B,plate=C:R (any of them; W 1\n"
        "to 4, palette columns 0 to 7, corner radius 0 to 64), and canvas=WxH (64 to 4096 each) draws on a W x H\n"
        "frame times the scale instead of 256 x 128 (frames of at most 8192 pixels a side and 8192 x 4096 in\n"
        "all). --random-style draws outline, fill and plate for each logo from a\n"
        "generator of its own, so the settings of a seed stay what they were.\n"
        "With --seed N, logo 1 uses the settings of 'glyphmint-cli settings --seed N' and the random titles are\n"
        "those of 'glyphmint-cli title --seed N --count K'; without it both come from the clock.\n"
        "Every file remembers its title, settings code and font file in PNG text chunks ('glyphmint-cli info'\n"
        "shows them), and '--from FILE' renders the logo FILE remembers again, at any --scale.\n"
        "--titles FILE takes the titles from a list, --count logos each. Batches run on --jobs threads with the\n"
        "same files, list and --manifest for any number; --shard I/N renders the logos whose number is I\n"
        "modulo N, and --skip-existing resumes a batch by leaving the logos whose files are complete.\n"
        "Characters of the title that the font has no glyph for and words that could not be fitted inside the\n"
        "margin are reported on standard error for each logo and scale; with --strict that logo is not written.\n"
        "Exit status: 0 done, 1 a file could not be read or written (or exists), the named font is missing,\n"
        "or --strict left a logo out, 2 bad arguments.");
    auto* title = sub->add_option("--title", options->Title, "the title, UTF-8 (default \"Text Goes Here\")");
    auto* randomTitle = sub->add_flag("--random-title", options->RandomTitle, "a generated title for each logo");
    title->excludes(randomTitle);
    auto* titles = sub->add_option("--titles", options->Titles,
                                   "a UTF-8 file of titles, one a line ('-': standard input); --count logos each");
    titles->excludes(title)->excludes(randomTitle);
    auto* code = sub->add_option("--settings", options->SettingsCode,
                                 "settings code K.S.F.P.L.C.Y.G[@Font.ttf][~style] for every logo");
    auto* randomStyle = sub->add_flag("--random-style", options->RandomStyle, "a random style for each logo");
    auto* seed = sub->add_option("--seed", options->Seed, "clock reading N (unsigned 32-bit) for random settings");
    code->excludes(seed);
    auto* from = sub->add_option("--from", options->From,
                                 "the title and settings a logo PNG written by this command remembers");
    from->excludes(title)->excludes(randomTitle)->excludes(code)->excludes(seed)->excludes(titles)->excludes(randomStyle);
    from->check([](const std::string& path) { return path.empty() ? std::string("needs a file name") : std::string(); });
    sub->add_option("--scale", options->Scales, "render scale 1 to 8 (256 x 128 pixels times the scale); "
                                                "repeatable; default 4")
        ->check(CLI::Range(1, 8));
    sub->add_option("--count", options->Count,
                    "number of logos (of each title with --titles), each with fresh random settings (default 1)")
        ->check(CLI::Range(1, 100000));
    AddAssetOptions(*sub, options->FontsDir, options->Palette);
    auto* output = sub->add_option("--output", options->Output, "write the one logo to exactly this file");
    auto* outDir = sub->add_option("--out-dir", options->OutDir, "write the files into this folder (created if needed)");
    output->excludes(outDir);
    AddBatchOptions(*sub, options->Batch);
    sub->add_flag("--force", options->Force, "replace an existing --output or --out-dir file");
    sub->add_flag("--strict", options->Strict,
                  "write no file of a logo whose title has characters the font lacks or words that do not fit "
                  "the margin, and exit with status 1 at the end");
    sub->callback([options] {
        ReuseFreedMemory();
        Run(*options);
    });
}

} // namespace glyphmint::cli
