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
                               const std::string& fontFile, const Style& style) {
    return {{LogoTitleKeyword, Utf16ToUtf8(title)},
            {LogoSettingsKeyword, AppendStyleSuffix(FormatSettingsCode(settings, fontFile), style)},
            {LogoFontKeyword, fontFile}};
}

bool RecallLogo(const std::vector<PngText>& texts, const std::string& fileName, RememberedLogo& logo,
                std::string& error) {
    const PngText* title = FindText(texts, LogoTitleKeyword);
    const PngText* code = FindText(texts, LogoSettingsKeyword);
    if (!code) {
        error = fileName + " holds no Glyphmint settings code" + (title ? "" : " or title") +
                "; only logos written by 'glyphmint-cli render' remember them";
        return false;
    }
    if (!title) {
        error = fileName + " holds a Glyphmint settings code but no title";
        return false;
    }
    const StyleSplit split = SplitStyleSuffix(code->Text);
    const SettingsCodeResult parsed = ParseSettingsCode(split.Code);
    if (!parsed.Settings) {
        error = fileName + " holds a damaged settings code: " + parsed.Error;
        return false;
    }
    const StyleResult style = ParseStyle(split.StyleText);
    if (!style.Parsed) {
        error = fileName + " holds a damaged style: " + style.Error;
        return false;
    }
    RememberedLogo found;
    found.Title = Utf8ToUtf16(title->Text);
    found.Settings = *parsed.Settings;
    found.Look = *style.Parsed;
    if (!parsed.FontFile.empty()) {
        found.FontFile = parsed.FontFile;
    } else if (const PngText* font = FindText(texts, LogoFontKeyword)) {
        // Only a name a code could carry is taken: the chunk is read, never
        // trusted, and must not lead out of the fonts folder.
        if (!font->Text.empty() && !IsFontFileName(font->Text)) {
            error = fileName + " records a font file name that is not a bare .ttf name: '" + font->Text + "'";
            return false;
        }
        found.FontFile = font->Text;
    }
    found.SettingsCode = AppendStyleSuffix(FormatSettingsCode(found.Settings, found.FontFile.value_or("")), found.Look);
    logo = std::move(found);
    return true;
}

bool ReadRememberedLogo(const std::string& path, RememberedLogo& logo, std::string& error) {
    std::vector<PngText> texts;
    if (!ReadPngTexts(path, texts, error)) return false;
    return RecallLogo(texts, path, logo, error);
}

} // namespace glyphmint
