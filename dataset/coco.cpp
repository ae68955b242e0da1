// COCO files: see coco.h.
#include "dataset/coco.h"

#include <algorithm>
#include <optional>

#include "dataset/transcript.h"

namespace glyphmint::dataset {

namespace {

constexpr int32_t WordCategory = 1;
constexpr int32_t LineCategory = 2;
constexpr int32_t CharCategory = 3;

LabelBox Union(const LabelBox& a, const LabelBox& b) {
    const int32_t x0 = std::min(a.X, b.X), y0 = std::min(a.Y, b.Y);
    const int32_t x1 = std::max(a.X + a.Width, b.X + b.Width), y1 = std::max(a.Y + a.Height, b.Y + b.Height);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

std::vector<uint32_t> ColumnMajorRuns(int32_t width, int32_t height, const LabelBox& box,
                                      const std::function<bool(int32_t x, int32_t y)>& inside) {
    std::vector<uint32_t> counts;
    bool current = false; // the runs begin with 0s, though that run may be empty
    uint32_t run = 0;
    const auto add = [&](bool value, uint32_t length) {
        if (value != current) {
            counts.push_back(run);
            run = 0;
            current = value;
        }
        run += length;
    };
    for (int32_t x = 0; x < width; ++x) {
        // Columns beside the box hold nothing: one step each.
        if (x < box.X || x >= box.X + box.Width) {
            add(false, static_cast<uint32_t>(height));
            continue;
        }
        for (int32_t y = 0; y < height; ++y) add(y >= box.Y && y < box.Y + box.Height && inside(x, y), 1);
    }
    counts.push_back(run);
    return counts;
}

CocoFile::CocoFile(bool withChars) : withChars_(withChars) {}

void CocoFile::Annotate(int32_t imageId, int32_t category, const LabelBox& box, const std::string& text,
                        const GreyImage& mask, const std::function<bool(size_t offset)>& owns) {
    int64_t area = 0;
    const std::vector<uint32_t> counts = ColumnMajorRuns(mask.Width, mask.Height, box, [&](int32_t x, int32_t y) {
        const bool in = owns(static_cast<size_t>(y) * static_cast<size_t>(mask.Width) + static_cast<size_t>(x));
        area += in;
        return in;
    });
    annotations_.push_back(Json{{"id", nextId_++},
                                {"image_id", imageId},
                                {"category_id", category},
                                {"bbox", Json::array({box.X, box.Y, box.Width, box.Height})},
                                {"area", area},
                                {"segmentation", Json{{"counts", counts}, {"size", {mask.Height, mask.Width}}}},
                                {"iscrowd", 0},
                                {"text", text}});
}

void CocoFile::AddImage(const ImageLabel& label, const MaskedImage& masked) {
    const std::vector<uint8_t>& words = masked.Mask.Values;
    const std::vector<uint32_t>& chars = masked.Characters;
    images_.push_back(
        Json{{"id", label.Number}, {"file_name", label.Image}, {"width", label.Width}, {"height", label.Height}});
    for (size_t k = 0; k < label.Words.size(); ++k) {
        const WordLabel& line = label.Words[k];
        const auto number = static_cast<uint8_t>(k + 1);
        const std::string lineText = SeenText(line);
        if (lineText.empty() || !line.Box) continue;
        Annotate(label.Number, LineCategory, *line.Box, lineText, masked.Mask,
                 [&](size_t offset) { return words[offset] == number; });
        for (const CharSpan& span : SpaceSeparatedWords(line)) {
            const std::string wordText = SeenText(line, span);
            if (wordText.empty()) continue;
            std::optional<LabelBox> box;
            for (size_t i = span.First; i < span.End; ++i) {
                const std::optional<LabelBox>& charBox = line.Chars[i].Box;
                if (charBox) box = box ? Union(*box, *charBox) : *charBox;
            }
            if (!box) continue;
            Annotate(label.Number, WordCategory, *box, wordText, masked.Mask, [&](size_t offset) {
                return words[offset] == number && chars[offset] > span.First && chars[offset] <= span.End;
            });
            if (!withChars_) continue;
            for (size_t i = span.First; i < span.End; ++i) {
                const CharLabel& character = line.Chars[i];
                if (!character.Visible || !character.Box) continue;
                Annotate(label.Number, CharCategory, *character.Box, character.Text, masked.Mask,
                         [&](size_t offset) { return words[offset] == number && chars[offset] == i + 1; });
            }
        }
    }
}

std::string CocoFile::Text() const {
    Json categories = Json::array({Json{{"id", WordCategory}, {"name", "word"}, {"supercategory", "text"}},
                                   Json{{"id", LineCategory}, {"name", "line"}, {"supercategory", "text"}}});
    if (withChars_) categories.push_back(Json{{"id", CharCategory}, {"name", "char"}, {"supercategory", "text"}});
    const Json coco{{"info", Json{{"description", "Glyphmint logo dataset"}}},
                    {"images", images_},
                    {"annotations", annotations_},
                    {"categories", std::move(categories)}};
    return coco.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace glyphmint::dataset
