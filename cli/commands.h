// The subcommands of glyphmint-cli. Each is a CommandDefinition
// (cli/options.h): its name, the line the program's help shows for it, and
// the function that adds its options and callback, which main() calls only
// for the command the command line names.
//
// The subcommands that render call ReuseFreedMemory (platform/process_memory.h)
// first: renders at several scales and batches free and allocate large
// buffers over and over (the encoder's rows, word labels), and reusing the
// freed memory spares fresh pages. The others start without it, as --version
// and --help do.
//
// Exit statuses: 0 success; 1 the work failed (a file could not be read or
// written); 2 the arguments were wrong. A command reports either by
// FailWork or FailUsage (cli/report.h) and registers its shared options with
// cli/options.h, its callback with OnRun.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/report.h"
#include "platform/files.h"
#include "platform/process_memory.h"
#include "render/job_plan.h"
#include "render/losses.h"
#include "render/renderer.h"
#include "state/random.h"
#include "state/logo_code.h"
#include "state/settings.h"
#include "state/style.h"

namespace glyphmint::cli {

extern const CommandDefinition TitleCommand;
extern const CommandDefinition SettingsCommand;
extern const CommandDefinition RenderCommand;
extern const CommandDefinition InfoCommand;
extern const CommandDefinition SheetCommand;
extern const CommandDefinition VaryCommand;
extern const CommandDefinition DatasetCommand;
extern const CommandDefinition DatasetExportCommand;
extern const CommandDefinition FontsCommand;
extern const CommandDefinition ServeCommand;

// Why a face a settings code named cannot be used: the fonts folder does
// not hold its font, or neither the fonts folder nor the fallback folder
// holds one of its fallback faces; the message names the first missing.
// "" when all are there, or when no face was named.
std::string MissingNamedFont(const std::string& fontsDir, const std::string& fallbackDir, const std::string& fontFile,
                             const std::vector<std::string>& fallbacks = {});

// A settings code from the command line, with the faces and the style
// suffix it may carry: CODE[@Font.ttf[+Fallback.ttf...]][~style]. A usage
// error naming `option` when either part does not parse.
using StyledCode = LogoCode;
StyledCode ParseStyledCode(const std::string& text, const std::string& option);


// The palette sheet loaded and the fonts folder listed once for every
// render of the command, beside the fallback folder; a palette that cannot
// be read ends the command (status 1, naming the file).
LogoAssets LoadCommandAssets(const std::string& fontsDir, const std::string& palettePath,
                             const std::string& fallbackDir);
// The palette sheet alone, for a job plan that draws random styles on it.
PaletteTable LoadCommandPalette(const std::string& palettePath);

// Creates the folder `dir` and its parents where missing; one that cannot be
// made ends the command (status 1, naming it). True when it was made now.
bool MakeFolder(const std::string& dir);

// A title as UTF-8 for one tab-separated report line: control characters
// (tabs and line breaks among them) become spaces.
std::string PrintableTitle(const std::u16string& title);

// What logo `number` lost, as its report line says it after the command's
// prefix: 'warning: logo N "title" at scale S: ...', "error" for one --strict
// leaves out; `scale` 0 for a sheet's cell, which has one scale. `noun`
// names what the command numbers ("image" for a dataset).
std::string LogoLossLine(bool strict, int32_t number, const std::u16string& title, int32_t scale,
                         const LogoLosses& losses, const std::string& fontFile, const std::string& noun = "logo");

// Under --strict a title that can show nothing (empty, or spaces and control
// characters alone) is refused before anything is rendered: every logo of
// it would be blank. Ends the command (status 1); returns otherwise.
void RefuseBlankTitle(const std::u16string& title);

// The closing error of a --strict run that left out `count` logos (`noun`
// "logo" or "image"), each of which its own error line has named.
[[noreturn]] void FailStrict(int32_t count, const std::string& noun);

} // namespace glyphmint::cli
