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
// it stands. A line that is not well-formed UTF-8 fails the whole list, as
// does a list without a single title, so a batch never starts on half a list.
// An error names the line, counted from 1, that it is about.
Result<std::vector<std::u16string>> ParseTitleList(std::string_view text);

} // namespace glyphmint
