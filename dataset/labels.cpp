// labels.jsonl lines: see labels.h for the format.
#include "dataset/labels.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "render/output.h"

namespace glyphmint::dataset {

namespace {

using Json = nlohmann::ordered_json;

Json BoxJson(const std::optional<LabelBox>& box) {
    if (!box) return nullptr;
    return Json::array({box->X, box->Y, box->Width, box->Height});
}

std::string ColourText(uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", colour & 0xFFFFFFu);
    return text;
}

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

std::string FormatLabelLine(const ImageLabel& label) {
    Json words = Json::array();
    for (const WordLabel& word : label.Words) {
        Json chars = Json::array();
        for (const CharLabel& character : word.Chars) {
            chars.push_back(Json{{"char", character.Text}, {"drawn", character.Drawn}, {"box", BoxJson(character.Box)}});
        }
        words.push_back(Json{{"text", word.Text},
                             {"layer", word.Layer},
                             {"rule", word.Rule},
                             {"size", word.SizeIndex},
                             {"colour", ColourText(word.Colour)},
                             {"box", BoxJson(word.Box)},
                             {"box_with_shadow", BoxJson(word.ShadowBox)},
                             {"cut", word.Cut},
                             {"chars", std::move(chars)}});
    }
    const Json line{{"image", label.Image},
                    {"number", label.Number},
                    {"width", label.Width},
                    {"height", label.Height},
                    {"scale", label.Scale},
                    {"title", label.Title},
                    {"settings", label.Settings},
                    {"font", label.FontFile.empty() ? Json(nullptr) : Json(label.FontFile)},
                    {"words", std::move(words)}};
    // Titles come from UTF-16 text and are valid UTF-8; replace keeps a
    // stray byte from ending a whole dataset.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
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
            for (const Json& charJson : ArrayField(wordJson, "chars")) {
                CharLabel character;
                character.Text = TextField(charJson, "char");
                character.Drawn = BoolField(charJson, "drawn");
                character.Box = BoxField(charJson, "box", read.Width, read.Height);
                if (character.Box && !character.Drawn) throw ParseFailure{"a character not drawn has a box"};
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
