#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <system_error>

#include "cli/batch.h"
#include "cli/report.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "render/asset_paths.h"
#include "text/title_list.h"
#include "text/unicode.h"

namespace glyphmint::cli {

namespace {

// The steps BeforeRun registered, by command. Commands are registered once
// per process, so the table only grows while main() sets them up.
std::map<const CLI::App*, std::vector<std::function<void()>>>& Steps() {
    static std::map<const CLI::App*, std::vector<std::function<void()>>> steps;
    return steps;
}

// A check that runs as the value is parsed, so that a bad value is told in
// the reporter's words before anything else happens.
CLI::Validator Checked(std::function<void(const std::string&)> check) {
    return CLI::Validator(
        [check = std::move(check)](std::string& value) {
            check(value);
            return std::string();
        },
        "");
}

// The assets a command uses when none are named: the current folder's, or
// those installed beside bin/, or the source folder's for a binary in the
// build tree.
AssetPaths CommandAssetPaths() {
    return DefaultAssetPaths(
        InstalledAssetsDir({ProgramDir(), "../share/glyphmint", GLYPHMINT_BUILD_DIR, GLYPHMINT_SOURCE_DIR}));
}

bool Repeatable(const CLI::Option& option) { return option.get_items_expected_max() > 1; }

// A value as a message quotes it: as it stands, "nothing" for "".
std::string Shown(const std::string& value) { return value.empty() ? std::string("nothing") : value; }

// The one check of every whole-number option.
void CheckWholeNumber(const std::string& name, const std::string& text, int32_t min, int32_t max) {
    int32_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || parsed < min || parsed > max) {
        FailUsage(name + " expects a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                  ", got " + Shown(text));
    }
}

} // namespace

void AddCommand(CLI::App& app, const CommandDefinition& command) {
    CLI::App* sub = app.add_subcommand(command.Name, command.Description);
    // CLI11 calls this when it meets the command's name, before it reads the
    // command's own arguments, so they meet the options defined here.
    sub->preparse_callback([sub, define = command.Define, defined = false](size_t) mutable {
        if (defined) return;
        defined = true;
        define(sub);
    });
}

void BeforeRun(CLI::App& sub, std::function<void()> step) { Steps()[&sub].push_back(std::move(step)); }

void OnRun(CLI::App& sub, std::function<void()> run) {
    // A second value would silently win over the first; the check below
    // makes it an error instead, in words rather than in counts.
    for (CLI::Option* option : sub.get_options()) {
        if (!Repeatable(*option) && option->get_items_expected_max() == 1) {
            option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        }
    }
    sub.callback([&sub, run = std::move(run)] {
        SetCommandName(sub.get_name());
        for (const CLI::Option* option : sub.get_options()) {
            if (!Repeatable(*option) && option->count() > 1) {
                FailUsage(option->get_name() + (option->count() == 2 ? " was given twice" : " was given " +
                                                std::to_string(option->count()) + " times"));
            }
        }
        for (const std::function<void()>& step : Steps()[&sub]) step();
        run();
    });
}

size_t Given(const CLI::App& sub, const std::string& name) { return sub.get_option(name)->count(); }

void CannotGoTogether(CLI::App& sub, const std::vector<std::string>& names) {
    BeforeRun(sub, [&sub, names] {
        std::vector<std::string> given;
        for (const std::string& name : names) {
            if (Given(sub, name) > 0) given.push_back(name);
        }
        if (given.size() > 1) FailUsage(given[0] + " and " + given[1] + " cannot go together");
    });
}

CLI::Option* AddWholeNumberOption(CLI::App& sub, const std::string& name, int32_t& value, int32_t min, int32_t max,
                                  const std::string& help) {
    return sub.add_option(name, value, help)->check(
        Checked([name, min, max](const std::string& text) { CheckWholeNumber(name, text, min, max); }));
}

uint32_t ParseClockSeed(const std::string& text, const std::string& option) {
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        FailUsage(option + " expects a clock reading, an unsigned 32-bit integer (0 to 4294967295), got " +
                  Shown(text));
    }
    return value;
}

CLI::Option* AddSeedOption(CLI::App& sub, std::string& seed, const std::string& meaning, bool required) {
    CLI::Option* option =
        sub.add_option("--seed", seed, meaning + (required ? "" : "; default: the clock now"))
            ->check(Checked([](const std::string& text) { ParseClockSeed(text, "--seed"); }));
    if (required) option->required();
    return option;
}

std::string BatchSeedMeaning(const std::string& noun) {
    return "batch seed N (unsigned 32-bit), the same " + noun + "s every run: " + noun +
           " 1 draws from clock reading N (as 'glyphmint-cli settings --seed N' and 'title --seed N' show), every "
           "later " + noun + " from readings mixed from N and its number";
}

uint32_t SeedOrClock(const std::string& seed) { return seed.empty() ? MillisecondClock() : ParseClockSeed(seed, "--seed"); }

CLI::Option* AddTitleOption(CLI::App& sub, std::string& title, const std::string& defaultText) {
    return sub
        .add_option("--title", title,
                    "the title of every logo, UTF-8, its spaces kept as given; no control characters such as tabs "
                    "(default: " + defaultText + ")")
        ->check(Checked([](const std::string& text) {
            if (const std::string controls = TitleControlCharacters(Utf8ToUtf16(text), "character");
                !controls.empty()) {
                FailUsage("--title cannot hold control characters: " + controls);
            }
        }));
}

CLI::Option* AddTitlesOption(CLI::App& sub, std::string& path) {
    return sub
        .add_option("--titles", path,
                    "a UTF-8 file of titles, one a line ('-': standard input); blank lines and lines starting "
                    "with '#' are skipped")
        ->check(Checked([](const std::string& text) {
            if (text.empty()) FailUsage("--titles expects a file name ('-': standard input)");
        }));
}

CLI::Option* AddCountOption(CLI::App& sub, int32_t& count, int32_t max, const std::string& what,
                            const std::string& defaultText) {
    return AddWholeNumberOption(sub, "--count", count, 1, max,
                                "number of " + what + ", 1 to " + std::to_string(max) +
                                    (defaultText.empty() ? "" : " (default " + defaultText + ")"));
}

namespace {

std::string ScaleHelp(int32_t max, bool repeatable, const std::string& defaultText) {
    return "render scale 1 to " + std::to_string(max) + " (256 x 128 pixels times the scale)" +
           (repeatable ? "; repeatable" : "") + "; default " + defaultText;
}

} // namespace

CLI::Option* AddScaleOption(CLI::App& sub, int32_t& scale, int32_t max, const std::string& defaultText) {
    return AddWholeNumberOption(sub, "--scale", scale, 1, max, ScaleHelp(max, false, defaultText));
}

CLI::Option* AddScaleOption(CLI::App& sub, std::vector<int32_t>& scales, int32_t max, const std::string& defaultText) {
    return sub.add_option("--scale", scales, ScaleHelp(max, true, defaultText))
        ->check(Checked([max](const std::string& text) { CheckWholeNumber("--scale", text, 1, max); }));
}

void AddFontFolderOptions(CLI::App& sub, std::string& fontsDir, std::string& fallbackDir) {
    // A misspelt folder must not quietly give other logos.
    sub.add_option("--fonts", fontsDir,
                   "folder of .ttf fonts (default: fonts/ in the current folder if it has one, else the installed "
                   "share/glyphmint/fonts/, or the source folder's fonts/ for a binary in the build tree)")
        ->check(Checked([](const std::string& path) {
            if (!IsDirectory(path)) FailUsage("--fonts expects a folder of fonts; there is no folder '" + path + "'");
        }));
    sub.add_option("--fallback-fonts", fallbackDir,
                   "folder of the fallback faces that draw characters the fonts lack (default: fallback/ found "
                   "as --fonts finds fonts/)")
        ->check(Checked([](const std::string& path) {
            if (!IsDirectory(path)) {
                FailUsage("--fallback-fonts expects a folder of fallback faces; there is no folder '" + path + "'");
            }
        }));
    // The defaults are looked for only when this command runs: other
    // commands, --version and --help need no file system probes.
    BeforeRun(sub, [&sub, &fontsDir, &fallbackDir] {
        const bool fontsGiven = Given(sub, "--fonts") > 0, fallbackGiven = Given(sub, "--fallback-fonts") > 0;
        if (fontsGiven && fallbackGiven) return;
        const AssetPaths defaults = CommandAssetPaths();
        if (!fontsGiven) fontsDir = defaults.FontsDir;
        if (!fallbackGiven) fallbackDir = defaults.FallbackDir;
    });
}

void AddFaceOptions(CLI::App& sub, FaceArguments& faces) {
    sub.add_flag("--fallback", faces.Fallback,
                 "also look for characters the font lacks in every other face (fonts/ in name order, then the "
                 "fallback faces) when a settings code or --from gives the logo; drawn settings always do");
    sub.add_flag("--no-fallback", faces.NoFallback,
                 "draw every title with its font alone, dropping fallback faces a settings code names");
    sub.add_flag("--covering-fonts", faces.CoveringFonts,
                 "a font picked by the settings' index that lacks some of the title's characters gives way to the "
                 "next font in name order that has them all");
    CannotGoTogether(sub, {"--fallback", "--no-fallback"});
}

void AddAssetOptions(CLI::App& sub, std::string& fontsDir, std::string& palette, std::string& fallbackDir) {
    AddFontFolderOptions(sub, fontsDir, fallbackDir);
    sub.add_option("--palette", palette,
                   "palette sheet PNG (default: colours.png in the current folder if it has one, else the installed "
                   "share/glyphmint/colours.png, or the source folder's for a binary in the build tree)")
        ->check(Checked([](const std::string& path) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec)) {
                FailUsage("--palette expects a palette sheet PNG; there is no file '" + path + "'");
            }
        }));
    // The defaults are looked for only when this command runs: other
    // commands, --version and --help need no file system probes.
    BeforeRun(sub, [&sub, &palette] {
        if (Given(sub, "--palette") > 0) return;
        palette = CommandAssetPaths().Palette;
    });
}

CLI::Option* AddOutputOption(CLI::App& sub, std::string& output, const std::string& what) {
    return sub.add_option("--output", output, "write " + what + " to this file ('-': standard output)")
        ->check(Checked([](const std::string& path) {
            if (path.empty()) FailUsage("--output expects a file name ('-': standard output), got nothing");
        }));
}

CLI::Option* AddOutDirOption(CLI::App& sub, std::string& outDir) {
    return sub.add_option("--out-dir", outDir, "write the files into this folder (created if needed)")
        ->check(Checked([](const std::string& path) {
            if (path.empty()) FailUsage("--out-dir expects a folder name, got nothing");
        }));
}

CLI::Option* AddRandomStyleOption(CLI::App& sub, bool& randomStyle) {
    return sub.add_flag("--random-style", randomStyle,
                        "a random style (outline, fill, plate) for each logo, from a generator of its own, so the "
                        "settings and titles of a seed stay what they are");
}

CLI::Option* AddStrictOption(CLI::App& sub, bool& strict) {
    return sub.add_flag("--strict", strict,
                        "leave out every logo whose title has characters the font lacks, words that do not fit "
                        "the margin or words it does not show (or that shows none), and exit with status 1 at the "
                        "end; an empty title is refused at once");
}

CLI::Option* AddForceOption(CLI::App& sub, bool& force) {
    return sub.add_flag("--force", force, "replace files that exist (without it, an existing file is an error and "
                                          "is left as it is)");
}

CLI::Option* AddJobsOption(CLI::App& sub, int32_t& jobs) {
    return AddWholeNumberOption(sub, "--jobs", jobs, 1, 1024,
                                "work on N threads, 1 to 1024 (default: every core this process may use)");
}

CLI::Option* AddShardOption(CLI::App& sub, std::string& shard) {
    return sub
        .add_option("--shard", shard, "I/N: make only the logos whose number is I modulo N, for N machines with "
                                      "I = 0..N-1")
        ->check(Checked([](const std::string& text) {
            std::string error;
            if (!ParseShard(text, error)) FailUsage("--shard expects I/N: " + error);
        }));
}

CLI::Option* AddSkipExistingOption(CLI::App& sub, bool& skipExisting) {
    return sub.add_flag("--skip-existing", skipExisting,
                        "keep what an earlier run of the same command finished (complete files) and make the rest; "
                        "resumes a batch");
}

CLI::Option* AddManifestOption(CLI::App& sub, std::string& manifest) {
    return sub
        .add_option("--manifest", manifest,
                    "write one JSON object a line per logo: number, title, code, font, scales, paths, losses")
        ->check(Checked([](const std::string& path) {
            if (path.empty()) FailUsage("--manifest expects a file name, got nothing");
        }));
}

int32_t JobsOrCores(int32_t jobs) { return jobs > 0 ? jobs : DefaultJobCount(); }

void AddBatchOptions(CLI::App& sub, BatchArguments& arguments) {
    AddJobsOption(sub, arguments.Jobs);
    AddShardOption(sub, arguments.Shard);
    AddSkipExistingOption(sub, arguments.SkipExisting);
    AddManifestOption(sub, arguments.Manifest);
}

bool AnyBatchOptionGiven(const CLI::App& sub) {
    return Given(sub, "--jobs") + Given(sub, "--shard") + Given(sub, "--skip-existing") + Given(sub, "--manifest") > 0;
}

std::vector<std::u16string> ReadTitlesOption(const std::string& path) {
    std::string text;
    std::string error;
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (std::cin.bad()) error = "cannot read the titles from standard input";
    } else {
        const Result<std::vector<uint8_t>> bytes = ReadFileBytes(path);
        if (bytes) {
            text.assign(bytes->begin(), bytes->end());
        } else {
            error = bytes.Error();
        }
    }
    if (error.empty()) {
        Result<std::vector<std::u16string>> list = ParseTitleList(text);
        if (list) return std::move(list).Value();
        error = (path == "-" ? std::string("standard input") : path) + ": " + list.Error();
    }
    FailWork(error + "; nothing was written");
}

} // namespace glyphmint::cli
