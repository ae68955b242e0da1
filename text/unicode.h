// Conversions between UTF-8 (command line, logs, files), the 16-bit
// character codes that titles are made of and code points; normalisation,
// grapheme clusters and character categories (from utf8proc).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// Code points of UTF-16 text; a lone surrogate becomes U+FFFD.
std::u32string CodePoints(std::u16string_view utf16);
// UTF-16 of code points; a surrogate or a value beyond U+10FFFF becomes U+FFFD.
std::u16string Utf32ToUtf16(std::u32string_view codes);

// The canonical composition (NFC) of `codes`: a letter written with separate
// combining marks becomes the precomposed letter where Unicode has one, and
// marks are put in their canonical order. Text that is already composed comes
// back unchanged. A surrogate or a value beyond U+10FFFF becomes U+FFFD.
std::u32string ComposeNfc(std::u32string_view codes);
std::u16string ComposeNfc(std::u16string_view utf16);

// Grapheme clusters, the characters a reader sees, by the extended cluster
// rules of Unicode (the version of the installed utf8proc): a letter with its
// marks, a Hangul syllable written as jamo, a pair of regional indicators (a
// flag), an emoji sequence joined by zero-width joiners. The result holds the
// index of each cluster's first code point, in order: 0 first, none for "".
std::vector<size_t> GraphemeClusterStarts(std::u32string_view codes);

// The Unicode general category of `code` as its two-letter name ("Lu", "Mn",
// "Cc", ...); "Cn" for unassigned code points and values beyond U+10FFFF.
std::string_view GeneralCategory(char32_t code);
// Category Cc: the C0 and C1 controls and DEL (tab, line feed, ...).
bool IsControlCharacter(char32_t code);
// Category M (Mn, Mc, Me): combining marks, variation selectors among them.
bool IsCombiningMark(char32_t code);

// Default-ignorable code points (zero-width joiner and non-joiner,
// variation selectors, tag characters, soft hyphen, ...): a face need not
// have a glyph for them, since they draw nothing of their own.
bool IsDefaultIgnorable(char32_t code);
// Whether `code` sets a right-to-left direction: the bidirectional classes
// R and AL, and the explicit embeddings, overrides and isolates, whose
// effect only the bidirectional algorithm can work out.
bool IsRightToLeftTrigger(char32_t code);
// Whether text holding `code` has to go through a shaper to be drawn right:
// a complex script (Arabic, Hebrew, Syriac, Thaana, NKo, the Indic blocks,
// Thai, Lao, Tibetan, Myanmar, Khmer, Mongolian, Hangul jamo), a combining
// mark, a joiner, a variation selector, an emoji modifier, a regional
// indicator or a tag character. Everything else is drawn glyph by glyph.
bool NeedsShaping(char32_t code);
// The distinct characters a face must have to draw `text`, in order of
// first appearance: not spaces (category Zs), which draw nothing, nor the
// default-ignorable ones (joiners, variation selectors, direction marks),
// which a face need not have to draw the text around them.
std::u32string CharactersToCover(std::u16string_view text);
// Whether a grapheme cluster is an emoji to be drawn in colour: it asks for
// emoji presentation (U+FE0F), is a flag or keycap, carries a skin-tone
// modifier, or starts with a pictograph of the emoji planes (U+1F000 on),
// which default to emoji presentation. Symbols of the first plane such as
// a star or a check mark stay text unless U+FE0F follows them.
bool IsEmojiCluster(std::u32string_view cluster);

// How a character is written in messages: "U+0009", "U+1F600".
std::string CodePointName(char32_t code);

} // namespace glyphmint
