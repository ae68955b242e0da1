// glyphmint-cli dataset-export: a dataset's labels.jsonl in the formats that
// training tools read.
//
// coco: one COCO detection file (dataset/coco.h): categories 1 "word"
// (space-separated words), 2 "line" (layout words) and, with --chars, 3
// "char", each annotation with its RLE segmentation from the image's mask.
// With and without characters they are different files (coco.json and
// coco-chars.json), so exporting one never replaces the other. Labels keep
// no pixels, so each image is rendered again from its title, settings and
// scale; the fonts folder must still pick the font the labels name.
//
// recognition: one line per image whose drawn transcript is not empty,
// "image path<TAB>transcript", paths relative to the dataset folder, for
// text-recognition tools.
//
// --masks: DIR/masks/NNNNNNN.png beside each image, an 8-bit grey PNG whose
// value k marks the pixels where the image shows word k (dataset/word_mask.h),
// from the same renders.
//
// Nothing is replaced that would change: a file (or mask) that exists with
// other bytes is an error unless --force, and one with the same bytes is
// left as it is, so running an export again is harmless. A failed export
// removes the files it made.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "cli/commands.h"
#include "dataset/coco.h"
#include "dataset/image_labels.h"
#include "dataset/labels.h"
#include "dataset/word_mask.h"
#include "platform/files.h"
#include "platform/png_io.h"
#include "render/assets.h"
#include "render/renderer.h"
#include "state/logo_code.h"
#include "state/settings.h"
#include "text/unicode.h"

namespace glyphmint::cli {

namespace {

using namespace glyphmint::dataset;
using Json = nlohmann::ordered_json;

struct ExportOptions {
    std::string Dir;
    std::string Format = "coco";
    std::string Output;
    bool Chars = false;
    bool Masks = false;
    bool Force = false;
    std::string FontsDir; // the three set by AddAssetOptions
    std::string Palette;
    std::string FallbackDir;
};

const std::string ExistsAdvice = " exists with other content; it was left as it is (choose another --output, or "
                                 "add --force to replace it)";

// The files this export made, removed again when it fails, so that a failed
// export leaves the dataset folder as it found it.
class MadeFiles {
public:
    MadeFiles() = default;
    MadeFiles(const MadeFiles&) = delete;
    MadeFiles& operator=(const MadeFiles&) = delete;
    ~MadeFiles() {
        if (kept_) return;
        std::error_code ec;
        // Newest first: a folder it made goes once the files in it have.
        for (auto path = paths_.rbegin(); path != paths_.rend(); ++path) std::filesystem::remove(*path, ec);
    }
    void Add(const std::string& path) { paths_.push_back(path); }
    void Keep() { kept_ = true; }

private:
    std::vector<std::string> paths_;
    bool kept_ = false;
};

// Whether `path` holds exactly `content`.
bool Holds(const std::string& path, const std::string& content) {
    const Result<std::vector<uint8_t>> bytes = ReadRegularFileBytes(path);
    return bytes && bytes->size() == content.size() &&
           std::equal(bytes->begin(), bytes->end(), content.begin(),
                      [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
}

// What writing `content` to `path` would do: false when the file already
// holds it; a failure when it holds something else and --force was not given.
bool NeedsWriting(const std::string& path, const std::string& content, bool force) {
    if (!FileExists(path)) return true;
    if (Holds(path, content)) return false;
    if (!force) FailWork(path + ExistsAdvice);
    return true;
}

// Writes `content` to `path` unless it holds it already, noting a file that
// did not exist before in `made`.
void WriteExport(const std::string& path, const std::string& content, bool force, MadeFiles& made) {
    const bool existed = FileExists(path);
    if (!NeedsWriting(path, content, force)) return;
    const Status written = WriteFileAtomically(path, content.data(), content.size());
    if (!written) FailWork(written.Error());
    if (!existed) made.Add(path);
}

// Every line of DIR/labels.jsonl, checked: a bad line or a number that
// comes twice ends the export before anything is written.
std::vector<ImageLabel> ReadLabels(const std::string& dir) {
    const std::string path = WithSlash(dir) + "labels.jsonl";
    std::ifstream in(path, std::ios::binary);
    if (!in) FailWork("cannot open " + path);
    std::vector<ImageLabel> labels;
    std::set<int32_t> numbers;
    std::string line;
    for (int64_t lineNumber = 1; std::getline(in, line); ++lineNumber) {
        if (line.empty()) continue;
        Result<ImageLabel> parsed = ParseLabelLine(line);
        if (!parsed) FailWork(path + ":" + std::to_string(lineNumber) + ": " + parsed.Error());
        ImageLabel label = std::move(parsed).Value();
        if (!numbers.insert(label.Number).second) {
            FailWork(path + ":" + std::to_string(lineNumber) + ": image number " + std::to_string(label.Number) +
                 " comes twice");
        }
        labels.push_back(std::move(label));
    }
    if (in.bad()) FailWork("cannot read " + path);
    return labels;
}

// A line from before labels said what is visible has no transcript; the
// dataset command brings such labels up to date.
const std::string& TranscriptOf(const ImageLabel& label) {
    if (!label.Transcript) {
        FailWork(label.Image + ": its label has no transcript (written by an older glyphmint-cli); run the same "
                 "'glyphmint-cli dataset' command with --skip-existing to label it again");
    }
    return *label.Transcript;
}

std::string RecognitionList(const std::vector<ImageLabel>& labels) {
    std::string list;
    for (const ImageLabel& label : labels) {
        const std::string& transcript = TranscriptOf(label);
        if (!transcript.empty()) list += label.Image + "\t" + PrintableTitle(Utf8ToUtf16(transcript)) + "\n";
    }
    return list;
}

// The faces as a code lists them: the font, then its fallback faces.
std::string FontName(const std::string& fontFile, const std::vector<std::string>& fallbacks) {
    return fontFile.empty() ? "the built-in font" : "'" + CodeFaceList(fontFile, fallbacks) + "'";
}

// Whether the render again gives the labelled image: a line of this
// version must come out byte for byte; an older one, which says nothing of
// visibility, in its size and word boxes.
bool SameImage(const ImageLabel& stored, const ImageLabel& fresh) {
    if (stored.Transcript) return FormatLabelLine(stored) == FormatLabelLine(fresh);
    if (stored.Width != fresh.Width || stored.Height != fresh.Height || stored.Words.size() != fresh.Words.size()) {
        return false;
    }
    for (size_t k = 0; k < stored.Words.size(); ++k) {
        if (stored.Words[k].Text != fresh.Words[k].Text || stored.Words[k].Box != fresh.Words[k].Box) return false;
    }
    return true;
}

// Renders every image again for what only pixels give: the masks (written
// as they come) and the COCO segmentations (added to `coco`).
void RenderAgain(const ExportOptions& options, const std::vector<ImageLabel>& labels, CocoFile* coco,
                 MadeFiles& made) {
    const LogoAssets assets = LoadCommandAssets(options.FontsDir, options.Palette, options.FallbackDir);
    const std::string dir = WithSlash(options.Dir);
    if (options.Masks && MakeFolder(dir + "masks")) made.Add(dir + "masks"); // removed last, once emptied
    // One thread renders them all: its fonts stay from image to image.
    RenderScratch scratch;
    scratch.KeepFonts(BatchWorkerFontLimits(static_cast<int64_t>(labels.size()), 1));
    for (const ImageLabel& label : labels) {
        const Result<LogoCode> settings = ParseLogoCode(label.Settings);
        if (!settings) FailWork(label.Image + ": " + settings.Error());
        LogoRequest request;
        request.Look = settings->Look;
        request.Title = Utf8ToUtf16(label.Title);
        request.Settings = settings->Settings;
        // The faces the code names, whatever their place in the folders now.
        request.FontFile = settings->FontFile;
        request.FallbackFaces = settings->FallbackFaces;
        request.Scale = label.Scale;
        MaskedImage masked = RenderWithWordMask(request, assets, scratch);
        // Another font draws other pixels: a mask from it would not fit the image.
        if (masked.Image.FontFile != label.FontFile || masked.Image.FallbackFaces != settings->FallbackFaces) {
            FailWork(label.Image + " was drawn with " + FontName(label.FontFile, settings->FallbackFaces) + ", but " + assets.FontsDir +
                     " now gives " + FontName(masked.Image.FontFile, masked.Image.FallbackFaces) +
                     "; rendering the images again needs the fonts the dataset was made with");
        }
        const ImageLabel fresh =
            MakeImageLabel(label.Number, request.Title, request.Settings, label.Scale, masked.Image);
        if (!SameImage(label, fresh)) {
            FailWork(label.Image + ": its title, settings and scale do not give the labelled image");
        }
        if (coco) coco->AddImage(fresh, masked);
        // The image's memory makes the next one.
        scratch.Recycle(std::move(masked.Image));
        if (!options.Masks) continue;
        const std::string path = dir + "masks/" + std::filesystem::path(label.Image).filename().string();
        const Result<std::vector<uint8_t>> bytes = WriteGreyPngMemory(masked.Mask);
        if (!bytes) FailWork(path + ": " + bytes.Error());
        WriteExport(path, std::string(bytes->begin(), bytes->end()), options.Force, made);
    }
}

// The file a format is exported to when --output does not say.
std::string DefaultExportPath(const ExportOptions& options) {
    const std::string dir = WithSlash(options.Dir);
    if (options.Format != "coco") return dir + "recognition.txt";
    return dir + (options.Chars ? "coco-chars.json" : "coco.json");
}

void Run(const ExportOptions& options) {
    const std::vector<ImageLabel> labels = ReadLabels(options.Dir);
    const bool coco = options.Format == "coco";
    const std::string output = !options.Output.empty() ? options.Output : DefaultExportPath(options);
    const bool toStandardOutput = output == "-";
    if (toStandardOutput && options.Force && !options.Masks) {
        FailUsage("--force replaces files; '--output -' without --masks writes none");
    }
    std::string content;
    if (!coco) {
        content = RecognitionList(labels);
        // Refused before the masks take their time.
        if (!toStandardOutput) NeedsWriting(output, content, options.Force);
    }
    MadeFiles made;
    std::optional<CocoFile> cocoFile;
    if (coco) cocoFile.emplace(options.Chars);
    if (coco || options.Masks) RenderAgain(options, labels, cocoFile ? &*cocoFile : nullptr, made);
    if (coco) content = cocoFile->Text();
    if (toStandardOutput) {
        WriteStandardOutput(content.data(), content.size());
    } else {
        WriteExport(output, content, options.Force, made);
        std::cout << output << "\n";
    }
    made.Keep();
}

void DefineDatasetExportCommand(CLI::App* sub) {
    auto options = std::make_shared<ExportOptions>();
    sub->footer(
        "Reads DIR/labels.jsonl (written by 'glyphmint-cli dataset') and writes\n"
        "  coco:        a COCO detection file, DIR/coco.json: category 1 'word' (each space-separated word that\n"
        "               is seen, its box the union of its characters'), 2 'line' (each layout word that is seen,\n"
        "               with its box); with --chars DIR/coco-chars.json, which adds category 3 'char' (each\n"
        "               visible character). Every annotation has its RLE \"segmentation\" (the pixels the image\n"
        "               shows of it), its \"area\" (their count), iscrowd 0 and what is seen of it in \"text\".\n"
        "               The images are rendered again for the segmentations;\n"
        "  recognition: DIR/recognition.txt, one line per image: image path<TAB>drawn transcript; an image\n"
        "               where nothing is seen has no line.\n"
        "--masks also writes DIR/masks/NNNNNNN.png per image: 8-bit grey, value k where the image shows word k\n"
        "(0 for background and shadows, a front word's shadow included). Rendering again uses --fonts and\n"
        "--palette, which must be those the dataset was made with.\n"
        "Each format has its own file, so one export never replaces another's. A file (or mask) that exists\n"
        "with other content is an error and is left as it is unless --force is given; one with the same\n"
        "content is left alone. A failed export removes the files it made.\n"
        "The written file's path goes to standard output; with '--output -' the file itself does.\n"
        "Exit status: 0 done, 1 labels.jsonl could not be read or is malformed, a file exists, or a file could\n"
        "not be written, 2 bad arguments.");
    sub->add_option("dir", options->Dir, "the dataset folder")->required();
    sub->add_option("--format", options->Format, "coco (default) or recognition")
        ->check(CLI::IsMember({"coco", "recognition"}));
    auto* chars = sub->add_flag("--chars", options->Chars, "coco: add the category 'char' (to coco-chars.json)");
    AddOutputOption(*sub, options->Output, "the exported file instead of the dataset folder's");
    sub->add_flag("--masks", options->Masks, "also write a word mask PNG per image into DIR/masks/");
    AddForceOption(*sub, options->Force);
    AddAssetOptions(*sub, options->FontsDir, options->Palette, options->FallbackDir);
    OnRun(*sub, [options, chars, sub] {
        ReuseFreedMemory();
        if (options->Format != "coco" && chars->count() > 0) FailUsage("--chars applies to --format coco only");
        // The fonts and palette are only used to render the images again.
        if (!options->Masks && options->Format != "coco") {
            for (const char* name : {"--fonts", "--palette"}) {
                if (Given(*sub, name) > 0) {
                    FailUsage(std::string(name) + " is for --format coco and --masks, which render the images again");
                }
            }
        }
        Run(*options);
    });
}

} // namespace

const CommandDefinition DatasetExportCommand{"dataset-export", "Write a dataset's labels in a standard format.",
                                             DefineDatasetExportCommand};

} // namespace glyphmint::cli
