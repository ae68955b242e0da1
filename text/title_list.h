// Lists of titles, one a line, as a user writes them in a text file to make
// logos for all of them in one batch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace glyphmint {

// The titles of UTF-8 text: one a line, '\n' or "\r\n" ending lines, a UTF-8
// byte order mark at the start ignored, lines that are empty, all blanks
// (spaces and tabs) or start with '#' skipped, every other line a title as
// it stands, its spaces included. A line that is not well-formed UTF-8 or a
// title holding a control character (see TitleControlCharacters) fails the
// whole list, as does a list without a single title, so a batch never starts
// on half a list. An error names the line, counted from 1, that it is about.
Result<std::vector<std::u16string>> ParseTitleList(std::string_view text);

// The control characters (Unicode category Cc: tab, line feed, carriage
// return, escape, ...) of `title`, which a logo cannot show and a list of
// titles cannot print in place, as a message part naming each with its
// place: "U+0009 (tab) at character 5" (`place` is the word before the
// number, which counts code points from 1). Empty when there are none.
// Format characters such as the zero-width joiner are not controls: they
// belong to the emoji and scripts that use them.
std::string TitleControlCharacters(std::u16string_view title, std::string_view place);

// One title given as UTF-8 by a caller that is not a list (a script, a web
// request): the text as it stands, spaces kept, or why it cannot be a title:
// it is not well-formed UTF-8, or it holds control characters (named with
// their places, counted in characters).
Result<std::u16string> TitleFromUtf8(std::string_view text);

} // namespace glyphmint
