#include "state/style.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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
    if (parts.size() != 2 && parts.size() != 3) return false;
    const auto column = ParseBounded(parts[0], 0, StyleColumnCount - 1);
    const auto radius = ParseBounded(parts[1], 0, MaxPlateRadius);
    if (!column || !radius) return false;
    PlateLook plate{*column, *radius};
    if (parts.size() == 3) {
        // The usual margin is written by leaving it out, never as a number.
        const auto margin = ParseBounded(parts[2], 0, MaxPlateMargin);
        if (!margin || *margin == DefaultPlateMargin) return false;
        plate.Margin = *margin;
    }
    style.Plate = plate;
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
    {"plate", "C:R or C:R:M with a palette column C of 0 to 7, a corner radius R of 0 to 64 and a margin M "
                 "of 0 to 64 other than 8 (the margin without M)", ParsePlate,
     [](const Style& s) { return s.Plate.has_value(); }},
    {"canvas", "WxH with a width and a height of 64 to 4096 each", ParseCanvas,
     [](const Style& s) { return s.Canvas.has_value(); }},
};

} // namespace

bool MayHaveDrawn(const Style& asked, const Style& drawn) {
    if (!asked.Plate || !asked.Plate->FitToFrame) return asked == drawn;
    Style askedBare = asked, drawnBare = drawn;
    askedBare.Plate.reset();
    drawnBare.Plate.reset();
    if (askedBare != drawnBare) return false;
    if (!drawn.Plate) return true;
    return drawn.Plate->Column == asked.Plate->Column && drawn.Plate->Radius == asked.Plate->Radius &&
           drawn.Plate->Margin <= asked.Plate->Margin && !drawn.Plate->FitToFrame;
}

std::string FormatStyle(const Style& style) {
    std::vector<std::string> pairs;
    if (style.Outline) pairs.push_back("outline=" + Decimal(style.Outline->Width) + ":" + Decimal(style.Outline->Column));
    if (style.Gradient) {
        pairs.push_back("fill=gradient:" + Decimal(style.Gradient->TopColumn) + ":" +
                        Decimal(style.Gradient->BottomColumn));
    }
    if (style.Plate) {
        std::string plate = "plate=" + Decimal(style.Plate->Column) + ":" + Decimal(style.Plate->Radius);
        if (style.Plate->Margin != DefaultPlateMargin) plate += ":" + Decimal(style.Plate->Margin);
        pairs.push_back(plate);
    }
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

namespace {

// sRGB channel to linear light, as WCAG defines it.
double LinearChannel(uint32_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(uint32_t rgb) {
    return 0.2126 * LinearChannel((rgb >> 16) & 0xFF) + 0.7152 * LinearChannel((rgb >> 8) & 0xFF) +
           0.0722 * LinearChannel(rgb & 0xFF);
}

bool SameColour(uint32_t a, uint32_t b) { return ((a ^ b) & 0xFFFFFFu) == 0; }

// The first column from `start` on, round the row, that `keeps`.
template <typename Keeps>
std::optional<int32_t> FirstColumnFrom(int32_t start, Keeps keeps) {
    for (int32_t k = 0; k < StyleColumnCount; ++k) {
        const int32_t column = (start + k) % StyleColumnCount;
        if (keeps(column)) return column;
    }
    return std::nullopt;
}

} // namespace

double ContrastRatio(uint32_t a, uint32_t b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Style RandomStyle(RandomGenerator& styleRandom, const StyleColours& colours) {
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

    const auto colour = [&colours](int32_t column) { return colours.Row[static_cast<size_t>(column)]; };
    const auto readsOn = [&colour](uint32_t fill, int32_t plate) {
        return ContrastRatio(fill, colour(plate)) >= MinPlateContrast;
    };
    // The gradient's ends for a plate of column `plate` (none: no plate),
    // each moved on from its drawn column until it reads on the plate, the
    // bottom also until it differs from the top.
    const auto gradientFor = [&](std::optional<int32_t> plate) -> std::optional<GradientLook> {
        const auto top = FirstColumnFrom(gradientTop, [&](int32_t c) { return !plate || readsOn(colour(c), *plate); });
        if (!top) return std::nullopt;
        const auto bottom = FirstColumnFrom(gradientBottom, [&](int32_t c) {
            return !SameColour(colour(c), colour(*top)) && (!plate || readsOn(colour(c), *plate));
        });
        if (!bottom) return std::nullopt;
        return GradientLook{*top, *bottom};
    };
    const auto wordsReadOn = [&](int32_t plate) {
        for (int32_t c = 0; c < StyleColumnCount; ++c) {
            if ((colours.WordColumns >> c & 1u) != 0 && !readsOn(colour(c), plate)) return false;
        }
        return true;
    };

    Style style;
    if (plateDrawn == 1) {
        const auto plate = FirstColumnFrom(plateColumn, [&](int32_t p) {
            return gradientDrawn == 1 ? gradientFor(p).has_value() : wordsReadOn(p);
        });
        if (plate) {
            PlateLook look{*plate, plateRadius};
            look.FitToFrame = true;
            style.Plate = look;
        }
    }
    if (gradientDrawn == 1) {
        style.Gradient = gradientFor(style.Plate ? std::optional<int32_t>(style.Plate->Column) : std::nullopt);
    }
    if (outlineDrawn == 1) {
        // The colours the outline rings: the gradient's, else the words'.
        std::vector<uint32_t> fills;
        if (style.Gradient) {
            fills = {colour(style.Gradient->TopColumn), colour(style.Gradient->BottomColumn)};
        } else {
            for (int32_t c = 0; c < StyleColumnCount; ++c) {
                if ((colours.WordColumns >> c & 1u) != 0) fills.push_back(colour(c));
            }
        }
        if (style.Plate) fills.push_back(colour(style.Plate->Column));
        const auto column = FirstColumnFrom(outlineColumn, [&](int32_t c) {
            for (const uint32_t fill : fills) {
                if (SameColour(colour(c), fill)) return false;
            }
            return true;
        });
        if (column) style.Outline = OutlineLook{outlineWidth, *column};
    }
    return style;
}

} // namespace glyphmint
