#include "state/style.h"

#include <charconv>
#include <vector>

namespace glyphmint {

namespace {

std::string Decimal(int32_t value) { return std::to_string(value); }

// Splits `text` at every `separator`; "a::b" gives an empty middle piece.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// A plain decimal in [low, high]: digits only, no sign, no leading zero
// (except "0" itself), so that each value has one text.
std::optional<int32_t> ParseBounded(std::string_view text, int32_t low, int32_t high) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    if (text.size() > 1 && text[0] == '0') return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < low || value > high) return std::nullopt;
    return static_cast<int32_t>(value);
}

// Each key's parser: the pieces of its value and the look it sets, or false.
bool ParseOutline(std::string_view value, Style& style) {
    const auto parts = SplitAt(value, ':');
    if (parts.size() != 2) return false;
    const auto width = ParseBounded(parts[0], MinOutlineWidth, MaxOutlineWidth);
    const auto column = ParseBounded(parts[1], 0, StyleColumnCount - 1);
    if (!width || !column) return false;
    style.Outline = OutlineLook{*width, *column};
    return true;
}

bool ParseFill(std::string_view value, Style& style) {
    const auto parts = SplitAt(value, ':');
    if (parts.size() != 3 || parts[0] != "gradient") return false;
    const auto top = ParseBounded(parts[1], 0, StyleColumnCount - 1);
    const auto bottom = ParseBounded(parts[2], 0, StyleColumnCount - 1);
    if (!top || !bottom) return false;
    style.Gradient = GradientLook{*top, *bottom};
    return true;
}

bool ParsePlate(std::string_view value, Style& style) {
    const auto parts = SplitAt(value, ':');
    if (parts.size() != 2) return false;
    const auto column = ParseBounded(parts[0], 0, StyleColumnCount - 1);
    const auto radius = ParseBounded(parts[1], 0, MaxPlateRadius);
    if (!column || !radius) return false;
    style.Plate = PlateLook{*column, *radius};
    return true;
}

bool ParseCanvas(std::string_view value, Style& style) {
    const auto parts = SplitAt(value, 'x');
    if (parts.size() != 2) return false;
    const auto width = ParseBounded(parts[0], MinCanvasSide, MaxCanvasSide);
    const auto height = ParseBounded(parts[1], MinCanvasSide, MaxCanvasSide);
    if (!width || !height) return false;
    style.Canvas = CanvasLook{*width, *height};
    return true;
}

struct StyleKey {
    const char* Name;
    const char* Expected; // completes "expected ..." in errors
    bool (*Parse)(std::string_view value, Style& style);
    bool (*IsSet)(const Style& style);
};

const StyleKey StyleKeys[] = {
    {"outline", "W:C with a width W of 1 to 4 and a palette column C of 0 to 7", ParseOutline,
     [](const Style& s) { return s.Outline.has_value(); }},
    {"fill", "gradient:A:B with palette columns A and B of 0 to 7", ParseFill,
     [](const Style& s) { return s.Gradient.has_value(); }},
    {"plate", "C:R with a palette column C of 0 to 7 and a corner radius R of 0 to 64", ParsePlate,
     [](const Style& s) { return s.Plate.has_value(); }},
    {"canvas", "WxH with a width and a height of 64 to 4096 each", ParseCanvas,
     [](const Style& s) { return s.Canvas.has_value(); }},
};

} // namespace

std::string FormatStyle(const Style& style) {
    std::vector<std::string> pairs;
    if (style.Outline) pairs.push_back("outline=" + Decimal(style.Outline->Width) + ":" + Decimal(style.Outline->Column));
    if (style.Gradient) {
        pairs.push_back("fill=gradient:" + Decimal(style.Gradient->TopColumn) + ":" +
                        Decimal(style.Gradient->BottomColumn));
    }
    if (style.Plate) pairs.push_back("plate=" + Decimal(style.Plate->Column) + ":" + Decimal(style.Plate->Radius));
    if (style.Canvas) pairs.push_back("canvas=" + Decimal(style.Canvas->Width) + "x" + Decimal(style.Canvas->Height));
    std::string text;
    for (const std::string& pair : pairs) {
        if (!text.empty()) text += ',';
        text += pair;
    }
    return text;
}

Result<Style> ParseStyle(std::string_view text) {
    Style style;
    if (text.empty()) return style;
    for (const std::string_view pair : SplitAt(text, ',')) {
        if (pair.empty()) return Fail("style has an empty entry; expected key=value pairs separated by ','");
        const size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            return Fail("style entry '" + std::string(pair) +
                           "' has no '='; expected key=value with a key of outline, fill, plate or canvas");
        }
        const std::string_view key = pair.substr(0, equals);
        const std::string_view value = pair.substr(equals + 1);
        const StyleKey* found = nullptr;
        for (const StyleKey& candidate : StyleKeys) {
            if (key == candidate.Name) found = &candidate;
        }
        if (!found) {
            return Fail("style key '" + std::string(key) +
                           "' is unknown; expected outline, fill, plate or canvas");
        }
        if (found->IsSet(style)) {
            return Fail("style key '" + std::string(key) + "' is given twice; expected each key at most once");
        }
        if (!found->Parse(value, style)) {
            return Fail("style key '" + std::string(key) + "' has the value '" + std::string(value) +
                           "'; expected " + found->Expected);
        }
    }
    return style;
}

StyleSplit SplitStyleSuffix(std::string_view code) {
    const size_t tilde = code.rfind('~');
    if (tilde == std::string_view::npos) return {code, {}, false};
    return {code.substr(0, tilde), code.substr(tilde + 1), true};
}

std::string AppendStyleSuffix(std::string_view code, const Style& style) {
    std::string out(code);
    if (!style.IsPlain()) {
        out += '~';
        out += FormatStyle(style);
    } else if (code.find('~') != std::string_view::npos) {
        out += '~';
    }
    return out;
}

Style RandomStyle(RandomGenerator& styleRandom) {
    // Every draw is made whether or not its look is kept, so the number of
    // draws per style is fixed.
    const int32_t outlineDrawn = styleRandom.RandomInt(0, 1);
    const int32_t outlineWidth = styleRandom.RandomInt(MinOutlineWidth, MaxOutlineWidth);
    const int32_t outlineColumn = styleRandom.RandomInt(0, StyleColumnCount - 1);
    const int32_t gradientDrawn = styleRandom.RandomInt(0, 1);
    const int32_t gradientTop = styleRandom.RandomInt(0, StyleColumnCount - 1);
    const int32_t gradientBottom = styleRandom.RandomInt(0, StyleColumnCount - 1);
    const int32_t plateDrawn = styleRandom.RandomInt(0, 1);
    const int32_t plateColumn = styleRandom.RandomInt(0, StyleColumnCount - 1);
    // Radii up to a quarter of the frame height: larger ones round a plate
    // of a few lines into a pill, which rarely suits a title.
    const int32_t plateRadius = styleRandom.RandomInt(0, MaxPlateRadius / 2);

    Style style;
    if (outlineDrawn == 1) style.Outline = OutlineLook{outlineWidth, outlineColumn};
    if (gradientDrawn == 1) style.Gradient = GradientLook{gradientTop, gradientBottom};
    if (plateDrawn == 1) style.Plate = PlateLook{plateColumn, plateRadius};
    return style;
}

} // namespace glyphmint
