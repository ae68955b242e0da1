#include "render/logo_memory.h"

#include "text/unicode.h"

namespace glyphmint {

namespace {

const PngText* FindText(const std::vector<PngText>& texts, const char* keyword) {
    for (const PngText& text : texts) {
        if (text.Keyword == keyword) return &text;
    }
    return nullptr;
}

} // namespace

std::vector<PngText> LogoTexts(const std::u16string& title, const SettingsVector& settings,
                               const std::string& fontFile, const Style& style,
                               const std::vector<std::string>& fallbacks) {
    return {{LogoTitleKeyword, Utf16ToUtf8(title)},
            {LogoSettingsKeyword, AppendStyleSuffix(FormatSettingsCode(settings, fontFile, fallbacks), style)},
            {LogoFontKeyword, fontFile}};
}

Result<RememberedLogo> RecallLogo(const std::vector<PngText>& texts, const std::string& fileName) {
    const PngText* title = FindText(texts, LogoTitleKeyword);
    const PngText* code = FindText(texts, LogoSettingsKeyword);
    if (!code) {
        return Fail(fileName + " holds no Glyphmint settings code" + (title ? "" : " or title") +
                    "; only logos written by 'glyphmint-cli render' remember them");
    }
    if (!title) return Fail(fileName + " holds a Glyphmint settings code but no title");
    const StyleSplit split = SplitStyleSuffix(code->Text);
    const Result<SettingsCode> parsed = ParseSettingsCode(split.Code);
    if (!parsed) return Fail(fileName + " holds a damaged settings code: " + parsed.Error());
    const Result<Style> style = ParseStyle(split.StyleText);
    if (!style) return Fail(fileName + " holds a damaged style: " + style.Error());
    RememberedLogo found;
    found.Title = Utf8ToUtf16(title->Text);
    found.Settings = parsed->Settings;
    found.Look = *style;
    if (!parsed->FontFile.empty()) {
        found.FontFile = parsed->FontFile;
        found.FallbackFaces = parsed->FallbackFaces;
    } else if (const PngText* font = FindText(texts, LogoFontKeyword)) {
        // Only a name a code could carry is taken: the chunk is read, never
        // trusted, and must not lead out of the fonts folder.
        if (!font->Text.empty() && !IsCodeFontName(font->Text)) {
            return Fail(fileName + " records a font file name that is not a bare .ttf name: '" + font->Text + "'");
        }
        found.FontFile = font->Text;
    }
    found.SettingsCode = AppendStyleSuffix(FormatSettingsCode(found.Settings, found.FontFile.value_or(""), found.FallbackFaces), found.Look);
    return found;
}

Result<RememberedLogo> ReadRememberedLogo(const std::string& path) {
    const Result<std::vector<PngText>> texts = ReadPngTexts(path);
    if (!texts) return Fail(texts.Error());
    return RecallLogo(*texts, path);
}

} // namespace glyphmint
