// What a render could not draw as asked, put into words for a person: the
// characters of the title that the font has no glyph for, the words that
// could not be fitted inside the frame's margin, the words the logo does not
// show at all (keyed out as black, empty, wholly beyond the frame, hidden
// behind front words or on a plate of their own colour) and a logo that
// shows no word. The renderer finds them;
// each front end decides whether they are a warning, a log column or, with
// --strict, an error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/renderer.h"

namespace glyphmint {

struct LogoLosses {
    std::vector<char32_t> MissingGlyphs;        // distinct, ascending
    std::vector<std::u16string> UnfittedWords;  // in title order
    std::vector<std::u16string> InvisibleWords; // in title order
    bool Blank = false;                         // no word shows a pixel
    // Why the built-in font drew in place of the font picked; none when the
    // picked font drew (or the code asked for the built-in one).
    std::optional<FontNotice> FontFallback;
    // The fallback faces were searched for the missing glyphs too: they
    // lack them as well.
    bool FallbackSearched = false;
    bool Any() const {
        return !MissingGlyphs.empty() || !UnfittedWords.empty() || !InvisibleWords.empty() || Blank || FontFallback;
    }
};

// The losses a render's result carries: its missing glyphs, in title order
// the words that did not keep the margin and those it does not show (a
// drawn logo that shows no word is blank), and a font it could not use.
// `fallbackSearched`: its request searched the fallback faces
// (LogoRequest::FallbackSearch).
LogoLosses LossesOf(const LogoImage& image, bool fallbackSearched = false);

// One line, "" when nothing was lost, e.g.
//   no glyph in F500.ttf for é U+00E9, Ω U+03A9; not fitted inside the margin: "Choosing", "Men";
//   invisible: "Hand"
// A blank logo is said as such ("blank logo: no word is visible") in place
// of the list of its invisible words, which would be all of them. A font
// that could not be used ends the line, e.g. "; drawn in the built-in font
// in place of Bad.ttf" (the front end tells the font's own notice, with
// its folder, once a run).
// Missing glyphs of a render that searched the fallback faces are said
// "no glyph in F500.ttf or the fallback faces for ...".
// `fontFile` "" or BuiltInFontName stands for the built-in font. Characters below U+0020, the
// DEL and C1 controls and lone surrogates are shown by their code alone;
// words are shown with their control characters as spaces, so the line
// stays one line.
std::string DescribeLosses(const LogoLosses& losses, const std::string& fontFile);

} // namespace glyphmint
