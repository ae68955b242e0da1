// labels.jsonl lines: see labels.h for the format.
#include "dataset/labels.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <vector>
#include <nlohmann/json.hpp>

#include "dataset/label_fields.h"
#include "render/output.h"

namespace glyphmint::dataset {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* WhyNames[] = {nullptr, "no_glyph", "no_ink", "keyed_out", "outside_frame", "hidden"};

// Builds the JSON value of WriteLabelFields: each value goes into the
// innermost open object or array. A container stays where it was put while
// it is open, since nothing is added to its parent until it closes.
class JsonLabelWriter {
public:
    void BeginObject() { open_.push_back(&Place(Json::object())); }
    void BeginArray(size_t count) {
        Json& array = Place(Json::array());
        array.get_ref<Json::array_t&>().reserve(count);
        open_.push_back(&array);
    }
    void EndObject() { open_.pop_back(); }
    void EndArray() { open_.pop_back(); }
    void Key(const char* key) { key_ = key; }
    void Int(int64_t value) { Place(value); }
    void Bool(bool value) { Place(value); }
    void Number(double value) { Place(value); }
    void Text(std::string_view value) { Place(std::string(value)); }
    void Null() { Place(nullptr); }
    Json Take() { return std::move(root_); }

private:
    Json& Place(Json value) {
        if (open_.empty()) return root_ = std::move(value);
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return parent.back();
        }
        return parent[key_] = std::move(value);
    }

    Json root_;
    std::vector<Json*> open_;
    const char* key_ = "";
};

// Reading: every accessor throws ParseFailure naming the field, so one
// catch turns any malformed line into one message.
struct ParseFailure {
    std::string Message;
};

const Json& Field(const Json& object, const char* name) {
    if (!object.is_object()) throw ParseFailure{"expected an object holding \"" + std::string(name) + "\""};
    auto found = object.find(name);
    if (found == object.end()) throw ParseFailure{"\"" + std::string(name) + "\" is missing"};
    return *found;
}

int32_t IntField(const Json& object, const char* name) {
    const Json& value = Field(object, name);
    if (!value.is_number_integer()) throw ParseFailure{"\"" + std::string(name) + "\" is not an integer"};
    const int64_t number = value.get<int64_t>();
    if (number < INT32_MIN || number > INT32_MAX) throw ParseFailure{"\"" + std::string(name) + "\" is out of range"};
    return static_cast<int32_t>(number);
}

std::string TextField(const Json& object, const char* name) {
    const Json& value = Field(object, name);
    if (!value.is_string()) throw ParseFailure{"\"" + std::string(name) + "\" is not a string"};
    return value.get<std::string>();
}

bool BoolField(const Json& object, const char* name) {
    const Json& value = Field(object, name);
    if (!value.is_boolean()) throw ParseFailure{"\"" + std::string(name) + "\" is not true or false"};
    return value.get<bool>();
}

// A box must lie inside the image and hold at least one pixel: anything
// else would give an export wrong areas without a word of warning.
std::optional<LabelBox> BoxField(const Json& object, const char* name, int32_t width, int32_t height) {
    const Json& value = Field(object, name);
    if (value.is_null()) return std::nullopt;
    const std::string what = "\"" + std::string(name) + "\"";
    if (!value.is_array() || value.size() != 4) throw ParseFailure{what + " is not null or [x,y,w,h]"};
    int64_t part[4];
    for (int i = 0; i < 4; ++i) {
        if (!value[i].is_number_integer()) throw ParseFailure{what + " holds a value that is not an integer"};
        part[i] = value[i].get<int64_t>();
    }
    if (part[0] < 0 || part[1] < 0 || part[2] < 1 || part[3] < 1 || part[0] + part[2] > width ||
        part[1] + part[3] > height) {
        throw ParseFailure{what + " is empty or reaches outside the " + std::to_string(width) + " x " +
                           std::to_string(height) + " image"};
    }
    return LabelBox{static_cast<int32_t>(part[0]), static_cast<int32_t>(part[1]), static_cast<int32_t>(part[2]),
                    static_cast<int32_t>(part[3])};
}

uint32_t ColourField(const Json& object, const char* name) {
    const std::string text = TextField(object, name);
    unsigned colour = 0;
    int used = 0;
    if (text.size() != 7 || std::sscanf(text.c_str(), "#%6x%n", &colour, &used) != 1 || used != 7) {
        throw ParseFailure{"\"" + std::string(name) + "\" is not #RRGGBB"};
    }
    return colour;
}

double FractionField(const Json& object, const char* name) {
    const Json& value = Field(object, name);
    if (!value.is_number() || value.get<double>() < 0 || value.get<double>() > 1) {
        throw ParseFailure{"\"" + std::string(name) + "\" is not a number from 0 to 1"};
    }
    return value.get<double>();
}

HiddenBecause WhyField(const Json& object, const char* name) {
    const Json& value = Field(object, name);
    if (value.is_null()) return HiddenBecause::Visible;
    for (int why = 1; value.is_string() && why < static_cast<int>(std::size(WhyNames)); ++why) {
        if (value.get<std::string>() == WhyNames[why]) return static_cast<HiddenBecause>(why);
    }
    throw ParseFailure{"\"" + std::string(name) + "\" is not null, \"no_glyph\", \"no_ink\", \"keyed_out\", "
                       "\"outside_frame\" or \"hidden\""};
}

const Json& ArrayField(const Json& object, const char* name) {
    const Json& value = Field(object, name);
    if (!value.is_array()) throw ParseFailure{"\"" + std::string(name) + "\" is not a list"};
    return value;
}

} // namespace

std::string DatasetImagePath(int32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "images/%07d", number);
    return name + std::string(FileExtension(ImageFormat::Png));
}

double LabelFraction(int64_t part, int64_t whole) {
    if (whole <= 0) return 0;
    return std::round(static_cast<double>(part) / static_cast<double>(whole) * 10000.0) / 10000.0;
}

std::string LabelColourText(uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", colour & 0xFFFFFFu);
    return text;
}

const char* HiddenName(HiddenBecause why) { return WhyNames[static_cast<int>(why)]; }

std::string FormatLabelLine(const ImageLabel& label) {
    JsonLabelWriter writer;
    WriteLabelFields(label, writer);
    // Titles come from UTF-16 text and are valid UTF-8; replace keeps a
    // stray byte from ending a whole dataset.
    return writer.Take().dump(-1, ' ', false, Json::error_handler_t::replace);
}

Result<ImageLabel> ParseLabelLine(const std::string& line) {
    const Json json = Json::parse(line, nullptr, false);
    if (json.is_discarded()) return Fail("not a JSON value");
    try {
        ImageLabel read;
        read.Image = TextField(json, "image");
        read.Number = IntField(json, "number");
        read.Width = IntField(json, "width");
        read.Height = IntField(json, "height");
        if (read.Width < 1 || read.Height < 1) throw ParseFailure{"the image size is not positive"};
        read.Scale = IntField(json, "scale");
        read.Title = TextField(json, "title");
        // Lines without a transcript come from before visibility was
        // labelled: --skip-existing and the exports still read them.
        const bool withVisibility = json.contains("transcript");
        if (withVisibility) read.Transcript = TextField(json, "transcript");
        read.Settings = TextField(json, "settings");
        const Json& font = Field(json, "font");
        if (!font.is_null() && !font.is_string()) throw ParseFailure{"\"font\" is not a string or null"};
        if (font.is_string()) read.FontFile = font.get<std::string>();
        for (const Json& wordJson : ArrayField(json, "words")) {
            WordLabel word;
            word.Text = TextField(wordJson, "text");
            word.Layer = IntField(wordJson, "layer");
            word.Rule = IntField(wordJson, "rule");
            word.SizeIndex = IntField(wordJson, "size");
            word.Colour = ColourField(wordJson, "colour");
            word.Box = BoxField(wordJson, "box", read.Width, read.Height);
            word.ShadowBox = BoxField(wordJson, "box_with_shadow", read.Width, read.Height);
            word.Cut = BoolField(wordJson, "cut");
            if (withVisibility) {
                word.Visible = BoolField(wordJson, "visible");
                word.VisibleFraction = FractionField(wordJson, "visible_fraction");
            }
            for (const Json& charJson : ArrayField(wordJson, "chars")) {
                CharLabel character;
                character.Text = TextField(charJson, "char");
                if (charJson.contains("index")) {
                    const int32_t index = IntField(charJson, "index");
                    if (index < 0) throw ParseFailure{"a character's \"index\" is negative"};
                    character.Index = static_cast<uint32_t>(index);
                    if (charJson.contains("face")) {
                        const Json& face = Field(charJson, "face");
                        if (!face.is_null() && !face.is_string()) {
                            throw ParseFailure{"a character's \"face\" is not a string or null"};
                        }
                        if (face.is_string()) character.Face = face.get<std::string>();
                    }
                }
                character.Drawn = BoolField(charJson, "drawn");
                character.Box = BoxField(charJson, "box", read.Width, read.Height);
                if (character.Box && !character.Drawn) throw ParseFailure{"a character not drawn has a box"};
                if (withVisibility) {
                    character.Visible = BoolField(charJson, "visible");
                    character.VisibleFraction = FractionField(charJson, "visible_fraction");
                    character.Why = WhyField(charJson, "why");
                    if (character.Visible != (character.Why == HiddenBecause::Visible)) {
                        throw ParseFailure{"a character's \"why\" must be null exactly when it is visible"};
                    }
                }
                word.Chars.push_back(std::move(character));
            }
            read.Words.push_back(std::move(word));
        }
        return read;
    } catch (const ParseFailure& failure) {
        return Fail(failure.Message);
    }
}

} // namespace glyphmint::dataset
