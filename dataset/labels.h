// The labels of a logo dataset: one JSON object a line in DIR/labels.jsonl,
// lines in image order, written by `glyphmint-cli dataset` and read by
// `glyphmint-cli dataset-export`.
//
// A line, with keys always in this order and no spaces (so equal datasets
// give equal bytes, and lines sort by their image):
//
//   {"image":"images/0000001.png","number":1,"width":256,"height":128,"scale":1,
//    "title":"Iron Tide","transcript":"Iron Tide","settings":"<settings code>","font":"Name.ttf" or null,
//    "words":[{"text":"Iron","layer":2,"rule":4,"size":17,"colour":"#RRGGBB",
//              "box":[x,y,w,h] or null,"box_with_shadow":[x,y,w,h] or null,"cut":false,
//              "visible":true,"visible_fraction":1.0,
//              "chars":[{"char":"I","index":0,"face":null or "Face.ttf","drawn":true,
//                        "box":[x,y,w,h] or null,"visible":true,"visible_fraction":1.0,"why":null}, ...]},
//             ...]}
//
// Boxes are [left, top, width, height] in image pixels, x to the right and
// y down from the top-left corner. "box" is the tight box of the word's drawn
// pixels without its shadow and "box_with_shadow" with it; null when the word
// put no pixel into the image. "font" is the font file's bare name, null for
// the built-in font. Words are listed in title order (word k is the k-th
// word), "layer" is the order in which the word was composited (1 first, in
// front of the later ones), "rule" the placement rule, "size" the final size
// index and "colour" the word's colour. "cut" says the frame edge cut off
// part of the word.
//
// "chars" are the word's characters, grapheme clusters (a letter with its
// marks, an emoji sequence), in the order they were drawn from left to
// right, so a right-to-left word lists its last character first. "char" is
// the cluster's text as drawn, "index" its place in reading order from 0,
// and "face" the fallback face that drew it: null when the word's own font
// did (the font of "font"), else a name the settings code lists after it.
//
// What can be seen: a word or character is "visible" when it owns at least
// one pixel of the image's mask (dataset/word_mask.h), and
// "visible_fraction" is the share of the pixels it drew (inside the frame or
// not) that the mask gives it, rounded to four decimals; 0 when it drew none.
// A character's box is the tight box of the pixels it drew, its outline
// included, clipped to the image; hidden parts count, so a character covered
// by a front word keeps its box. A character that put no pixel into the image
// is "drawn":false and has no box; "why" says why a character is not visible
// (null when it is): "no_glyph" (the font lacks it), "no_ink" (a space, or a
// glyph without pixels), "keyed_out" (its word is black and keyed out),
// "outside_frame", "hidden" (drawn, but covered by a front word or its
// shadow, or the colour of the plate behind it). "transcript" is what a
// reader sees: the visible grapheme clusters of each space-separated word
// (dataset/transcript.h) in reading order, words joined by one space in
// title order.
//
// Lines written before labels said what is visible have no "transcript" and
// no visibility keys; they are still read, with no transcript. Lines written
// before characters were clusters have no "index" and "face": their "chars"
// are code points in reading order, and they are read and written back so.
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

// Why a character is not visible, as "why" names it.
enum class HiddenBecause { Visible, NoGlyph, NoInk, KeyedOut, OutsideFrame, Hidden };

struct CharLabel {
    std::string Text; // UTF-8, one grapheme cluster (one code point on a line without indexes)
    bool Drawn = false; // put pixels into the image
    std::optional<LabelBox> Box;
    bool Visible = false;
    double VisibleFraction = 0;
    HiddenBecause Why = HiddenBecause::Visible;
    // Its place among the word's clusters in reading order; none on a line
    // from before characters were clusters.
    std::optional<uint32_t> Index = std::nullopt;
    std::optional<std::string> Face = std::nullopt; // the fallback face that drew it; none for the word's own font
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
    bool Visible = false;
    double VisibleFraction = 0;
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
    // UTF-8; none on a line from before visibility was labelled, whose
    // visibility fields are then unknown (read as not visible).
    std::optional<std::string> Transcript;
    std::string Settings;
    std::string FontFile; // "" for the built-in font
    std::vector<WordLabel> Words;
    bool operator==(const ImageLabel&) const = default;
};

// The image's path inside the dataset folder: images/ and the number in
// seven digits, so names sort in image order up to ten million images.
std::string DatasetImagePath(int32_t number);

// A fraction as the labels hold it: rounded to four decimals, so that it
// reads back as the same number and prints briefly.
double LabelFraction(int64_t part, int64_t whole);

// One line of labels.jsonl, without its line break, written from
// WriteLabelFields (dataset/label_fields.h); a front end with objects of its
// own (the Python module's dicts) builds them from those fields too, without
// a JSON value or text in between.
std::string FormatLabelLine(const ImageLabel& label);

// Reads one line back; fails when the line is not JSON or a field is
// missing or of the wrong kind.
Result<ImageLabel> ParseLabelLine(const std::string& line);

} // namespace glyphmint::dataset
