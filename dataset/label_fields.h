// A label's fields in the order and form of its labels.jsonl line, handed
// to a writer: FormatLabelLine (labels.h) builds the line from them, and
// the Python module builds its dicts and lists straight from them, without
// a JSON value in between. One description of the line serves both, so
// the two cannot drift apart.
//
// A writer has BeginObject(), EndObject(), BeginArray(size_t count),
// EndArray(), Key(const char*) before each value of an object (the keys are
// string literals, the same pointer each time), and Int(int64_t),
// Bool(bool), Number(double), Text(std::string_view) and Null() for the
// values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dataset/labels.h"

namespace glyphmint::dataset {

// "#RRGGBB" of a label's colour.
std::string LabelColourText(uint32_t colour);
// The "why" of a character that is not visible; nullptr for a visible one.
const char* HiddenName(HiddenBecause why);

namespace label_fields {

// A key and its value, in each of the value's kinds.
template <class Writer>
void Text(Writer& out, const char* key, std::string_view value) {
    out.Key(key);
    out.Text(value);
}
template <class Writer>
void Int(Writer& out, const char* key, int64_t value) {
    out.Key(key);
    out.Int(value);
}
template <class Writer>
void Bool(Writer& out, const char* key, bool value) {
    out.Key(key);
    out.Bool(value);
}
template <class Writer>
void Number(Writer& out, const char* key, double value) {
    out.Key(key);
    out.Number(value);
}
template <class Writer>
void TextOrNull(Writer& out, const char* key, const char* text) {
    out.Key(key);
    if (text) {
        out.Text(text);
    } else {
        out.Null();
    }
}
template <class Writer>
void Box(Writer& out, const char* key, const std::optional<LabelBox>& box) {
    out.Key(key);
    if (!box) {
        out.Null();
        return;
    }
    out.BeginArray(4);
    out.Int(box->X);
    out.Int(box->Y);
    out.Int(box->Width);
    out.Int(box->Height);
    out.EndArray();
}

template <class Writer>
void Char(Writer& out, const CharLabel& character, bool withVisibility) {
    out.BeginObject();
    Text(out, "char", character.Text);
    // A line of before clusters is written back in its own form.
    if (character.Index) {
        Int(out, "index", *character.Index);
        TextOrNull(out, "face", character.Face ? character.Face->c_str() : nullptr);
    }
    Bool(out, "drawn", character.Drawn);
    Box(out, "box", character.Box);
    if (withVisibility) {
        Bool(out, "visible", character.Visible);
        Number(out, "visible_fraction", character.VisibleFraction);
        TextOrNull(out, "why", HiddenName(character.Why));
    }
    out.EndObject();
}

template <class Writer>
void Word(Writer& out, const WordLabel& word, bool withVisibility) {
    out.BeginObject();
    Text(out, "text", word.Text);
    Int(out, "layer", word.Layer);
    Int(out, "rule", word.Rule);
    Int(out, "size", word.SizeIndex);
    Text(out, "colour", LabelColourText(word.Colour));
    Box(out, "box", word.Box);
    Box(out, "box_with_shadow", word.ShadowBox);
    Bool(out, "cut", word.Cut);
    if (withVisibility) {
        Bool(out, "visible", word.Visible);
        Number(out, "visible_fraction", word.VisibleFraction);
    }
    out.Key("chars");
    out.BeginArray(word.Chars.size());
    for (const CharLabel& character : word.Chars) Char(out, character, withVisibility);
    out.EndArray();
    out.EndObject();
}

} // namespace label_fields

template <class Writer>
void WriteLabelFields(const ImageLabel& label, Writer& out) {
    using namespace label_fields;
    // A label read from a line of before visibility was labelled is written
    // back in that line's form: its visibility is not known.
    const bool withVisibility = label.Transcript.has_value();
    out.BeginObject();
    Text(out, "image", label.Image);
    Int(out, "number", label.Number);
    Int(out, "width", label.Width);
    Int(out, "height", label.Height);
    Int(out, "scale", label.Scale);
    Text(out, "title", label.Title);
    if (withVisibility) Text(out, "transcript", *label.Transcript);
    Text(out, "settings", label.Settings);
    TextOrNull(out, "font", label.FontFile.empty() ? nullptr : label.FontFile.c_str());
    out.Key("words");
    out.BeginArray(label.Words.size());
    for (const WordLabel& word : label.Words) Word(out, word, withVisibility);
    out.EndArray();
    out.EndObject();
}

} // namespace glyphmint::dataset
