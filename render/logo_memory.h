// What a logo file remembers: the title, the settings code and the font file
// a logo was made with, kept in the PNG's own text chunks so that the file
// alone is enough to make the logo again at another size, and any image
// viewer's metadata panel shows them.
//
// Keywords: "Title" (the standard PNG keyword, so viewers label it as the
// image's title), "Glyphmint-Settings" (the settings code, ending in
// "@" and the font file's name when a font file drew it) and
// "Glyphmint-Font" (the bare name of the font file the render used, "" for
// the built-in font). The pixels are not touched: these are text chunks only.
//
// A logo drawn with a style keeps it at the end of the settings code's
// text, after a '~' (state/style.h); a code without one is the plain look.
//
// The font file name is an input: a logo is made again with the font of
// that name, whatever its place in the fonts folder. Files written before
// codes carried the name have it in "Glyphmint-Font" only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/png_io.h"
#include "state/settings.h"
#include "state/style.h"

namespace glyphmint {

inline constexpr const char* LogoTitleKeyword = "Title";
inline constexpr const char* LogoSettingsKeyword = "Glyphmint-Settings";
inline constexpr const char* LogoFontKeyword = "Glyphmint-Font";

// The three text chunks of a logo, title first. The code names the
// fallback faces after the font; the font's own chunk names the font alone.
std::vector<PngText> LogoTexts(const std::u16string& title, const SettingsVector& settings,
                               const std::string& fontFile, const Style& style = Style{},
                               const std::vector<std::string>& fallbacks = {});

struct RememberedLogo {
    std::u16string Title;
    std::string SettingsCode;            // with "@" and the font's name when FontFile names one, then the style
    SettingsVector Settings;             // parsed from SettingsCode
    Style Look;                          // parsed from SettingsCode's suffix; plain without one
    std::optional<std::string> FontFile; // empty when the file did not record it; "" the built-in font
    std::vector<std::string> FallbackFaces; // the faces the code names after the font
};

// The logo that a file's text chunks describe; the first chunk of each
// keyword counts; the font named in the code wins over "Glyphmint-Font".
// Fails with a message that names `fileName` when the title or the settings
// code is missing or the code does not parse.
Result<RememberedLogo> RecallLogo(const std::vector<PngText>& texts, const std::string& fileName);
// The same from the PNG file at `path`; also fails when it cannot be read.
Result<RememberedLogo> ReadRememberedLogo(const std::string& path);

} // namespace glyphmint
