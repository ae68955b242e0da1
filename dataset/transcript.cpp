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
    std::string text;
    size_t cluster = span.First;
    while (cluster < span.End) {
        size_t end = cluster + 1;
        while (end < span.End &&
               !StartsGraphemeCluster(FirstCodePoint(word.Chars[end - 1].Text), FirstCodePoint(word.Chars[end].Text))) {
            ++end;
        }
        bool seen = false;
        for (size_t i = cluster; i < end; ++i) seen |= word.Chars[i].Visible;
        if (seen) {
            text += word.Chars[cluster].Text;
            for (size_t i = cluster + 1; i < end; ++i) {
                const CharLabel& character = word.Chars[i];
                if (character.Visible || character.Why == HiddenBecause::NoInk) text += character.Text;
            }
        }
        cluster = end;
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
