#include "cli/contact_sheet.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/report.h"
#include "platform/files.h"
#include "platform/png_io.h"
#include "render/assets.h"
#include "render/batch_runner.h"
#include "render/fallback_face_names.h"
#include "render/losses.h"
#include "render/output.h"
#include "render/renderer.h"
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

// The folder a file is to be written into, checked before the work: a
// sheet rendered for a list that cannot be written would be thrown away.
void CheckFolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !IsDirectory(folder.string())) {
        FailWork("cannot write " + path + ": there is no folder '" + folder.string() + "'; nothing was written");
    }
}

// Workers that render each cell's logo at the export scale and shrink it
// into its slot of `shrunkCells` (the job number's, from 1), which no other
// worker touches. A logo that lost characters or words is told; under
// `strict` it is left out and its slot stays empty. The messages carry the
// command's prefix, read here on the calling thread. Each of the `workers`
// keeps its fonts from logo to logo, within its share of BatchFontBytes.
JobRendererFactory CellRenderer(std::shared_ptr<const LogoAssets> assets, int32_t exportScale, bool strict,
                                const SheetLayout& layout, std::vector<Pixmap>& shrunkCells, int64_t workers) {
    const int64_t jobs = static_cast<int64_t>(shrunkCells.size());
    const std::string prefix = MessagePrefix();
    const int32_t width = layout.LogoWidth;
    const int32_t height = layout.LogoHeight;
    const FontCacheLimits kept = BatchWorkerFontLimits(jobs, workers);
    return [=, &shrunkCells]() -> JobRenderer {
        auto scratch = std::make_shared<RenderScratch>();
        scratch->KeepFonts(kept);
        return [=, &shrunkCells](const BatchJob& job, FollowUpLane*) {
            LogoRequest request;
            request.Title = job.Title;
            request.Settings = job.Settings;
            UseFaces(request, job.NamedFont, job.Faces);
            request.Look = job.Look;
            request.Scale = exportScale;
            LogoImage image = RenderLogoImage(request, *assets, *scratch);
            JobOutcome outcome;
            outcome.FontFile = image.FontFile;
            outcome.FallbackFaces = image.FallbackFaces;
            outcome.Look = image.Look;
            // The runner tells each of these once a batch.
            for (const FontNotice& notice : image.Notices) {
                outcome.Notices.push_back(prefix + "warning: " + DescribeFontNotice(notice));
            }
            const LogoLosses losses = LossesOf(image, request.FallbackSearch);
            if (losses.Any()) {
                outcome.LossReports.push_back(
                    prefix + LogoLossLine(strict, job.Number, job.Title, 0, losses, image.FontFile));
                if (strict) {
                    outcome.LeftOut = true;
                    return outcome;
                }
            }
            shrunkCells[static_cast<size_t>(job.Number - 1)] = ResizeByAreaAverage(image.Pixels, width, height);
            // The logo's memory makes the worker's next one.
            scratch->Recycle(std::move(image));
            return outcome;
        };
    };
}

} // namespace

void AddContactSheetOptions(CLI::App& sub, ContactSheetOptions& options, bool withScale) {
    if (withScale) AddScaleOption(sub, options.Scale, 2, "1");
    AddWholeNumberOption(sub, "--export-scale", options.ExportScale, 1, 8,
                         "the scale 1 to 8 the logos are rendered at and will be exported at (default 4)");
    AddWholeNumberOption(sub, "--columns", options.Columns, 1, 64, "logos per row, 1 to 64 (default 6 at scale 1, 3 at scale 2)");
    AddAssetOptions(sub, options.FontsDir, options.Palette, options.FallbackDir);
    AddFaceOptions(sub, options.Faces);
    AddOutputOption(sub, options.Output, "the sheet PNG (default sheet.png)");
    sub.add_option("--list", options.List,
                   "the list of logos (default: the sheet's name with .txt; none for '--output -', whose list goes "
                   "to standard error)")
        ->check(CLI::Validator(
            [](std::string& path) {
                if (path.empty()) FailUsage("--list expects a file name, got nothing");
                return std::string();
            },
            ""));
    AddForceOption(sub, options.Force);
    AddStrictOption(sub, options.Strict);
}

void WriteContactSheet(const std::vector<SheetCell>& cells, const ContactSheetOptions& options) {
    const bool toStandardOutput = options.Output == "-";
    const std::string listPath = !options.List.empty() ? options.List : toStandardOutput ? "" : ListPathFor(options.Output);
    if (listPath == options.Output) FailUsage("--list must not be the sheet's own file");
    if (options.Force && toStandardOutput && options.List.empty()) {
        FailUsage("--force replaces the sheet or list files; '--output -' without --list writes neither");
    }
    std::vector<std::string> files;
    if (!toStandardOutput) files.push_back(options.Output);
    if (!listPath.empty()) files.push_back(listPath);
    // Told before the work; the writes themselves check again, atomically.
    for (const std::string& path : files) {
        if (!options.Force && FileExists(path)) FailWork(path + ExistsAdvice);
        CheckFolderOf(path);
    }
    const int32_t count = static_cast<int32_t>(cells.size());
    const auto assets = std::make_shared<const LogoAssets>(LoadCommandAssets(options.FontsDir, options.Palette, options.FallbackDir));
    // The font is known before the render (a covering font aside): the
    // code on the sheet names it.
    std::string longestFallback;
    for (const std::string_view name : FallbackFaceNames) {
        if (name.size() > longestFallback.size()) longestFallback = name;
    }
    std::vector<std::string> fontFiles;
    std::vector<std::string> codes;
    for (const SheetCell& cell : cells) {
        // Cells are 2:1 like the usual frame; another canvas would be
        // squeezed out of shape.
        if (cell.Look.Canvas) {
            FailUsage("--settings: a contact sheet shows 256 x 128 frames; a code with canvas= is rendered with "
                      "'render' or 'vary --out-dir'");
        }
        if (const std::string missing = MissingNamedFont(assets->FontsDir, assets->FallbackDir, cell.NamedFont,
                                                         cell.Faces.FallbackFaces);
            !missing.empty()) {
            FailWork(missing);
        }
        fontFiles.push_back(assets->Fonts->Choose(cell.Settings[FontIndex], cell.NamedFont));
        // The labels are laid out before the render decides a fitted
        // plate's margin: room is kept for the longest it can be written.
        Style longest = cell.Look;
        if (longest.Plate && longest.Plate->FitToFrame) longest.Plate->Margin = 0;
        // Nor are the faces a search finds known yet: room is kept for one
        // more, which most titles need at most; a longer code is cut short
        // on the sheet and whole in the list.
        std::vector<std::string> faces = cell.Faces.FallbackFaces;
        if (cell.Faces.FallbackSearch) faces.push_back(longestFallback);
        codes.push_back(AppendStyleSuffix(FormatSettingsCode(cell.Settings, fontFiles.back(), faces), longest));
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
        FailUsage("--count: a sheet of " + std::to_string(count) + " logos would be " + std::to_string(layout.Width) +
                  " x " + std::to_string(layout.Height) + " pixels, too large; make fewer logos or several sheets");
    }

    // One job a cell. A worker leaves its cell's shrunk pixels in the
    // cell's slot; the sheet is drawn and the list made as the jobs are
    // emitted, in cell order, so neither depends on the number of threads.
    std::vector<Pixmap> shrunkCells(static_cast<size_t>(count));
    const auto makeJob = [&](int32_t number) {
        const size_t i = static_cast<size_t>(number - 1);
        BatchJob job;
        job.Number = number;
        job.Title = cells[i].Title;
        job.Settings = cells[i].Settings;
        // A covering font is chosen by the render, which may move on from
        // the folder's pick.
        job.NamedFont = cells[i].Faces.CoveringFonts ? cells[i].NamedFont : fontFiles[i];
        job.Faces = cells[i].Faces;
        job.Look = cells[i].Look;
        job.Scales = {options.ExportScale};
        return job;
    };
    BatchOptions batch;
    batch.Jobs = JobsOrCores(options.Jobs);
    const JobRendererFactory makeRenderer = CellRenderer(assets, options.ExportScale, options.Strict, layout, shrunkCells,
                                                         std::min<int64_t>(batch.Jobs, count));

    Pixmap sheet = MakeSheet(layout);
    std::ostringstream list;
    const auto drawCell = [&](const BatchJob& job, const JobOutcome& outcome) -> std::string {
        // A cell --strict left out stays empty and the list skips it: nothing to pick.
        if (outcome.LeftOut) return {};
        const int32_t i = job.Number - 1;
        Pixmap& shrunk = shrunkCells[static_cast<size_t>(i)];
        const std::string code = OutcomeCode(job, outcome);
        DrawSheetCell(sheet, layout, fonts, i, job.Number, shrunk, job.Title, code);
        shrunk = Pixmap{}; // drawn: its memory is not needed again
        list << job.Number << "\t" << PrintableTitle(job.Title) << "\t" << code << "\t"
             << outcome.FontFile << "\n";
        return {};
    };
    const bool progress = isatty(STDERR_FILENO) != 0;
    const BatchResult result = RunBatch(count, makeJob, batch, makeRenderer, ReportOnTerminal(progress, drawCell));
    ClearProgress(progress);
    if (!result.Error.empty()) FailWork(result.Error);
    const bool anyLost = result.LeftOut > 0; // under --strict, some logo was left out

    // Writes the sheet's PNG or its list: never over an existing file unless
    // --force. False, with `error` set, when it was not written.
    std::string error;
    auto write = [&](const std::string& path, const std::string& bytes) {
        if (options.Force) {
            const Status written = WriteFileAtomically(path, bytes.data(), bytes.size());
            if (!written) error = written.Error();
            return static_cast<bool>(written);
        }
        const Result<WriteOutcome> outcome = WriteNewFile(path, bytes.data(), bytes.size());
        if (!outcome) {
            error = outcome.Error();
            return false;
        }
        if (*outcome == WriteOutcome::Taken) error = path + ExistsAdvice;
        return *outcome == WriteOutcome::Written;
    };
    const Result<std::vector<uint8_t>> encoded = EncodeLogoFile(sheet, std::nullopt);
    if (!encoded) FailWork(options.Output + ": " + encoded.Error());
    const std::vector<uint8_t>& png = *encoded;
    const std::string listText = list.str();
    if (toStandardOutput) {
        WriteStandardOutput(png.data(), png.size());
    } else if (!write(options.Output, std::string(png.begin(), png.end()))) {
        FailWork(error);
    }
    // Written like the PNG files, so a failure never leaves half a list.
    if (!listPath.empty() && !write(listPath, listText)) {
        // The sheet without its list would be half a result.
        if (!toStandardOutput) std::remove(options.Output.c_str());
        FailWork(error + "; the sheet was not kept");
    }
    // The list goes where the picture does not.
    (toStandardOutput ? std::cerr : std::cout) << listText << std::flush;
    if (anyLost) FailStrict(result.LeftOut, "logo");
}

} // namespace glyphmint::cli
