// Lists of titles, one a line, as a user writes them in a text file to make
// logos for all of them in one batch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glyphmint {

struct TitleListResult {
    std::vector<std::u16string> Titles;
    std::string Error;     // "" when the list was read; Titles is empty otherwise
    int32_t ErrorLine = 0; // the line, counted from 1, that the error is about; 0 for the whole list
};

// The titles of UTF-8 text: one a line, '\n' or "\r\n" ending lines, a UTF-8
// byte order mark at the start ignored, lines that are empty, all blanks
// (spaces and tabs) or start with '#' skipped, every other line a title as
// it stands. A line that is not well-formed UTF-8 fails the whole list, as
// does a list without a single title, so a batch never starts on half a list.
TitleListResult ParseTitleList(std::string_view text);

} // namespace glyphmint
