// Conversions between UTF-8 (command line, logs, files) and the 16-bit
// character codes that titles are made of.
#pragma once

#include <string>
#include <string_view>

namespace glyphmint {

// Malformed bytes become U+FFFD; characters beyond the basic plane become
// surrogate pairs.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
// Whether `utf8` is well-formed: no stray or missing continuation bytes, no
// overlong forms, surrogates or values beyond U+10FFFF.
bool IsValidUtf8(std::string_view utf8);

} // namespace glyphmint
