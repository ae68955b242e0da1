// A dataset's labels as one COCO detection file, with segmentations.
//
// Categories, with ids that never change:
//   1 "word": a space-separated word of the drawn text; its box is the union
//             of its characters' boxes and its text what is seen of it
//             (dataset/transcript.h);
//   2 "line": a layout word (one line of the logo, which may hold spaces),
//             with its label box and its seen text;
//   3 "char": with characters only, a visible character with its box.
// A word or line is annotated when something of it is seen, a character when
// it is visible, so an image with an empty transcript has no annotation.
// Each annotation's "segmentation" is COCO's uncompressed RLE of the pixels
// the image's mask gives it ({"counts":[...],"size":[height,width]}, runs
// down the columns from the top-left corner, the first run of 0s), its
// "area" the number of those pixels, "iscrowd" 0, and "text" its seen text.
// Ids count from 1 in image order, and within an image line by line: the
// line, then each of its words followed by its characters.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dataset/labels.h"
#include "dataset/word_mask.h"

namespace glyphmint::dataset {

// COCO's uncompressed RLE counts of the pixels of a width x height image
// where `inside(x, y)` holds, all of which lie in `box`: the lengths of
// alternating runs of 0s and 1s in column-major order, beginning with 0s.
std::vector<uint32_t> ColumnMajorRuns(int32_t width, int32_t height, const LabelBox& box,
                                      const std::function<bool(int32_t x, int32_t y)>& inside);

class CocoFile {
public:
    explicit CocoFile(bool withChars);
    // `label` describes the image `masked` holds.
    void AddImage(const ImageLabel& label, const MaskedImage& masked);
    // The whole file, one line of JSON and a line break.
    std::string Text() const;

private:
    using Json = nlohmann::ordered_json;
    void Annotate(int32_t imageId, int32_t category, const LabelBox& box, const std::string& text,
                  const GreyImage& mask, const std::function<bool(size_t offset)>& owns);

    bool withChars_;
    Json images_ = Json::array();
    Json annotations_ = Json::array();
    int64_t nextId_ = 1;
};

} // namespace glyphmint::dataset
