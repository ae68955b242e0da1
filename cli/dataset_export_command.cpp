// glyphmint-cli dataset-export: a dataset's labels.jsonl in the formats that
// training tools read.
//
// coco: one COCO detection file. Images keep their numbers as ids; every
// word with drawn pixels is an annotation of category 1 "word" with its box
// without the shadow, and with --chars every drawn character inside the
// image one of category 2 "char". There are no segmentations, so an
// annotation's area is its box's; iscrowd is always 0. Annotations carry
// their text in "text", and ids count from 1 in image, then word order.
//
// recognition: one line per image, "image path<TAB>title", paths relative to
// the dataset folder, for text-recognition tools.
//
// --masks: DIR/masks/NNNNNNN.png beside each image, an 8-bit grey PNG whose
// value k marks word k's own pixels (dataset/word_mask.h). The labels keep
// no pixels, so each image is rendered again from its title, settings and
// scale; the fonts folder must still pick the font the labels name.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "cli/commands.h"
#include "dataset/labels.h"
#include "dataset/word_mask.h"
#include "platform/files.h"
#include "platform/png_io.h"
#include "render/assets.h"
#include "render/renderer.h"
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
    std::string FontsDir = "fonts/";
    std::string Palette = "colours.png";
};

[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "glyphmint-cli dataset-export: " << message << "\n";
    throw CLI::RuntimeError(WorkFailed);
}

// Every line of DIR/labels.jsonl, checked: a bad line or a number that
// comes twice ends the export before anything is written.
std::vector<ImageLabel> ReadLabels(const std::string& dir) {
    const std::string path = WithSlash(dir) + "labels.jsonl";
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot open " + path);
    std::vector<ImageLabel> labels;
    std::set<int32_t> numbers;
    std::string line;
    for (int64_t lineNumber = 1; std::getline(in, line); ++lineNumber) {
        if (line.empty()) continue;
        Result<ImageLabel> parsed = ParseLabelLine(line);
        if (!parsed) Fail(path + ":" + std::to_string(lineNumber) + ": " + parsed.Error());
        ImageLabel label = std::move(parsed).Value();
        if (!numbers.insert(label.Number).second) {
            Fail(path + ":" + std::to_string(lineNumber) + ": image number " + std::to_string(label.Number) +
                 " comes twice");
        }
        labels.push_back(std::move(label));
    }
    if (in.bad()) Fail("cannot read " + path);
    return labels;
}

Json BoxArray(const LabelBox& box) { return Json::array({box.X, box.Y, box.Width, box.Height}); }

std::string CocoFile(const std::vector<ImageLabel>& labels, bool withChars) {
    Json images = Json::array();
    Json annotations = Json::array();
    int64_t nextId = 1;
    auto annotate = [&](int32_t imageId, int32_t category, const LabelBox& box, const std::string& text) {
        annotations.push_back(Json{{"id", nextId++},
                                   {"image_id", imageId},
                                   {"category_id", category},
                                   {"bbox", BoxArray(box)},
                                   {"area", static_cast<int64_t>(box.Width) * box.Height},
                                   {"iscrowd", 0},
                                   {"text", text}});
    };
    for (const ImageLabel& label : labels) {
        images.push_back(
            Json{{"id", label.Number}, {"file_name", label.Image}, {"width", label.Width}, {"height", label.Height}});
        for (const WordLabel& word : label.Words) {
            if (word.Box) annotate(label.Number, 1, *word.Box, word.Text);
            if (!withChars) continue;
            for (const CharLabel& character : word.Chars) {
                if (character.Drawn && character.Box) annotate(label.Number, 2, *character.Box, character.Text);
            }
        }
    }
    Json categories = Json::array({Json{{"id", 1}, {"name", "word"}, {"supercategory", "text"}}});
    if (withChars) categories.push_back(Json{{"id", 2}, {"name", "char"}, {"supercategory", "text"}});
    const Json coco{{"info", Json{{"description", "Glyphmint logo dataset"}}},
                    {"images", std::move(images)},
                    {"annotations", std::move(annotations)},
                    {"categories", std::move(categories)}};
    return coco.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string RecognitionList(const std::vector<ImageLabel>& labels) {
    std::string list;
    for (const ImageLabel& label : labels) {
        list += label.Image + "\t" + PrintableTitle(Utf8ToUtf16(label.Title)) + "\n";
    }
    return list;
}

std::string FontName(const std::string& fontFile) {
    return fontFile.empty() ? "the built-in font" : "'" + fontFile + "'";
}

void WriteMasks(const ExportOptions& options, const std::vector<ImageLabel>& labels) {
    LogoAssets assets;
    assets.FontsDir = WithSlash(options.FontsDir);
    const Result<PaletteTable> palette = LoadPaletteTable(options.Palette);
    if (!palette) Fail(palette.Error());
    assets.Palette = *palette;
    assets = WithFontCatalogue(std::move(assets));
    const std::string dir = WithSlash(options.Dir);
    std::error_code ec;
    std::filesystem::create_directories(dir + "masks", ec);
    if (ec || !IsDirectory(dir + "masks")) Fail("cannot create the folder '" + dir + "masks': " + ec.message());
    RenderScratch scratch;
    for (const ImageLabel& label : labels) {
        const StyleSplit split = SplitStyleSuffix(label.Settings);
        const Result<SettingsCode> settings = ParseSettingsCode(split.Code);
        if (!settings) Fail(label.Image + ": " + settings.Error());
        const Result<Style> look = ParseStyle(split.StyleText);
        if (!look) Fail(label.Image + ": " + look.Error());
        LogoRequest request;
        request.Look = *look;
        request.Title = Utf8ToUtf16(label.Title);
        request.Settings = settings->Settings;
        request.Scale = label.Scale;
        const MaskedImage masked = RenderWithWordMask(request, assets, scratch);
        // Another font draws other pixels: a mask from it would not fit the image.
        if (masked.Image.FontFile != label.FontFile) {
            Fail(label.Image + " was drawn with " + FontName(label.FontFile) + ", but " + assets.FontsDir +
                 " now gives " + FontName(masked.Image.FontFile) + "; masks need the fonts the dataset was made with");
        }
        if (masked.Mask.Width != label.Width || masked.Mask.Height != label.Height ||
            masked.Image.Words.size() != label.Words.size()) {
            Fail(label.Image + ": its title, settings and scale do not give the labelled image");
        }
        const std::string path = dir + "masks/" + std::filesystem::path(label.Image).filename().string();
        const Result<std::vector<uint8_t>> bytes = WriteGreyPngMemory(masked.Mask);
        if (!bytes) Fail(path + ": " + bytes.Error());
        const Status written = WriteFileAtomically(path, bytes->data(), bytes->size());
        if (!written) Fail(path + ": " + written.Error());
    }
}

void Run(const ExportOptions& options) {
    const std::vector<ImageLabel> labels = ReadLabels(options.Dir);
    if (options.Masks) WriteMasks(options, labels);
    const bool coco = options.Format == "coco";
    const std::string output =
        !options.Output.empty() ? options.Output : WithSlash(options.Dir) + (coco ? "coco.json" : "recognition.txt");
    const std::string content = coco ? CocoFile(labels, options.Chars) : RecognitionList(labels);
    const Status written = WriteFileAtomically(output, content.data(), content.size());
    if (!written) Fail(written.Error());
    std::cout << output << "\n";
}

} // namespace

void AddDatasetExportCommand(CLI::App& app) {
    auto options = std::make_shared<ExportOptions>();
    CLI::App* sub = app.add_subcommand("dataset-export", "Write a dataset's labels in a standard format.");
    sub->footer(
        "Reads DIR/labels.jsonl (written by 'glyphmint-cli dataset') and writes\n"
        "  coco:        a COCO detection file, DIR/coco.json: category 1 'word' (each word's box without its\n"
        "               shadow), with --chars also category 2 'char' (each drawn character's box); area is the\n"
        "               box's width x height, iscrowd 0, and each annotation's text is in \"text\";\n"
        "  recognition: DIR/recognition.txt, one line per image: image path<TAB>title.\n"
        "Words that put no pixel into their image and characters the font has no glyph for are left out.\n"
        "--masks also writes DIR/masks/NNNNNNN.png per image: 8-bit grey, value k where word k drew its own\n"
        "pixels (shadows are 0; where words overlap, the front one's). The images are rendered again for it,\n"
        "with --fonts and --palette, which must be those the dataset was made with.\n"
        "The written file's path goes to standard output.\n"
        "Exit status: 0 done, 1 labels.jsonl could not be read or is malformed, or the file could not be\n"
        "written, 2 bad arguments.");
    sub->add_option("dir", options->Dir, "the dataset folder")->required();
    sub->add_option("--format", options->Format, "coco (default) or recognition")
        ->check(CLI::IsMember({"coco", "recognition"}));
    auto* chars = sub->add_flag("--chars", options->Chars, "coco: add the category 'char'");
    sub->add_option("--output", options->Output, "write to this file instead");
    sub->add_flag("--masks", options->Masks, "also write a word mask PNG per image into DIR/masks/");
    sub->add_option("--fonts", options->FontsDir, "--masks: folder of .ttf fonts (default fonts/)");
    sub->add_option("--palette", options->Palette, "--masks: palette sheet PNG (default colours.png)");
    sub->callback([options, chars] {
        ReuseFreedMemory();
        if (options->Format != "coco" && chars->count() > 0) {
            throw CLI::ValidationError("--chars", "applies to --format coco only");
        }
        Run(*options);
    });
}

} // namespace glyphmint::cli
