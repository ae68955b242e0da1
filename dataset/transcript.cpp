// The drawn transcript: see transcript.h.
#include "dataset/transcript.h"

#include <algorithm>
#include <cstddef>

#include "text/unicode.h"

namespace glyphmint::dataset {

namespace {

bool IsSeparator(const CharLabel& character) {
    const char32_t code = FirstCodePoint(character.Text);
    return code != 0 && code <= 0x20;
}

void JoinWithSpace(std::string& text, const std::string& piece) {
    if (piece.empty()) return;
    if (!text.empty()) text += ' ';
    text += piece;
}

} // namespace

std::vector<CharSpan> SpaceSeparatedWords(const WordLabel& word) {
    std::vector<CharSpan> spans;
    size_t first = 0;
    for (size_t i = 0; i <= word.Chars.size(); ++i) {
        if (i < word.Chars.size() && !IsSeparator(word.Chars[i])) continue;
        if (i > first) spans.push_back({first, i});
        first = i + 1;
    }
    return spans;
}

namespace {

// The characters `span` of `word` in reading order: by their index where
// they carry one (a right-to-left word lists them as drawn, its last one
// first), else as listed.
std::vector<CharLabel> InReadingOrder(const WordLabel& word, CharSpan span) {
    std::vector<CharLabel> chars(word.Chars.begin() + static_cast<std::ptrdiff_t>(span.First),
                                 word.Chars.begin() + static_cast<std::ptrdiff_t>(span.End));
    std::stable_sort(chars.begin(), chars.end(), [](const CharLabel& a, const CharLabel& b) {
        return a.Index.value_or(0) < b.Index.value_or(0);
    });
    return chars;
}

// The seen clusters of `chars`, in reading order.
std::string SeenClusters(const std::vector<CharLabel>& chars) {
    // Characters with an index are whole clusters already, each seen alone
    // (two flags side by side are two clusters, though their first code
    // points would pair as one).
    if (!chars.empty() && chars.front().Index) {
        std::string text;
        for (const CharLabel& character : chars) {
            if (character.Visible) text += character.Text;
        }
        return text;
    }
    // Older lines hold code points: they are grouped into clusters here.
    std::u32string codes;
    for (const CharLabel& character : chars) codes += FirstCodePoint(character.Text);
    std::vector<size_t> starts = GraphemeClusterStarts(codes);
    starts.push_back(codes.size());
    std::string text;
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        const size_t cluster = starts[k];
        const size_t end = starts[k + 1];
        bool seen = false;
        for (size_t i = cluster; i < end; ++i) seen |= chars[i].Visible;
        if (!seen) continue;
        text += chars[cluster].Text;
        for (size_t i = cluster + 1; i < end; ++i) {
            const CharLabel& character = chars[i];
            if (character.Visible || character.Why == HiddenBecause::NoInk) text += character.Text;
        }
    }
    return text;
}

} // namespace

std::string SeenText(const WordLabel& word, CharSpan span) { return SeenClusters(InReadingOrder(word, span)); }

std::string SeenText(const WordLabel& word) {
    WordLabel ordered;
    ordered.Chars = InReadingOrder(word, {0, word.Chars.size()});
    std::string text;
    for (const CharSpan& span : SpaceSeparatedWords(ordered)) JoinWithSpace(text, SeenText(ordered, span));
    return text;
}

std::string DrawnTranscript(const std::vector<WordLabel>& words) {
    std::string text;
    for (const WordLabel& word : words) JoinWithSpace(text, SeenText(word));
    return text;
}

} // namespace glyphmint::dataset
