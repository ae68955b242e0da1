// A logo's code as users copy it: the settings code, the faces it names
// after '@' and the style after '~', in one text,
// "K.S.F.P.L.C.Y.G[@Font.ttf[+Fallback.ttf...]][~key=value,...]".
//
// Every front end (the CLI's --settings, the Python module, the web page's
// requests) reads a code through ParseLogoCode, so a code means the same
// logo wherever it is given, and FormatLogoCode writes what it reads back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "state/settings.h"
#include "state/style.h"

namespace glyphmint {

struct LogoCode {
    SettingsVector Settings;
    std::string FontFile;                   // the name after '@', "" without one
    std::vector<std::string> FallbackFaces; // the names after it joined by '+', in search order
    Style Look;                             // the plain style without a '~'
    bool HasStyle = false;                  // the text carried a '~'
};

// Strict: the settings part as ParseSettingsCode takes it, the style part as
// ParseStyle does; the message is theirs.
Result<LogoCode> ParseLogoCode(std::string_view text);

// The text that ParseLogoCode reads back as `code` (the style suffix only
// when the style is not plain, or a bare '~' where a font name holds one).
std::string FormatLogoCode(const LogoCode& code);

} // namespace glyphmint
