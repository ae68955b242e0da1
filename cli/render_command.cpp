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
#include <CLI/CLI.hpp>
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
#include "cli/render_setup.h"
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
    std::string FontsDir; // the three set by AddAssetOptions
    std::string Palette;
    std::string FallbackDir;
    FaceArguments Faces;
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

// The one logo of `--output -`, as a PNG on standard output and its line on
// standard error, where it does not mix with the picture.
void RenderToStandardOutput(const PlannedJob& job, int32_t scale, const RenderOptions& options) {
    const std::u16string& title = job.Title;
    const SettingsVector& settings = job.Settings;
    const bool strict = options.Strict;
    CliRenderer renderer(options.FontsDir, options.Palette, options.FallbackDir);
    const LogoImage image = renderer.Render(title, settings, scale, job.NamedFont, job.Look, job.Faces);
    const LogoLosses losses = LossesOf(image, job.Faces.FallbackSearch);
    if (losses.Any()) {
        Tell(LogoLossLine(strict, 1, title, scale, losses, image.FontFile));
        if (strict) FailStrict(1, "logo");
    }
    const Result<std::vector<uint8_t>> bytes = EncodeLogoFile(image.Pixels, TagFor(title, settings, image));
    if (!bytes) FailWork("standard output: " + bytes.Error());
    WriteStandardOutput(bytes->data(), bytes->size());
    std::cerr << "-\t" << PrintableTitle(title) << "\t"
              << DrawnCode(settings, image) << "\n";
}

void Run(const RenderOptions& options, const CLI::App& sub) {
    // Arguments first, so that a bad one leaves nothing behind.
    const Destination destination = !options.Output.empty()   ? Destination::OneFile
                                    : !options.OutDir.empty() ? Destination::Directory
                                                              : Destination::OutputFolder;
    std::vector<int32_t> scales;
    for (int32_t scale : options.Scales.empty() ? std::vector<int32_t>{DefaultScale} : options.Scales) {
        if (std::find(scales.begin(), scales.end(), scale) == scales.end()) scales.push_back(scale);
    }
    if (destination == Destination::OneFile && (options.Count != 1 || scales.size() != 1 || !options.Titles.empty())) {
        FailUsage("--output writes exactly one file: use it with one --scale, --count 1 and no --titles, or use "
                  "--out-dir");
    }
    if (options.Batch.SkipExisting && destination == Destination::OutputFolder) {
        // Output/ names start with the time of the run, so no earlier file
        // ever has the name a logo gets now.
        FailUsage("--skip-existing needs --out-dir (or --output): the Output/ folder's names change with every run");
    }
    if (options.Force && destination == Destination::OutputFolder) {
        FailUsage("--force replaces --output and --out-dir files; the Output/ folder never replaces one (its names "
                  "move on to the next free counter)");
    }
    const bool toStandardOutput = options.Output == "-";
    if (toStandardOutput) {
        for (const char* name : {"--force", "--skip-existing", "--manifest", "--shard", "--jobs"}) {
            if (Given(sub, name) > 0) FailUsage(std::string(name) + " is for files; '--output -' writes no file");
        }
    }
    // One code (or one remembered logo) and one title draw the same logo every
    // time: more than one of it would be copies.
    if ((!options.SettingsCode.empty() || !options.From.empty()) && options.Count > 1 && !options.RandomTitle &&
        options.Titles.empty() && !options.RandomStyle) {
        FailUsage("--count " + std::to_string(options.Count) + " with " +
                  (options.From.empty() ? "--settings" : "--from") +
                  " and one title would make identical logos; add --random-title, --titles or --random-style, or "
                  "use 'glyphmint-cli vary' for variations of a code");
    }
    BatchOptions batch = ToBatchOptions(options.Batch);
    std::optional<SettingsVector> fixedSettings;
    std::string namedFont; // "" picks the font by the settings' index
    std::vector<std::string> namedFallbacks;
    Style fixedStyle;
    if (!options.SettingsCode.empty()) {
        const StyledCode parsed = ParseStyledCode(options.SettingsCode, "--settings");
        if (parsed.HasStyle && options.RandomStyle) {
            FailUsage("--random-style draws the style: give --settings without a '~' suffix");
        }
        fixedSettings = parsed.Settings;
        namedFont = parsed.FontFile;
        namedFallbacks = parsed.FallbackFaces;
        fixedStyle = parsed.Look;
    }
    const uint32_t seed = SeedOrClock(options.Seed);
    std::u16string fixedTitle = Utf8ToUtf16(options.Title);
    if (!options.From.empty()) {
        const Result<RememberedLogo> recalled = ReadRememberedLogo(options.From);
        if (!recalled) FailWork(recalled.Error());
        const RememberedLogo& logo = *recalled;
        fixedSettings = logo.Settings;
        fixedStyle = logo.Look;
        fixedTitle = logo.Title;
        // The recorded font is used by name: the index alone would pick by
        // the folder's listing order, which another file system or an added
        // font changes. A logo drawn in the built-in font in place of the
        // font picked recorded BuiltInFontName, which asks for it again;
        // files of earlier versions recorded "", which picks by the index.
        namedFont = logo.FontFile.value_or("");
        namedFallbacks = logo.FallbackFaces;
    }
    // A canvas times a scale may be more than a render draws; told before
    // any file is written. Random styles draw no canvas.
    for (int32_t scale : scales) {
        const Status fits = CheckFrameSize(fixedStyle, scale);
        if (!fits) FailUsage("--scale: " + fits.Error());
    }
    const std::vector<std::u16string> listedTitles =
        options.Titles.empty() ? std::vector<std::u16string>{} : ReadTitlesOption(options.Titles);
    if (options.Strict && !options.RandomTitle && listedTitles.empty()) RefuseBlankTitle(fixedTitle);
    // Logo n has the settings and title of draw n of the seed, so logo 1 has
    // the settings `glyphmint-cli settings --seed N` prints and the whole
    // batch comes back with the same seed. Listed titles are each for
    // --count logos in a row. Styles come from a stream of their own, so a
    // seed's settings and titles stay what they are with or without
    // --random-style.
    JobPlanChoices choices;
    choices.Seed = seed;
    choices.Count = options.Count;
    choices.Titles = listedTitles;
    choices.GeneratedTitles = options.RandomTitle;
    choices.FixedTitle = fixedTitle;
    choices.FixedSettings = fixedSettings;
    choices.NamedFont = namedFont;
    choices.Faces = ChooseFaces(options.Faces, fixedSettings.has_value(), namedFallbacks);
    choices.FixedStyle = fixedStyle;
    choices.RandomStyle = options.RandomStyle;
    if (options.RandomStyle) choices.Palette = LoadCommandPalette(options.Palette);
    const std::vector<std::string> fallbacks = choices.Faces.FallbackFaces;
    const JobPlan plan(std::move(choices));
    const auto refuseMissingFaces = [&] {
        const std::string missing =
            MissingNamedFont(WithSlash(options.FontsDir), WithSlash(options.FallbackDir), namedFont, fallbacks);
        if (!missing.empty()) FailWork(missing);
    };
    if (toStandardOutput) {
        refuseMissingFaces();
        RenderToStandardOutput(plan.Job(1), scales[0], options);
        return;
    }

    const LogoAssets assets = LoadCommandAssets(options.FontsDir, options.Palette, options.FallbackDir);
    refuseMissingFaces();

    // Told before any work, though only the write itself decides: another
    // process may take the name meanwhile.
    if (destination == Destination::OneFile && !options.Force && !batch.SkipExisting && FileExists(options.Output)) {
        FailWork(options.Output + " exists; it was left as it is (choose another name, or add --force to replace it)");
    }
    std::string stamp;
    if (destination == Destination::OutputFolder) {
        if (!IsDirectory("Output")) {
            FailWork("there is no Output/ folder in the current folder; create it, or choose --out-dir or --output");
        }
        stamp = MakeStartupStamp();
    } else if (destination == Destination::Directory) {
        MakeFolder(options.OutDir);
    }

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
    const BatchResult result = RunBatch(total, makeJob, batch, LogoFileRenderer(assets, "glyphmint-cli render", writing, total,
                                                                         std::min<int64_t>(batch.Jobs, total)),
                                        ReportOnTerminal(progress, PrintFileLines));
    ClearProgress(progress);
    if (!result.Error.empty()) FailWork(result.Error);
    if (result.LeftOut > 0) FailStrict(result.LeftOut, "logo");
}

void DefineRenderCommand(CLI::App* sub) {
    auto options = std::make_shared<RenderOptions>();
    sub->footer(
        "Each logo is rendered at every --scale from the same settings. Without --output or --out-dir the files go\n"
        "into the Output/ folder of the current folder (which must exist), named like the desktop program's:\n"
        "'<start-up stamp>_<counter>_<scale>.png' with the counter 000, 001, ..., moved on past names already\n"
        "taken. With --out-dir they are named '<index>_<title slug>_<settings code>_<scale>x.png'. An --output or\n"
        "--out-dir file that exists is an error (nothing is replaced) unless --force is given. '--output -' writes\n"
        "the one logo's PNG to standard output and its line to standard error.\n"
        "--settings or --from with --count N > 1 needs --random-title, --titles or --random-style, since every\n"
        "logo would be the same; 'glyphmint-cli vary' makes variations of a code.\n"
        "For every file one line goes to standard output: path<TAB>title<TAB>settings code@font file.\n"
        "A settings code may end in '@' and the name of a file of the fonts folder; that file is then used\n"
        "whatever its place in the folder. Codes printed here carry the font they were drawn in.\n"
        "After the font, '+' and the names of fallback faces (of the fonts or the --fallback-fonts folder) draw\n"
        "the characters the font lacks, e.g. CODE@Main.ttf+NotoSans-Bold.ttf. Drawn settings look for such\n"
        "characters in every face (--no-fallback: never); a given code or --from only with --fallback.\n"
        "A code may end in a style: CODE[@Font.ttf]~outline=W:C,fill=gradient:A:B,plate=C:R (any of them; W 1\n"
        "to 4, palette columns 0 to 7, corner radius 0 to 64), and canvas=WxH (64 to 4096 each) draws on a W x H\n"
        "frame times the scale instead of 256 x 128 (frames of at most 8192 pixels a side and 8192 x 4096 in\n"
        "all). --random-style draws outline, fill and plate for each logo from a\n"
        "generator of its own, so the settings of a seed stay what they were.\n"
        "With --seed N, logo 1 uses the settings of 'glyphmint-cli settings --seed N' and the title of\n"
        "'glyphmint-cli title --seed N'; later logos draw from readings mixed from N and their number, so\n"
        "batches of different seeds share logos only by chance. Without --seed the clock gives N.\n"
        "Every file remembers its title, settings code and font file in PNG text chunks ('glyphmint-cli info'\n"
        "shows them), and '--from FILE' renders the logo FILE remembers again, at any --scale.\n"
        "--titles FILE takes the titles from a list, --count logos each. Batches run on --jobs threads with the\n"
        "same files, list and --manifest for any number; --shard I/N renders the logos whose number is I\n"
        "modulo N, and --skip-existing resumes a batch by leaving the logos whose files are complete.\n"
        "Characters of the title that the font has no glyph for and words that could not be fitted inside the\n"
        "margin are reported on standard error for each logo and scale; with --strict that logo is not written.\n"
        "Exit status: 0 done, 1 a file could not be read or written (or exists), the named font is missing,\n"
        "or --strict left a logo out, 2 bad arguments (then 'Run 'glyphmint-cli render --help' for usage.').");
    auto* title = AddTitleOption(*sub, options->Title, "\"Text Goes Here\"");
    auto* randomTitle = sub->add_flag("--random-title", options->RandomTitle, "a generated title for each logo");
    title->excludes(randomTitle);
    auto* titles = AddTitlesOption(*sub, options->Titles);
    titles->excludes(title)->excludes(randomTitle);
    auto* code = sub->add_option("--settings", options->SettingsCode,
                                 "settings code K.S.F.P.L.C.Y.G[@Font.ttf][~style] for every logo");
    auto* randomStyle = AddRandomStyleOption(*sub, options->RandomStyle);
    auto* seed = AddSeedOption(*sub, options->Seed, BatchSeedMeaning("logo"));
    code->excludes(seed);
    auto* from = sub->add_option("--from", options->From,
                                 "the title and settings a logo PNG written by this command remembers");
    from->excludes(title)->excludes(randomTitle)->excludes(code)->excludes(seed)->excludes(titles)->excludes(randomStyle);
    from->check([](const std::string& path) { return path.empty() ? std::string("needs a file name") : std::string(); });
    AddScaleOption(*sub, options->Scales, 8, std::to_string(DefaultScale));
    AddCountOption(*sub, options->Count, 100000, "logos (of each title with --titles), each with fresh random settings",
                   "1");
    AddAssetOptions(*sub, options->FontsDir, options->Palette, options->FallbackDir);
    AddFaceOptions(*sub, options->Faces);
    auto* output = AddOutputOption(*sub, options->Output, "the one logo");
    auto* outDir = AddOutDirOption(*sub, options->OutDir);
    output->excludes(outDir);
    AddBatchOptions(*sub, options->Batch);
    AddForceOption(*sub, options->Force);
    AddStrictOption(*sub, options->Strict);
    OnRun(*sub, [options, sub] {
        ReuseFreedMemory();
        Run(*options, *sub);
    });
}

} // namespace

const CommandDefinition RenderCommand{"render", "Render logos into PNG files.", DefineRenderCommand};

} // namespace glyphmint::cli
