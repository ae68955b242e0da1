// What a reader sees of a labelled image: the drawn transcript.
//
// A layout word (one line of the logo, WordLabel) may hold spaces; its
// space-separated words are the runs of characters between them (codes up to
// U+0020 separate). Each such word is read as grapheme clusters
// (text/unicode.h): a cluster is seen when any of its characters is visible,
// and then gives its first character and those of the others that are
// visible or draw nothing by nature (joiners, variation selectors), so an
// accent the font could not draw is left out while an emoji sequence keeps
// its joiners. A word's text is its seen clusters; words with none are left
// out, and the rest are joined by one space.
//
// Labels of characters that are whole clusters (they carry an index) are
// read in the order of their indexes, so a right-to-left word listed as
// drawn reads in reading order; each is seen when it is visible, and gives
// its whole text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dataset/labels.h"

namespace glyphmint::dataset {

// Characters [First, End) of a layout word's Chars.
struct CharSpan {
    size_t First = 0;
    size_t End = 0;
    bool operator==(const CharSpan&) const = default;
};

// The space-separated words of `word`, in order; never an empty span.
std::vector<CharSpan> SpaceSeparatedWords(const WordLabel& word);

// The seen clusters of the characters `span` of `word`, as UTF-8.
std::string SeenText(const WordLabel& word, CharSpan span);

// The seen text of a layout word: its space-separated words' seen texts
// joined by one space, words with none left out.
std::string SeenText(const WordLabel& word);

// The image's transcript: the layout words' seen texts in title order,
// joined by one space, empty ones left out.
std::string DrawnTranscript(const std::vector<WordLabel>& words);

} // namespace glyphmint::dataset
