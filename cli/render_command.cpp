// glyphmint-cli render: logos as PNG files, without a window.
//
// Each logo gets one settings vector (from a code, or drawn at random) and
// one title, and is rendered at every requested scale from those same
// settings, so the files of one logo differ only in size. For every file one
// line goes to stdout: path, title and settings code, tab-separated.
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
#include <vector>

#include "cli/commands.h"
#include "cli/render_setup.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/png_io.h"
#include "render/logo_memory.h"
#include "render/output.h"
#include "render/assets.h"
#include "state/settings.h"
#include "text/title.h"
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
    std::string FontsDir = "fonts/";
    std::string Palette = "colours.png";
    std::string Output;
    std::string OutDir;
};

// Where the files of a run go.
enum class Destination { OutputFolder, OneFile, Directory };

constexpr int32_t DefaultScale = 4;

[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "glyphmint-cli render: " << message << "\n";
    throw CLI::RuntimeError(WorkFailed);
}

std::string FontDescription(const std::string& fontFile) {
    return fontFile.empty() ? "the built-in font" : "'" + fontFile + "'";
}

std::string IndexedName(int32_t index, int32_t count, const std::string& code, int32_t scale) {
    std::string number = std::to_string(index);
    const size_t width = std::max<size_t>(3, std::to_string(count).size());
    if (number.size() < width) number.insert(0, width - number.size(), '0');
    // The code holds only digits, '.', '-' and the gap flags: safe in a name.
    return number + "_" + code + "_" + std::to_string(scale) + "x.png";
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
    if (destination == Destination::OneFile && (options.Count != 1 || scales.size() != 1)) {
        throw CLI::ValidationError("--output", "writes exactly one file: use it with one --scale and --count 1, "
                                               "or use --out-dir");
    }
    std::optional<SettingsVector> fixedSettings;
    Style fixedStyle;
    if (!options.SettingsCode.empty()) {
        const StyledCode parsed = ParseStyledCode(options.SettingsCode, "--settings");
        if (parsed.HasStyle && options.RandomStyle) {
            throw CLI::ValidationError("--random-style", "draws the style: give --settings without a '~' suffix");
        }
        fixedSettings = parsed.Settings;
        fixedStyle = parsed.Look;
    }
    const uint32_t seed = options.Seed.empty() ? MillisecondClock() : ParseClockSeed(options.Seed, "--seed");
    std::u16string fixedTitle = Utf8ToUtf16(options.Title);
    std::string error;
    std::optional<std::string> rememberedFont;
    if (!options.From.empty()) {
        RememberedLogo logo;
        if (!ReadRememberedLogo(options.From, logo, error)) Fail(error);
        fixedSettings = logo.Settings;
        fixedStyle = logo.Look;
        fixedTitle = logo.Title;
        rememberedFont = logo.FontFile;
    }

    CliRenderer renderer("glyphmint-cli render", options.FontsDir, options.Palette);
    if (rememberedFont) {
        // The font index picks a file by its place in the folder, so adding
        // or removing fonts since the file was made changes the logo.
        const std::string nowPicked = SelectFontFile(renderer.FontsDir(), (*fixedSettings)[FontIndex]);
        if (nowPicked != *rememberedFont) {
            std::cerr << "glyphmint-cli render: warning: " << options.From << " was drawn with "
                      << FontDescription(*rememberedFont) << ", but " << renderer.FontsDir() << " now gives "
                      << FontDescription(nowPicked) << " for its settings; the logo will look different\n";
        }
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

    // Settings for logo i come from one generator seeded once and drawn on,
    // so logo 1 has the settings `glyphmint-cli settings --seed N` prints and
    // the whole batch comes back with the same seed. Titles follow
    // `glyphmint-cli title --seed N --count K`.
    RandomGenerator settingsRandom;
    settingsRandom.SeedRandomFromClock(seed);
    RandomGenerator titleRandom;
    RandomGenerator styleRandom = StyleRandomFor(seed);

    const bool showProgress = isatty(STDERR_FILENO) && options.Count * static_cast<int32_t>(scales.size()) > 1;

    for (int32_t i = 0; i < options.Count; ++i) {
        SettingsVector settings;
        if (fixedSettings) {
            settings = *fixedSettings;
        } else {
            RandomiseSettings(settings, settingsRandom);
        }
        const std::u16string title =
            options.RandomTitle ? GenerateTitle(titleRandom, seed + static_cast<uint32_t>(i)) : fixedTitle;
        const Style look = options.RandomStyle ? RandomStyle(styleRandom) : fixedStyle;
        // File names keep to the settings code: the style's ':' and ','
        // are not welcome in every file system.
        const std::string nameCode = FormatSettingsCode(settings);
        const std::string code = AppendStyleSuffix(nameCode, look);

        for (int32_t scale : scales) {
            if (showProgress) {
                std::cerr << "\rlogo " << (i + 1) << "/" << options.Count << ", scale " << scale << "   " << std::flush;
            }
            const LogoImage image = renderer.Render(title, settings, scale, look);
            const std::string path =
                destination == Destination::OutputFolder ? LogoFileName("Output/", stamp, i, scale)
                : destination == Destination::OneFile
                    ? options.Output
                    : WithSlash(options.OutDir) + IndexedName(i + 1, options.Count, nameCode, scale);
            if (!WriteLogoFile(path, image.Pixels, title, settings, image.FontFile, error, false, look)) Fail(error);
            std::cout << path << "\t" << PrintableTitle(title) << "\t" << code << "\n" << std::flush;
        }
    }
    if (showProgress) std::cerr << "\r" << std::string(40, ' ') << "\r" << std::flush;
}

} // namespace

void AddRenderCommand(CLI::App& app) {
    auto options = std::make_shared<RenderOptions>();
    CLI::App* sub = app.add_subcommand("render", "Render logos into PNG files.");
    sub->footer(
        "Each logo is rendered at every --scale from the same settings. Without --output or --out-dir the files go\n"
        "into the Output/ folder of the current folder (which must exist), named like the desktop program's:\n"
        "'<start-up stamp>_<counter>_<scale>.png' with the counter 000, 001, ... With --out-dir they are named\n"
        "'<index>_<settings code>_<scale>x.png'. For every file one line goes to standard output:\n"
        "path<TAB>title<TAB>settings code.\n"
        "With --seed N, logo 1 uses the settings of 'glyphmint-cli settings --seed N' and the random titles are\n"
        "those of 'glyphmint-cli title --seed N --count K'; without it both come from the clock.\n"
        "A code may end in a style: CODE~outline=W:C,fill=gradient:A:B,plate=C:R (any of them; W 1 to 4,\n"
        "palette columns 0 to 7, corner radius 0 to 64). --random-style draws one for each logo from a\n"
        "generator of its own, so the settings of a seed stay what they were.\n"
        "Every file remembers its title, settings code and font file in PNG text chunks ('glyphmint-cli info'\n"
        "shows them), and '--from FILE' renders the logo FILE remembers again, at any --scale.\n"
        "Exit status: 0 done, 1 a file could not be read or written, 2 bad arguments.");
    auto* title = sub->add_option("--title", options->Title, "the title, UTF-8 (default \"Text Goes Here\")");
    auto* randomTitle = sub->add_flag("--random-title", options->RandomTitle, "a generated title for each logo");
    title->excludes(randomTitle);
    auto* code = sub->add_option("--settings", options->SettingsCode,
                                 "settings code K.S.F.P.L.C.Y.G, with an optional ~style, for every logo");
    auto* randomStyle = sub->add_flag("--random-style", options->RandomStyle, "a random style for each logo");
    auto* seed = sub->add_option("--seed", options->Seed, "clock reading N (unsigned 32-bit) for random settings");
    code->excludes(seed);
    auto* from = sub->add_option("--from", options->From,
                                 "the title and settings a logo PNG written by this command remembers");
    from->excludes(title)->excludes(randomTitle)->excludes(code)->excludes(seed)->excludes(randomStyle);
    from->check([](const std::string& path) { return path.empty() ? std::string("needs a file name") : std::string(); });
    sub->add_option("--scale", options->Scales, "render scale 1 to 8 (256 x 128 pixels times the scale); "
                                                "repeatable; default 4")
        ->check(CLI::Range(1, 8));
    sub->add_option("--count", options->Count, "number of logos, each with fresh random settings (default 1)")
        ->check(CLI::Range(1, 100000));
    sub->add_option("--fonts", options->FontsDir, "folder of .ttf fonts (default fonts/)");
    sub->add_option("--palette", options->Palette, "palette sheet PNG (default colours.png)");
    auto* output = sub->add_option("--output", options->Output, "write the one logo to exactly this file");
    auto* outDir = sub->add_option("--out-dir", options->OutDir, "write the files into this folder (created if needed)");
    output->excludes(outDir);
    sub->callback([options] { Run(*options); });
}

} // namespace glyphmint::cli
