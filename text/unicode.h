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

// One code point as UTF-8; a surrogate or a value beyond U+10FFFF becomes U+FFFD.
std::string CodePointToUtf8(char32_t code);
// The first code point of `utf8` (U+FFFD for malformed bytes), 0 for "".
char32_t FirstCodePoint(std::string_view utf8);

// Grapheme clusters, the characters a reader sees: whether `code` begins a
// new cluster after `previous`. A combining mark (general category M, which
// holds the variation selectors), a zero-width joiner, an emoji skin-tone
// modifier and the character after a joiner continue the cluster before
// them; everything else starts one. That is the part of the full Unicode
// rules that matters for titles (accents written apart, emoji sequences); it
// knows nothing of Hangul syllables or regional-indicator pairs.
bool StartsGraphemeCluster(char32_t previous, char32_t code);

} // namespace glyphmint
