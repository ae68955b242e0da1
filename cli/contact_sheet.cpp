#include "cli/contact_sheet.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

#include "cli/commands.h"
#include "cli/render_setup.h"
#include "platform/files.h"
#include "platform/png_io.h"
#include "render/assets.h"
#include "render/losses.h"
#include "render/output.h"
#include "render/sheet.h"

namespace glyphmint::cli {

namespace {

// Pixel sizes of the label fonts: the smallest at which the built-in face's
// digits and capitals stay clearly apart.
constexpr int32_t TitleFontSize = 12;
constexpr int32_t CodeFontSize = 10;

std::string ListPathFor(const std::string& sheetPath) {
    const std::string extension(FileExtension(ImageFormat::Png));
    if (sheetPath.size() > extension.size() &&
        sheetPath.compare(sheetPath.size() - extension.size(), extension.size(), extension) == 0) {
        return sheetPath.substr(0, sheetPath.size() - extension.size()) + ".txt";
    }
    return sheetPath + ".txt";
}

const std::string ExistsAdvice = " exists; it was left as it is (choose another name, or add --force to replace it)";

} // namespace

void AddContactSheetOptions(CLI::App& sub, ContactSheetOptions& options, bool withScale) {
    if (withScale) {
        sub.add_option("--scale", options.Scale, "render scale of the logos, 1 or 2 (default 1)")
            ->check(CLI::Range(1, 2));
    }
    sub.add_option("--export-scale", options.ExportScale,
                   "the scale 1 to 8 the logos are rendered at and will be exported at (default 4)")
        ->check(CLI::Range(1, 8));
    sub.add_option("--columns", options.Columns, "logos per row (default 6 at scale 1, 3 at scale 2)")
        ->check(CLI::Range(1, 64));
    AddAssetOptions(sub, options.FontsDir, options.Palette);
    sub.add_option("--output", options.Output, "the sheet PNG (default sheet.png)");
    sub.add_option("--list", options.List, "the list of logos (default: the sheet's name with .txt)");
    sub.add_flag("--force", options.Force, "replace an existing sheet or list file");
    sub.add_flag("--strict", options.Strict,
                 "leave out logos whose title has characters the font lacks or words that do not fit the margin, "
                 "and exit with status 1 at the end");
}

void WriteContactSheet(const std::vector<SheetCell>& cells, const ContactSheetOptions& options,
                       const std::string& command) {
    auto fail = [&command](const std::string& message) {
        std::cerr << "glyphmint-cli " << command << ": " << message << "\n";
        throw CLI::RuntimeError(WorkFailed);
    };
    const std::string listPath = options.List.empty() ? ListPathFor(options.Output) : options.List;
    if (listPath == options.Output) throw CLI::ValidationError("--list", "must not be the sheet's own file");
    // Told before the work; the writes themselves check again, atomically.
    if (!options.Force) {
        for (const std::string& path : {options.Output, listPath}) {
            if (FileExists(path)) fail(path + ExistsAdvice);
        }
    }
    const int32_t count = static_cast<int32_t>(cells.size());
    CliRenderer renderer("glyphmint-cli " + command, options.FontsDir, options.Palette);
    // The font is known before the render: the code on the sheet names it.
    std::vector<std::string> fontFiles;
    std::vector<std::string> codes;
    for (const SheetCell& cell : cells) {
        // Cells are 2:1 like the usual frame; another canvas would be
        // squeezed out of shape.
        if (cell.Look.Canvas) {
            throw CLI::ValidationError("--settings", "a contact sheet shows 256 x 128 frames; a code with "
                                                     "canvas= is rendered with 'render' or 'vary --out-dir'");
        }
        if (const std::string missing = MissingNamedFont(renderer.FontsDir(), cell.NamedFont); !missing.empty()) {
            fail(missing);
        }
        fontFiles.push_back(renderer.Fonts().Choose(cell.Settings[FontIndex], cell.NamedFont));
        codes.push_back(AppendStyleSuffix(FormatSettingsCode(cell.Settings, fontFiles.back()), cell.Look));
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
        throw CLI::ValidationError("--count", "a sheet of " + std::to_string(count) + " logos would be " +
                                                  std::to_string(layout.Width) + " x " +
                                                  std::to_string(layout.Height) +
                                                  " pixels, too large; make fewer logos or several sheets");
    }

    Pixmap sheet = MakeSheet(layout);
    const bool showProgress = isatty(STDERR_FILENO) != 0;
    std::ostringstream list;
    bool anyLost = false; // under --strict, some logo was left out
    for (int32_t i = 0; i < count; ++i) {
        if (showProgress) std::cerr << "\rlogo " << (i + 1) << "/" << count << "   " << std::flush;
        const SheetCell& cell = cells[static_cast<size_t>(i)];
        const std::string& code = codes[static_cast<size_t>(i)];
        const LogoImage image =
            renderer.Render(cell.Title, cell.Settings, options.ExportScale, fontFiles[static_cast<size_t>(i)], cell.Look);
        const LogoLosses losses = LossesOf(image);
        if (losses.Any()) {
            if (showProgress) std::cerr << "\r" << std::string(30, ' ') << "\r";
            std::cerr << "glyphmint-cli " << command << ": " << (options.Strict ? "error" : "warning") << ": logo "
                      << (i + 1) << " \"" << PrintableTitle(cell.Title) << "\": "
                      << DescribeLosses(losses, image.FontFile) << "\n";
            if (options.Strict) {
                // Its cell stays empty and the list skips it: nothing to pick.
                anyLost = true;
                continue;
            }
        }
        const Pixmap shrunk = ResizeByAreaAverage(image.Pixels, layout.LogoWidth, layout.LogoHeight);
        DrawSheetCell(sheet, layout, fonts, i, i + 1, shrunk, cell.Title, code);
        list << (i + 1) << "\t" << PrintableTitle(cell.Title) << "\t" << code << "\t" << image.FontFile << "\n";
    }
    if (showProgress) std::cerr << "\r" << std::string(30, ' ') << "\r" << std::flush;

    // Writes the sheet's PNG or its list: never over an existing file unless
    // --force. False when the name was taken.
    auto write = [&](const std::string& path, const std::string& bytes) {
        if (options.Force) {
            const Status written = WriteFileAtomically(path, bytes.data(), bytes.size());
            if (!written) fail(written.Error());
            return true;
        }
        const Result<WriteOutcome> outcome = WriteNewFile(path, bytes.data(), bytes.size());
        if (!outcome) fail(outcome.Error());
        return *outcome == WriteOutcome::Written;
    };
    const Result<std::vector<uint8_t>> png = EncodeLogoFile(sheet, std::nullopt);
    if (!png) fail(options.Output + ": " + png.Error());
    if (!write(options.Output, std::string(png->begin(), png->end()))) fail(options.Output + ExistsAdvice);
    // Written like the PNG files, so a failure never leaves half a list.
    const std::string listText = list.str();
    if (!write(listPath, listText)) {
        // The sheet without its list would be half a result.
        std::remove(options.Output.c_str());
        fail(listPath + ExistsAdvice);
    }
    std::cout << listText << std::flush;
    if (anyLost) {
        std::cerr << "glyphmint-cli " << command
                  << ": --strict: logos with missing glyphs or unfitted words were left out\n";
        throw CLI::RuntimeError(WorkFailed);
    }
}

} // namespace glyphmint::cli
