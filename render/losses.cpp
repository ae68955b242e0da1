#include "render/losses.h"

#include <cstdio>

#include "text/unicode.h"

namespace glyphmint {

namespace {

bool IsShownAsCodeOnly(char32_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || (ch >= 0xD800 && ch < 0xE000) || ch > 0x10FFFF;
}

std::string CharacterText(char32_t ch) {
    std::u16string utf16;
    if (ch >= 0x10000) {
        const char32_t v = ch - 0x10000;
        utf16 = {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
    } else {
        utf16 = std::u16string(1, static_cast<char16_t>(ch));
    }
    return Utf16ToUtf8(utf16);
}

std::string CodeText(char32_t ch) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
    return code;
}

std::string OneLine(std::u16string word) {
    for (char16_t& ch : word) {
        if (ch < 0x20 || ch == 0x7F) ch = u' ';
    }
    return Utf16ToUtf8(word);
}

} // namespace

LogoLosses LossesOf(const LogoImage& image, bool fallbackSearched) {
    LogoLosses losses;
    losses.MissingGlyphs = image.MissingGlyphs;
    for (const WordGeometry& word : image.Words) {
        if (!word.Fitted) losses.UnfittedWords.push_back(word.Text);
        if (!word.Visible()) losses.InvisibleWords.push_back(word.Text);
    }
    losses.Blank = image.Drawn() && image.Blank();
    losses.FallbackSearched = fallbackSearched;
    for (const FontNotice& notice : image.Notices) {
        if (notice.Kind == FontNoticeKind::NoFontInFolder || notice.Kind == FontNoticeKind::FontUnusable) {
            losses.FontFallback = notice;
            break;
        }
    }
    return losses;
}

std::string DescribeLosses(const LogoLosses& losses, const std::string& fontFile) {
    std::string text;
    if (!losses.MissingGlyphs.empty()) {
        const bool builtIn = fontFile.empty() || fontFile == BuiltInFontName;
        text = "no glyph in " + (builtIn ? std::string("the built-in font") : fontFile) +
               (losses.FallbackSearched ? " or the fallback faces" : "") + " for ";
        for (size_t i = 0; i < losses.MissingGlyphs.size(); ++i) {
            const char32_t ch = losses.MissingGlyphs[i];
            if (i > 0) text += ", ";
            if (!IsShownAsCodeOnly(ch)) text += CharacterText(ch) + " ";
            text += CodeText(ch);
        }
    }
    const auto listWords = [&text](const char* heading, const std::vector<std::u16string>& words) {
        if (words.empty()) return;
        if (!text.empty()) text += "; ";
        text += heading;
        for (size_t i = 0; i < words.size(); ++i) {
            if (i > 0) text += ", ";
            text += "\"" + OneLine(words[i]) + "\"";
        }
    };
    listWords("not fitted inside the margin: ", losses.UnfittedWords);
    if (losses.Blank) {
        text += std::string(text.empty() ? "" : "; ") + "blank logo: no word is visible";
    } else {
        listWords("invisible: ", losses.InvisibleWords);
    }
    if (losses.FontFallback) {
        if (!text.empty()) text += "; ";
        // Short: the run tells the notice itself (DescribeFontNotice) once.
        text += losses.FontFallback->Kind == FontNoticeKind::FontUnusable
                    ? "drawn in the built-in font in place of " + losses.FontFallback->FontFile
                    : std::string("drawn in the built-in font: no font in the folder");
    }
    return text;
}

} // namespace glyphmint
