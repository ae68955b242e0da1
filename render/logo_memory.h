// What a logo file remembers: the title, the settings code and the font file
// a logo was made with, kept in the PNG's own text chunks so that the file
// alone is enough to make the logo again at another size, and any image
// viewer's metadata panel shows them.
//
// Keywords: "Title" (the standard PNG keyword, so viewers label it as the
// image's title), "Glyphmint-Settings" (the settings code) and
// "Glyphmint-Font" (the bare name of the font file the render used, "" for
// the built-in font). The pixels are not touched: these are text chunks only.
//
// A logo drawn with a style keeps it in the settings code's text, after a
// '~' (state/style.h); a code without one is the plain look.
//
// The font file name is a check, not an input: the font is picked from the
// fonts folder by the settings' font index, as in any render, and a caller
// can compare the two to warn when the folder has changed since.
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

// The three text chunks of a logo, title first.
std::vector<PngText> LogoTexts(const std::u16string& title, const SettingsVector& settings,
                               const std::string& fontFile, const Style& style = Style{});

struct RememberedLogo {
    std::u16string Title;
    std::string SettingsCode;            // as recorded, with its style suffix if any
    SettingsVector Settings;             // parsed from SettingsCode
    Style Look;                          // parsed from SettingsCode's suffix; plain without one
    std::optional<std::string> FontFile; // empty when the file did not record it
};

// The logo that a file's text chunks describe; the first chunk of each
// keyword counts. Returns false with a message that names `fileName` when the
// title or the settings code is missing or the code does not parse.
bool RecallLogo(const std::vector<PngText>& texts, const std::string& fileName, RememberedLogo& logo,
                std::string& error);
// The same from the PNG file at `path`; also false when it cannot be read.
bool ReadRememberedLogo(const std::string& path, RememberedLogo& logo, std::string& error);

} // namespace glyphmint
