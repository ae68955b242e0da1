// The labels of a logo dataset: one JSON object a line in DIR/labels.jsonl,
// lines in image order, written by `glyphmint-cli dataset` and read by
// `glyphmint-cli dataset-export`.
//
// A line, with keys always in this order and no spaces (so equal datasets
// give equal bytes, and lines sort by their image):
//
//   {"image":"images/0000001.png","number":1,"width":256,"height":128,"scale":1,
//    "title":"Iron Tide","settings":"<settings code>","font":"Name.ttf" or null,
//    "words":[{"text":"Iron","layer":2,"rule":4,"size":17,"colour":"#RRGGBB",
//              "box":[x,y,w,h] or null,"box_with_shadow":[x,y,w,h] or null,"cut":false,
//              "chars":[{"char":"I","drawn":true,"box":[x,y,w,h] or null}, ...]}, ...]}
//
// Boxes are [left, top, width, height] in image pixels, x to the right and
// y down from the top-left corner. "box" is the tight box of the word's drawn
// pixels without its shadow and "box_with_shadow" with it; null when the word
// put no pixel into the image. "font" is the font file's bare name, null for
// the built-in font. Words are listed in title order (word k is the k-th
// word), "layer" is the order in which the word was composited (1 first, in
// front of the later ones), "rule" the placement rule, "size" the final size
// index and "colour" the word's colour. "cut" says the frame edge cut off
// part of the word. A character the font has no glyph for is "drawn":false
// and has no box; a drawn character's box is its glyph's drawn position and
// size, clipped to the image (null when wholly outside it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace glyphmint::dataset {

struct LabelBox {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const LabelBox&) const = default;
};

struct CharLabel {
    std::string Text; // UTF-8, one character
    bool Drawn = false;
    std::optional<LabelBox> Box;
    bool operator==(const CharLabel&) const = default;
};

struct WordLabel {
    std::string Text; // UTF-8
    int32_t Layer = 0;
    int32_t Rule = 0;
    int32_t SizeIndex = 0;
    uint32_t Colour = 0; // 0xRRGGBB
    std::optional<LabelBox> Box;
    std::optional<LabelBox> ShadowBox;
    bool Cut = false;
    std::vector<CharLabel> Chars;
    bool operator==(const WordLabel&) const = default;
};

struct ImageLabel {
    std::string Image; // path relative to the dataset folder
    int32_t Number = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Scale = 0;
    std::string Title; // UTF-8
    std::string Settings;
    std::string FontFile; // "" for the built-in font
    std::vector<WordLabel> Words;
    bool operator==(const ImageLabel&) const = default;
};

// The image's path inside the dataset folder: images/ and the number in
// seven digits, so names sort in image order up to ten million images.
std::string DatasetImagePath(int32_t number);

// One line of labels.jsonl, without its line break.
std::string FormatLabelLine(const ImageLabel& label);

// Reads one line back; fails when the line is not JSON or a field is
// missing or of the wrong kind.
Result<ImageLabel> ParseLabelLine(const std::string& line);

} // namespace glyphmint::dataset
