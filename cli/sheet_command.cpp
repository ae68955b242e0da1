// glyphmint-cli sheet: many random logos in one contact sheet, to look at
// side by side and pick from, and their list as text.
//
// Logo i gets the settings and title that 'glyphmint-cli render --seed N
// --count K --random-title' gives its logo i, so a sheet and a render batch
// with the same seed hold the same logos. Line i of the list (and of
// standard output) is cell i: number, title, settings code and font file,
// tab-separated; the title and code are all that is needed to render that
// cell again at any size.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "cli/commands.h"
#include "cli/render_setup.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/png_io.h"
#include "render/output.h"
#include "render/sheet.h"
#include "state/settings.h"
#include "text/title.h"
#include "text/unicode.h"

namespace glyphmint::cli {

namespace {

struct SheetOptions {
    int32_t Count = 48;
    std::string Title;
    bool FixedTitle = false;
    bool RandomStyle = false;
    std::string Seed;
    int32_t Scale = 1;
    int32_t Columns = 0; // 0: chosen by the scale
    std::string FontsDir = "fonts/";
    std::string Palette = "colours.png";
    std::string Output = "sheet.png";
    std::string List; // "": beside the sheet
};

// Pixel sizes of the label fonts: the smallest at which the built-in face's
// digits and capitals stay clearly apart.
constexpr int32_t TitleFontSize = 12;
constexpr int32_t CodeFontSize = 10;

[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "glyphmint-cli sheet: " << message << "\n";
    throw CLI::RuntimeError(WorkFailed);
}

std::string ListPathFor(const std::string& sheetPath) {
    const std::string extension = ".png";
    if (sheetPath.size() > extension.size() &&
        sheetPath.compare(sheetPath.size() - extension.size(), extension.size(), extension) == 0) {
        return sheetPath.substr(0, sheetPath.size() - extension.size()) + ".txt";
    }
    return sheetPath + ".txt";
}

struct SheetEntry {
    std::u16string Title;
    SettingsVector Settings;
    Style Look;
    std::string Code;
};

void Run(const SheetOptions& options) {
    const uint32_t seed = options.Seed.empty() ? MillisecondClock() : ParseClockSeed(options.Seed, "--seed");
    const std::string listPath = options.List.empty() ? ListPathFor(options.Output) : options.List;
    if (listPath == options.Output) throw CLI::ValidationError("--list", "must not be the sheet's own file");

    // Settings and titles are drawn exactly as a render batch draws them.
    RandomGenerator settingsRandom;
    settingsRandom.SeedRandomFromClock(seed);
    RandomGenerator titleRandom;
    RandomGenerator styleRandom = StyleRandomFor(seed);
    std::vector<SheetEntry> entries(static_cast<size_t>(options.Count));
    std::vector<std::string> codes;
    for (int32_t i = 0; i < options.Count; ++i) {
        SheetEntry& entry = entries[static_cast<size_t>(i)];
        RandomiseSettings(entry.Settings, settingsRandom);
        entry.Title = options.FixedTitle ? Utf8ToUtf16(options.Title)
                                          : GenerateTitle(titleRandom, seed + static_cast<uint32_t>(i));
        if (options.RandomStyle) entry.Look = RandomStyle(styleRandom);
        entry.Code = AppendStyleSuffix(FormatSettingsCode(entry.Settings), entry.Look);
        codes.push_back(entry.Code);
    }

    const std::unique_ptr<Font> titleFont = Font::LoadBuiltIn(TitleFontSize);
    const std::unique_ptr<Font> codeFont = Font::LoadBuiltIn(CodeFontSize);
    SheetFonts fonts;
    fonts.Title = titleFont ? titleFont.get() : &Font::BuiltIn();
    fonts.Code = codeFont ? codeFont.get() : &Font::BuiltIn();
    const int32_t columns = options.Columns > 0 ? options.Columns : options.Scale == 1 ? 6 : 3;
    const SheetLayout layout = LayOutSheet(codes, columns, options.Scale, fonts);
    // Kept to what the PNG reader accepts, so every sheet can be opened again.
    if (layout.PixelCount() > MaxPngPixels) {
        throw CLI::ValidationError("--count", "a sheet of " + std::to_string(options.Count) + " logos would be " +
                                                  std::to_string(layout.Width) + " x " +
                                                  std::to_string(layout.Height) +
                                                  " pixels, too large; make fewer logos or several sheets");
    }

    CliRenderer renderer("glyphmint-cli sheet", options.FontsDir, options.Palette);

    Pixmap sheet = MakeSheet(layout);
    const bool showProgress = isatty(STDERR_FILENO) != 0;
    std::ostringstream list;
    for (int32_t i = 0; i < options.Count; ++i) {
        if (showProgress) std::cerr << "\rlogo " << (i + 1) << "/" << options.Count << "   " << std::flush;
        const SheetEntry& entry = entries[static_cast<size_t>(i)];
        const LogoImage image = renderer.Render(entry.Title, entry.Settings, options.Scale, entry.Look);
        DrawSheetCell(sheet, layout, fonts, i, i + 1, image.Pixels, entry.Title, entry.Code);
        list << (i + 1) << "\t" << PrintableTitle(entry.Title) << "\t" << entry.Code << "\t" << image.FontFile
             << "\n";
    }
    if (showProgress) std::cerr << "\r" << std::string(30, ' ') << "\r" << std::flush;

    std::string error;
    if (!WritePngFile(options.Output, sheet, error, LogoPngOptions())) Fail(error);
    // Written like the PNG files, so a failure never leaves half a list.
    const std::string listText = list.str();
    if (!WriteFileAtomically(listPath, listText.data(), listText.size(), error)) Fail(error);
    std::cout << listText << std::flush;
}

} // namespace

void AddSheetCommand(CLI::App& app) {
    auto options = std::make_shared<SheetOptions>();
    CLI::App* sub = app.add_subcommand("sheet", "Render many random logos into one contact sheet PNG.");
    sub->footer(
        "Each logo gets fresh random settings and, without --title, a random title. The sheet shows every logo\n"
        "over a checkerboard (its transparent parts show through) above its number, title and settings code.\n"
        "The list goes to the --list file and to standard output, one line per logo:\n"
        "number<TAB>title<TAB>settings code<TAB>font file. Render a logo you like again at full size with\n"
        "'glyphmint-cli render --title TITLE --settings CODE --scale 8'.\n"
        "With --seed N the sheet holds the logos of 'glyphmint-cli render --random-title --seed N --count K'\n"
        "(with --random-style on both, their styles too).\n"
        "Exit status: 0 done, 1 a file could not be read or written, 2 bad arguments.");
    sub->add_option("--count", options->Count, "number of logos (default 48)")->check(CLI::Range(1, 1000));
    CLI::Option* title =
        sub->add_option("--title", options->Title, "the title of every logo, UTF-8 (default: a random title each)");
    sub->add_option("--seed", options->Seed, "clock reading N (unsigned 32-bit) for a repeatable sheet");
    sub->add_flag("--random-style", options->RandomStyle, "a random style (outline, gradient, plate) for each logo");
    sub->add_option("--scale", options->Scale, "render scale of the logos, 1 or 2 (default 1)")
        ->check(CLI::Range(1, 2));
    sub->add_option("--columns", options->Columns, "logos per row (default 6 at scale 1, 3 at scale 2)")
        ->check(CLI::Range(1, 64));
    sub->add_option("--fonts", options->FontsDir, "folder of .ttf fonts (default fonts/)");
    sub->add_option("--palette", options->Palette, "palette sheet PNG (default colours.png)");
    sub->add_option("--output", options->Output, "the sheet PNG (default sheet.png)");
    sub->add_option("--list", options->List, "the list of logos (default: the sheet's name with .txt)");
    sub->callback([options, title] {
        options->FixedTitle = title->count() > 0;
        Run(*options);
    });
}

} // namespace glyphmint::cli
