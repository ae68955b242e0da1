#include "state/settings.h"

#include <charconv>
#include <vector>

namespace glyphmint {

void RandomiseSettings(SettingsVector& working, RandomGenerator& rng) {
    working[MasterSeed] = rng.RandomInt(0, 10000000);
    working[2] = rng.RandomInt(0, 0); // always 0, but the draw moves the generator
    working[ShadowKind] = rng.RandomInt(0, 2);
    working[ShadowSize] = rng.RandomInt(1, 4);
    working[FontIndex] = rng.RandomInt(1024, 5012);
    working[PaletteIndex] = rng.RandomInt(0, 31);
    working[LayoutSeed] = rng.RandomInt(0, 10000000);
    working[ColourSeed] = rng.RandomInt(0, 10000000);
    working[LayerSeed] = rng.RandomInt(0, 10000000);
    for (int slot = FirstGapFlag; slot <= LastGapFlag; ++slot) working[slot] = rng.RandomInt(0, 1);
}

void RandomiseCurrentSettings(SettingsVector& current, SettingsVector& working, RandomGenerator& rng) {
    RandomiseSettings(working, rng);
    current = working;
}

namespace {

struct NumberField {
    int Slot;
    const char* Name;
};

constexpr NumberField NumberFields[] = {
    {ShadowKind, "shadow kind"},     {ShadowSize, "shadow size"}, {FontIndex, "font index"},
    {PaletteIndex, "palette index"}, {LayoutSeed, "layout seed"}, {ColourSeed, "colour seed"},
    {LayerSeed, "layer seed"},
};
constexpr int NumberFieldCount = static_cast<int>(std::size(NumberFields));

std::string FieldLabel(int position, const char* name) {
    return "field " + std::to_string(position) + " (" + name + ")";
}

} // namespace

std::string FormatSettingsCode(const SettingsVector& settings) {
    std::string code;
    for (const NumberField& field : NumberFields) {
        code += std::to_string(settings[field.Slot]);
        code += '.';
    }
    for (int slot = FirstGapFlag; slot <= LastGapFlag; ++slot) code += settings[slot] == 1 ? '1' : '0';
    return code;
}

std::string CodeFaceList(std::string_view fontFile, const std::vector<std::string>& fallbacks) {
    std::string list(fontFile);
    for (const std::string& face : fallbacks) {
        list += '+';
        list += face;
    }
    return list;
}

std::string FormatSettingsCode(const SettingsVector& settings, std::string_view fontFile) {
    return FormatSettingsCode(settings, fontFile, {});
}

std::string FormatSettingsCode(const SettingsVector& settings, std::string_view fontFile,
                               const std::vector<std::string>& fallbacks) {
    std::string code = FormatSettingsCode(settings);
    if (!fontFile.empty()) {
        code += '@';
        code += CodeFaceList(fontFile, fallbacks);
    }
    return code;
}

bool IsTrueTypeName(std::string_view name) {
    if (name.size() < 4) return false;
    std::string tail(name.substr(name.size() - 4));
    // Only ASCII letters are folded; no other character can turn into one
    // of ".ttf".
    for (char& ch : tail) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return tail == ".ttf";
}

bool IsFontFileName(std::string_view name) {
    constexpr size_t LongestName = 255; // NAME_MAX of the usual file systems
    if (name.size() > LongestName || !IsTrueTypeName(name)) return false;
    for (const char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7F || ch == '/' || ch == '\\' || ch == ':') return false;
    }
    return true;
}

bool IsCodeFontName(std::string_view name) { return name == BuiltInFontName || IsFontFileName(name); }

Result<CodeFaces> SplitCodeFaceList(std::string_view text) {
    // The names, each ended at the first '+' where what comes before it is
    // already a whole name; the last one runs to the end.
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t plus = text.find('+'); plus != std::string_view::npos; plus = text.find('+', plus + 1)) {
        const std::string_view name = text.substr(start, plus - start);
        if (names.empty() ? IsCodeFontName(name) : IsFontFileName(name)) {
            names.emplace_back(name);
            start = plus + 1;
        }
    }
    names.emplace_back(text.substr(start));

    CodeFaces faces;
    faces.FontFile = names.front();
    if (!IsCodeFontName(faces.FontFile)) {
        return Fail("the font after '@' must be the bare name of a .ttf file of the fonts folder (no '/', '\\', "
                    "':' or control characters) or " + std::string(BuiltInFontName) + ", not '" + faces.FontFile +
                    "'");
    }
    for (size_t i = 1; i < names.size(); ++i) {
        const std::string& face = names[i];
        if (!IsFontFileName(face)) {
            return Fail("fallback face " + std::to_string(i) + " after '+' must be the bare name of a .ttf file "
                        "(no '/', '\\', ':' or control characters), not '" + face + "'");
        }
        for (size_t j = 0; j < i; ++j) {
            if (names[j] == face) return Fail("the face '" + face + "' is named twice after '@'");
        }
        faces.FallbackFaces.push_back(face);
    }
    return faces;
}

Result<SettingsCode> ParseSettingsCode(std::string_view code) {
    CodeFaces faces;
    // The numbers never hold an '@', so the first one starts the font name.
    if (const size_t at = code.find('@'); at != std::string_view::npos) {
        Result<CodeFaces> split = SplitCodeFaceList(code.substr(at + 1));
        if (!split) return Fail(split.Error());
        faces = std::move(split).Value();
        code = code.substr(0, at);
    }
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = code.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(code.substr(start));
            break;
        }
        parts.push_back(code.substr(start, dot - start));
        start = dot + 1;
    }
    if (parts.size() != NumberFieldCount + 1) {
        return Fail("expected 8 fields separated by '.' (K.S.F.P.L.C.Y.G), found " +
                    std::to_string(parts.size()));
    }

    SettingsVector settings;
    for (int i = 0; i < NumberFieldCount; ++i) {
        const std::string_view text = parts[static_cast<size_t>(i)];
        const std::string label = FieldLabel(i + 1, NumberFields[i].Name);
        // from_chars accepts a leading '-' but no '+' or blanks, which is what
        // we want; it also reports values outside int32 instead of wrapping.
        int32_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty()) return Fail(label + " is empty; expected a decimal integer");
        if (ec == std::errc::result_out_of_range) {
            return Fail(label + " '" + std::string(text) +
                        "' is outside the signed 32-bit range -2147483648..2147483647");
        }
        if (ec != std::errc() || end != text.data() + text.size()) {
            return Fail(label + " '" + std::string(text) + "' is not a decimal integer");
        }
        settings[NumberFields[i].Slot] = value;
    }
    // The panel and the random settings never make another shadow kind; the
    // renderer would draw any other value as no shadow, so a code holding
    // one is a damaged code, not a fourth kind.
    if (settings[ShadowKind] < 0 || settings[ShadowKind] > 2) {
        return Fail(FieldLabel(1, "shadow kind") + " is " + std::to_string(settings[ShadowKind]) +
                    "; expected 0 to 2");
    }
    if (settings[PaletteIndex] < 0 || settings[PaletteIndex] > 31) {
        return Fail(FieldLabel(4, "palette index") + " is " + std::to_string(settings[PaletteIndex]) +
                    "; expected 0 to 31");
    }
    if (settings[ShadowSize] < 1 || settings[ShadowSize] > 4) {
        return Fail(FieldLabel(2, "shadow size") + " is " + std::to_string(settings[ShadowSize]) +
                    "; expected 1 to 4");
    }

    const std::string_view gaps = parts.back();
    const std::string gapLabel = FieldLabel(8, "gap flags");
    if (gaps.size() != GapFlagCount) {
        return Fail(gapLabel + " has " + std::to_string(gaps.size()) +
                    " characters; expected exactly 21 characters 0 or 1");
    }
    for (int i = 0; i < GapFlagCount; ++i) {
        const char c = gaps[static_cast<size_t>(i)];
        if (c != '0' && c != '1') {
            return Fail(gapLabel + " has '" + std::string(1, c) + "' at position " +
                        std::to_string(i + 1) + "; expected only 0 or 1");
        }
        settings[FirstGapFlag + i] = c - '0';
    }
    return SettingsCode{settings, std::move(faces.FontFile), std::move(faces.FallbackFaces)};
}

} // namespace glyphmint
