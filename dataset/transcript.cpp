// The drawn transcript: see transcript.h.
#include "dataset/transcript.h"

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

std::string SeenText(const WordLabel& word, CharSpan span) {
    std::u32string codes;
    for (size_t i = span.First; i < span.End; ++i) codes += FirstCodePoint(word.Chars[i].Text);
    std::vector<size_t> starts = GraphemeClusterStarts(codes);
    starts.push_back(codes.size());
    std::string text;
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        const size_t cluster = span.First + starts[k];
        const size_t end = span.First + starts[k + 1];
        bool seen = false;
        for (size_t i = cluster; i < end; ++i) seen |= word.Chars[i].Visible;
        if (!seen) continue;
        text += word.Chars[cluster].Text;
        for (size_t i = cluster + 1; i < end; ++i) {
            const CharLabel& character = word.Chars[i];
            if (character.Visible || character.Why == HiddenBecause::NoInk) text += character.Text;
        }
    }
    return text;
}

std::string SeenText(const WordLabel& word) {
    std::string text;
    for (const CharSpan& span : SpaceSeparatedWords(word)) JoinWithSpace(text, SeenText(word, span));
    return text;
}

std::string DrawnTranscript(const std::vector<WordLabel>& words) {
    std::string text;
    for (const WordLabel& word : words) JoinWithSpace(text, SeenText(word));
    return text;
}

} // namespace glyphmint::dataset
