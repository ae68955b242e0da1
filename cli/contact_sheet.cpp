#include "cli/contact_sheet.h"

#include <unistd.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "cli/commands.h"
#include "cli/render_setup.h"
#include "platform/files.h"
#include "platform/png_io.h"
#include "render/output.h"
#include "render/sheet.h"

namespace glyphmint::cli {

namespace {

// Pixel sizes of the label fonts: the smallest at which the built-in face's
// digits and capitals stay clearly apart.
constexpr int32_t TitleFontSize = 12;
constexpr int32_t CodeFontSize = 10;

std::string ListPathFor(const std::string& sheetPath) {
    const std::string extension = ".png";
    if (sheetPath.size() > extension.size() &&
        sheetPath.compare(sheetPath.size() - extension.size(), extension.size(), extension) == 0) {
        return sheetPath.substr(0, sheetPath.size() - extension.size()) + ".txt";
    }
    return sheetPath + ".txt";
}

} // namespace

void AddContactSheetOptions(CLI::App& sub, ContactSheetOptions& options, bool withScale) {
    if (withScale) {
        sub.add_option("--scale", options.Scale, "render scale of the logos, 1 or 2 (default 1)")
            ->check(CLI::Range(1, 2));
    }
    sub.add_option("--columns", options.Columns, "logos per row (default 6 at scale 1, 3 at scale 2)")
        ->check(CLI::Range(1, 64));
    AddAssetOptions(sub, options.FontsDir, options.Palette);
    sub.add_option("--output", options.Output, "the sheet PNG (default sheet.png)");
    sub.add_option("--list", options.List, "the list of logos (default: the sheet's name with .txt)");
}

void WriteContactSheet(const std::vector<SheetCell>& cells, const ContactSheetOptions& options,
                       const std::string& command) {
    auto fail = [&command](const std::string& message) {
        std::cerr << "glyphmint-cli " << command << ": " << message << "\n";
        throw CLI::RuntimeError(WorkFailed);
    };
    const std::string listPath = options.List.empty() ? ListPathFor(options.Output) : options.List;
    if (listPath == options.Output) throw CLI::ValidationError("--list", "must not be the sheet's own file");
    const int32_t count = static_cast<int32_t>(cells.size());
    std::vector<std::string> codes;
    for (const SheetCell& cell : cells) codes.push_back(FormatSettingsCode(cell.Settings));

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

    CliRenderer renderer("glyphmint-cli " + command, options.FontsDir, options.Palette);

    Pixmap sheet = MakeSheet(layout);
    const bool showProgress = isatty(STDERR_FILENO) != 0;
    std::ostringstream list;
    for (int32_t i = 0; i < count; ++i) {
        if (showProgress) std::cerr << "\rlogo " << (i + 1) << "/" << count << "   " << std::flush;
        const SheetCell& cell = cells[static_cast<size_t>(i)];
        const std::string& code = codes[static_cast<size_t>(i)];
        const LogoImage image = renderer.Render(cell.Title, cell.Settings, options.Scale);
        DrawSheetCell(sheet, layout, fonts, i, i + 1, image.Pixels, cell.Title, code);
        list << (i + 1) << "\t" << PrintableTitle(cell.Title) << "\t" << code << "\t" << image.FontFile << "\n";
    }
    if (showProgress) std::cerr << "\r" << std::string(30, ' ') << "\r" << std::flush;

    std::string error;

    if (!WritePngFile(options.Output, sheet, error, LogoPngOptions())) fail(error);
    // Written like the PNG files, so a failure never leaves half a list.
    const std::string listText = list.str();
    if (!WriteFileAtomically(listPath, listText.data(), listText.size(), error)) fail(error);
    std::cout << listText << std::flush;
}

} // namespace glyphmint::cli
