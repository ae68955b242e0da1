// The options glyphmint-cli's commands share, each registered by one
// function with one help text and one check, so that an option reads and
// answers the same in every command that has it. A command passes what
// rightly differs (its range, its default) as parameters.
//
// Values are checked as they are parsed: a bad one ends the command with a
// usage error in words ("--count expects a whole number from 1 to 100000,
// got 1.5") through the reporter (cli/report.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/job_plan.h"

// CLI11's types by name alone: only the files that define commands or
// parse include <CLI/CLI.hpp>, since every file that includes it builds
// CLI11's validator objects again at start-up.
namespace CLI {
class App;
class Option;
} // namespace CLI

namespace glyphmint::cli {

// A command of the program: `Define` adds its options and, with OnRun, its
// callback to `sub`, the subcommand registered under `Name`.
struct CommandDefinition {
    const char* Name;
    const char* Description; // the line the program's help shows for it
    void (*Define)(CLI::App* sub);
};

// Registers `command` by its name and description, and calls its Define
// only when the command line names it: setting up every command's options
// and help texts took more CPU than all the rest of `--version` or `title`.
void AddCommand(CLI::App& app, const CommandDefinition& command);

// Installs `run` as the command's callback. Before it runs, the command's
// name becomes the reporter's, an option given more than once that is not
// repeatable is a usage error ("--seed was given twice"), and the checks and
// defaults the options below registered with BeforeRun are applied, in the
// order they were registered.
void OnRun(CLI::App& sub, std::function<void()> run);
// A check or default of `sub` that OnRun applies before the command runs.
void BeforeRun(CLI::App& sub, std::function<void()> step);

// A usage error unless at most one of the options named was given:
// "--output and --out-dir cannot go together".
void CannotGoTogether(CLI::App& sub, const std::vector<std::string>& names);
// How many times `name` was given on the command line of `sub`.
size_t Given(const CLI::App& sub, const std::string& name);

// A whole number from `min` to `max`; anything else is a usage error.
CLI::Option* AddWholeNumberOption(CLI::App& sub, const std::string& name, int32_t& value, int32_t min, int32_t max,
                                  const std::string& help);

// --seed: a clock reading (unsigned 32-bit) the random choices are drawn
// from. Left "" when not given; SeedOrClock then reads the clock.
// What a seed is differs by command: the generator's own clock reading for
// `title` and `settings`, a batch seed for the commands that make numbered
// logos. `meaning` says which, in the option's help.
CLI::Option* AddSeedOption(CLI::App& sub, std::string& seed, const std::string& meaning, bool required = false);
// The help text of a batch seed, naming what the command numbers (e.g. "logo").
std::string BatchSeedMeaning(const std::string& noun);
uint32_t SeedOrClock(const std::string& seed);
// A clock reading given on the command line; a usage error naming `option`
// for anything but an unsigned 32-bit decimal.
uint32_t ParseClockSeed(const std::string& text, const std::string& option);

// --title: the title of every logo; `defaultText` says what is used without it.
CLI::Option* AddTitleOption(CLI::App& sub, std::string& title, const std::string& defaultText);
// --titles: a UTF-8 file of titles ('-': standard input), read with ReadTitlesOption.
CLI::Option* AddTitlesOption(CLI::App& sub, std::string& path);
// --count: how many `what` (e.g. "logos"), 1 to `max`; `defaultText` as
// the help shows it ("" for a required count).
CLI::Option* AddCountOption(CLI::App& sub, int32_t& count, int32_t max, const std::string& what,
                            const std::string& defaultText);
// --scale: one render scale from 1 to `max`, or (the vector) any number of
// them, repeated; `defaultText` as the help shows it.
CLI::Option* AddScaleOption(CLI::App& sub, int32_t& scale, int32_t max, const std::string& defaultText);
CLI::Option* AddScaleOption(CLI::App& sub, std::vector<int32_t>& scales, int32_t max, const std::string& defaultText);

// --fonts and --fallback-fonts, bound to fontsDir and fallbackDir. Without
// them the command uses fonts/ and fallback/ of the current folder when it
// has them, else the ones installed with the program (found beside the
// executable, so a staged or relocated install works too; a binary in the
// build tree uses the source folder's). A folder named that does not exist
// is a usage error naming it.
void AddFontFolderOptions(CLI::App& sub, std::string& fontsDir, std::string& fallbackDir);
// The same with --palette, bound to palette, found the same way
// (colours.png).
void AddAssetOptions(CLI::App& sub, std::string& fontsDir, std::string& palette, std::string& fallbackDir);

// --fallback, --no-fallback and --covering-fonts as given. Drawn settings
// search every face for characters their font lacks unless --no-fallback;
// a given code (or a remembered logo) draws with the faces it names, and
// searches further only with --fallback; --no-fallback also drops the faces
// a code named. The first two cannot go together.
using FaceArguments = FaceOptions;
void AddFaceOptions(CLI::App& sub, FaceArguments& faces);

// --output: one file to write, `what` says which; '-' is standard output.
// An empty name is a usage error.
CLI::Option* AddOutputOption(CLI::App& sub, std::string& output, const std::string& what);
// --out-dir: a folder for the files, created if needed; not "".
CLI::Option* AddOutDirOption(CLI::App& sub, std::string& outDir);

// --random-style, --strict and --force.
CLI::Option* AddRandomStyleOption(CLI::App& sub, bool& randomStyle);
CLI::Option* AddStrictOption(CLI::App& sub, bool& strict);
CLI::Option* AddForceOption(CLI::App& sub, bool& force);

// --jobs (0 until given: every core this process may use), --shard I/N
// (checked as given), --skip-existing and --manifest.
CLI::Option* AddJobsOption(CLI::App& sub, int32_t& jobs);
CLI::Option* AddShardOption(CLI::App& sub, std::string& shard);
CLI::Option* AddSkipExistingOption(CLI::App& sub, bool& skipExisting);
CLI::Option* AddManifestOption(CLI::App& sub, std::string& manifest);
// --jobs with 0 (not given) made the number of cores.
int32_t JobsOrCores(int32_t jobs);

// The batch options as given on a command line, and their registration
// on a subcommand: --jobs, --shard, --skip-existing, --manifest.
struct BatchArguments {
    int32_t Jobs = 0; // 0: every core
    std::string Shard;
    bool SkipExisting = false;
    std::string Manifest;
};
void AddBatchOptions(CLI::App& sub, BatchArguments& arguments);
// Whether any of the batch options was given.
bool AnyBatchOptionGiven(const CLI::App& sub);

// The titles of the --titles file `path` ("-": standard input). A file that
// cannot be read, a line that is not UTF-8 or a list without titles fails
// the command (status 1, naming the line) before anything is written.
std::vector<std::u16string> ReadTitlesOption(const std::string& path);

} // namespace glyphmint::cli
