#include "text/unicode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <utf8proc.h>

namespace glyphmint {

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsCodePoint(char32_t cp) { return cp <= 0x10FFFF; }
bool IsScalarValue(char32_t cp) { return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        int extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, minimum = 0x10000;
        } else {
            out += static_cast<char16_t>(Replacement);
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j <= static_cast<size_t>(extra); ++j) {
            if (i + j >= utf8.size() || (static_cast<uint8_t>(utf8[i + j]) & 0xC0) != 0x80) break;
            cp = (cp << 6) | (static_cast<uint8_t>(utf8[i + j]) & 0x3F);
        }
        if (j <= static_cast<size_t>(extra)) {
            // Truncated sequence: replace what we consumed and resync.
            out += static_cast<char16_t>(Replacement);
            i += j;
            continue;
        }
        i += j;
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = Replacement;
        AppendUtf16(out, cp);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (char32_t cp : CodePoints(utf16)) AppendUtf8(out, cp);
    return out;
}

bool IsValidUtf8(std::string_view utf8) {
    // Decoding replaces every malformed piece with U+FFFD, whose encoding can
    // never equal the malformed bytes, and encoding is always well-formed: so
    // the round trip gives the input back exactly when it was well-formed.
    return Utf16ToUtf8(Utf8ToUtf16(utf8)) == utf8;
}

std::string CodePointToUtf8(char32_t code) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = Replacement;
    std::string out;
    AppendUtf8(out, code);
    return out;
}

char32_t FirstCodePoint(std::string_view utf8) {
    const std::u16string units = Utf8ToUtf16(utf8.substr(0, 4));
    if (units.empty()) return 0;
    if (units[0] >= 0xD800 && units[0] <= 0xDBFF && units.size() > 1) {
        return 0x10000 + ((static_cast<char32_t>(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00);
    }
    return units[0];
}

std::u32string CodePoints(std::u16string_view utf16) {
    std::u32string codes;
    codes.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = Replacement;
        }
        codes += cp;
    }
    return codes;
}

std::u16string Utf32ToUtf16(std::u32string_view codes) {
    std::u16string out;
    out.reserve(codes.size());
    for (char32_t cp : codes) AppendUtf16(out, IsScalarValue(cp) ? cp : Replacement);
    return out;
}

std::u32string ComposeNfc(std::u32string_view codes) {
    // utf8proc composes UTF-8; the round trip through it is exact for
    // scalar values, the only ones the encoder writes.
    std::string utf8;
    utf8.reserve(codes.size());
    for (char32_t cp : codes) AppendUtf8(utf8, IsScalarValue(cp) ? cp : Replacement);
    utf8proc_uint8_t* composed = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()), static_cast<utf8proc_ssize_t>(utf8.size()),
                     &composed, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    // Well-formed input leaves only running out of memory as a failure.
    if (length < 0) throw std::bad_alloc();
    const std::string result(reinterpret_cast<const char*>(composed), static_cast<size_t>(length));
    std::free(composed);
    return CodePoints(Utf8ToUtf16(result));
}

std::u16string ComposeNfc(std::u16string_view utf16) { return Utf32ToUtf16(ComposeNfc(CodePoints(utf16))); }

std::vector<size_t> GraphemeClusterStarts(std::u32string_view codes) {
    std::vector<size_t> starts;
    if (codes.empty()) return starts;
    starts.push_back(0);
    // The state carries what a pair cannot show: how many regional
    // indicators came before, and whether a joiner follows an emoji.
    utf8proc_int32_t state = 0;
    for (size_t i = 1; i < codes.size(); ++i) {
        if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(codes[i - 1]),
                                             static_cast<utf8proc_int32_t>(codes[i]), &state)) {
            starts.push_back(i);
        }
    }
    return starts;
}

std::string_view GeneralCategory(char32_t code) {
    if (!IsCodePoint(code)) return "Cn";
    return utf8proc_category_string(static_cast<utf8proc_int32_t>(code));
}

bool IsControlCharacter(char32_t code) {
    return IsCodePoint(code) && utf8proc_category(static_cast<utf8proc_int32_t>(code)) == UTF8PROC_CATEGORY_CC;
}

bool IsCombiningMark(char32_t code) {
    if (!IsCodePoint(code)) return false;
    const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(code));
    return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC || category == UTF8PROC_CATEGORY_ME;
}

bool IsDefaultIgnorable(char32_t code) {
    return IsCodePoint(code) && utf8proc_get_property(static_cast<utf8proc_int32_t>(code))->ignorable;
}

bool IsRightToLeftTrigger(char32_t code) {
    if (!IsCodePoint(code)) return false;
    switch (utf8proc_get_property(static_cast<utf8proc_int32_t>(code))->bidi_class) {
    case UTF8PROC_BIDI_CLASS_R:
    case UTF8PROC_BIDI_CLASS_AL:
    case UTF8PROC_BIDI_CLASS_RLE:
    case UTF8PROC_BIDI_CLASS_RLO:
    case UTF8PROC_BIDI_CLASS_LRE:
    case UTF8PROC_BIDI_CLASS_LRO:
    case UTF8PROC_BIDI_CLASS_PDF:
    case UTF8PROC_BIDI_CLASS_RLI:
    case UTF8PROC_BIDI_CLASS_LRI:
    case UTF8PROC_BIDI_CLASS_FSI:
    case UTF8PROC_BIDI_CLASS_PDI:
        return true;
    default:
        return false;
    }
}

bool NeedsShaping(char32_t code) {
    struct Range {
        char32_t First, Last;
    };
    // Scripts whose letters change shape, join, reorder or stack.
    static constexpr Range Complex[] = {
        {0x0590, 0x08FF},   // Hebrew, Arabic, Syriac, Thaana, NKo, Samaritan, Mandaic, Arabic supplements
        {0x0900, 0x0DFF},   // the Indic blocks, Devanagari to Sinhala
        {0x0E00, 0x0FFF},   // Thai, Lao, Tibetan
        {0x1000, 0x109F},   // Myanmar
        {0x1100, 0x11FF},   // Hangul jamo
        {0x1780, 0x18AF},   // Khmer, Mongolian
        {0x200C, 0x200D},   // zero-width non-joiner and joiner
        {0xA960, 0xA97F},   // Hangul jamo extended A
        {0xD7B0, 0xD7FF},   // Hangul jamo extended B
        {0xFB1D, 0xFDFF},   // Hebrew and Arabic presentation forms
        {0xFE00, 0xFE0F},   // variation selectors
        {0xFE70, 0xFEFF},   // Arabic presentation forms B
        {0x1F1E6, 0x1F1FF}, // regional indicators
        {0x1F3FB, 0x1F3FF}, // emoji modifiers
        {0xE0000, 0xE007F}, // tags
        {0xE0100, 0xE01EF}, // variation selectors supplement
    };
    for (const Range& range : Complex) {
        if (code >= range.First && code <= range.Last) return true;
    }
    return IsCombiningMark(code);
}

std::u32string CharactersToCover(std::u16string_view text) {
    std::u32string needed;
    for (const char32_t code : CodePoints(text)) {
        if (GeneralCategory(code) == "Zs" || IsDefaultIgnorable(code)) continue;
        if (needed.find(code) == std::u32string::npos) needed += code;
    }
    return needed;
}

bool IsEmojiCluster(std::u32string_view cluster) {
    if (cluster.empty()) return false;
    for (const char32_t c : cluster) {
        if (c == 0xFE0F || c == 0x20E3 || (c >= 0x1F1E6 && c <= 0x1F1FF) || (c >= 0x1F3FB && c <= 0x1F3FF)) return true;
    }
    const char32_t first = cluster.front();
    return first >= 0x1F000 && IsCodePoint(first) &&
           utf8proc_get_property(static_cast<utf8proc_int32_t>(first))->boundclass ==
               UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC;
}

std::string CodePointName(char32_t code) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

} // namespace glyphmint
