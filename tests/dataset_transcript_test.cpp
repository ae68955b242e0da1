// The drawn transcript from labelled characters, and the COCO RLE runs.
#include <gtest/gtest.h>

#include "dataset/coco.h"
#include "dataset/transcript.h"
#include "text/unicode.h"

namespace glyphmint::dataset {
namespace {

// A layout word from its characters, each written as the code point and one
// letter for its fate: 'v' visible, 'g' no glyph, 'i' no ink, 'h' hidden,
// 'o' outside the frame.
WordLabel Word(std::initializer_list<std::pair<char32_t, char>> chars) {
    // Index stays unset on these characters, so their list order is their reading order.
    WordLabel word;
    for (const auto& [code, fate] : chars) {
        CharLabel character;
        character.Text = CodePointToUtf8(code);
        character.Visible = fate == 'v';
        // A letter that is none of v, g, i and h falls through to OutsideFrame, so a mistyped fate
        // counts as 'o'.
        character.Why = fate == 'v'   ? HiddenBecause::Visible
                        : fate == 'g' ? HiddenBecause::NoGlyph
                        : fate == 'i' ? HiddenBecause::NoInk
                        : fate == 'h' ? HiddenBecause::Hidden
                                      : HiddenBecause::OutsideFrame;
        // One visible character makes the word visible; a word without characters stays invisible.
        word.Visible |= character.Visible;
        word.Chars.push_back(character);
    }
    return word;
}

TEST(DatasetTranscript, KeepsTheSeenClustersOfEachWord) {
    // One seen member keeps a cluster's hidden members, but not those without a glyph. In the
    // Hangul row 0x1112 is hidden yet stays because 0x1161 is seen, 0x11AB has no glyph and drops
    // out, and 0xAE00 is a syllable of its own with nothing seen, so it goes too.
    const struct {
        const char* Name;
        std::vector<WordLabel> Words;
        std::u32string Want;
    } cases[] = {
        {"CJK without glyphs, then a drawn word",
         {Word({{U'東', 'g'}, {U'京', 'g'}, {U' ', 'i'}, {U'N', 'v'}, {U'o', 'v'}})}, U"No"},
        {"emoji without a glyph", {Word({{U'C', 'v'}, {U'a', 'v'}, {U' ', 'i'}, {U'\U0001F600', 'g'}})}, U"Ca"},
        {"accent drawn apart stays with its letter", {Word({{U'e', 'v'}, {0x301, 'v'}, {U't', 'v'}})}, U"e\u0301t"},
        {"accent the font lacks is left out", {Word({{U'e', 'v'}, {0x301, 'g'}, {U't', 'v'}})}, U"et"},
        {"letter hidden under its seen accent", {Word({{U'e', 'h'}, {0x301, 'v'}})}, U"e\u0301"},
        {"joiners stay in a seen emoji sequence",
         {Word({{0x1F468, 'v'}, {0x200D, 'i'}, {0x1F469, 'v'}, {0xFE0F, 'i'}})}, U"\U0001F468\u200D\U0001F469\uFE0F"},
        {"a flag is seen whole through either indicator; the next flag is its own cluster",
         {Word({{0x1F1EB, 'h'}, {0x1F1F7, 'v'}, {0x1F1E9, 'h'}, {0x1F1EA, 'h'}})}, U"\U0001F1EB\U0001F1F7"},
        {"a joined family with one member hidden keeps its joiners",
         {Word({{0x1F468, 'v'}, {0x200D, 'i'}, {0x1F469, 'h'}, {0x200D, 'i'}, {0x1F467, 'v'}})},
         U"\U0001F468\u200D\u200D\U0001F467"},
        {"Hangul jamo are one syllable, seen through any of them",
         {Word({{0x1112, 'h'}, {0x1161, 'v'}, {0x11AB, 'g'}, {0xAE00, 'h'}})}, U"\u1112\u1161"},
        {"Devanagari conjunct: the hidden consonant after a virama is its own cluster",
         {Word({{0x915, 'v'}, {0x94D, 'v'}, {0x937, 'h'}, {0x93F, 'h'}})}, U"\u0915\u094D"},
        {"cut word keeps what is inside", {Word({{U'E', 'v'}, {U'd', 'v'}, {U'g', 'o'}, {U'e', 'o'}})}, U"Ed"},
        {"words joined by one space, invisible ones left out",
         {Word({{U'A', 'v'}, {U' ', 'i'}, {U' ', 'i'}, {U'B', 'h'}}), Word({{U'x', 'o'}}), Word({{U'C', 'v'}})},
         U"A C"},
        {"nothing seen", {Word({{U'A', 'h'}}), Word({})}, U""},
    };
    for (const auto& row : cases) {
        std::u16string want;
        // Code points above U+FFFF take two UTF-16 units, as U+1F600 does, and the conversion back
        // to UTF-8 joins them again.
        for (char32_t code : row.Want) want += Utf8ToUtf16(CodePointToUtf8(code));
        EXPECT_EQ(DrawnTranscript(row.Words), Utf16ToUtf8(want)) << row.Name;
    }
    const WordLabel spaced = Word({{U' ', 'i'}, {U'a', 'v'}, {U'b', 'v'}, {U' ', 'i'}, {U' ', 'i'}, {U'c', 'h'}});
    // Spans are half-open positions in Chars: a and b at 1 and 2 give {1, 3}, c at 5 gives {5, 6}.
    // The leading space and the double space make no empty span, and c has one although it is
    // hidden, because the split goes by spaces and not by visibility.
    EXPECT_EQ(SpaceSeparatedWords(spaced), (std::vector<CharSpan>{{1, 3}, {5, 6}}));
}

// Characters that are whole clusters, listed as drawn (a right-to-left word
// from its last character), with their reading index.
TEST(DatasetTranscript, ClusterCharactersReadInTheirIndexOrder) {
    // The place in the list is the drawing order and Index the reading order; the rows make the
    // two disagree on purpose.
    struct Cluster {
        const char* Text;
        uint32_t Index;
        bool Visible;
    };
    // Unlike Word above, this sets Index and leaves the word's own Visible flag at false, so the
    // text these rows expect has to come from the characters' flags.
    const auto word = [](std::initializer_list<Cluster> clusters) {
        WordLabel made;
        for (const Cluster& cluster : clusters) {
            CharLabel character;
            character.Text = cluster.Text;
            character.Index = cluster.Index;
            character.Visible = cluster.Visible;
            character.Why = cluster.Visible ? HiddenBecause::Visible : HiddenBecause::Hidden;
            made.Chars.push_back(character);
        }
        return made;
    };
    // In the row of two words the indexes 3, 2, 1, 0 are read backwards from the list: U+05D2, the
    // space, U+05D0, U+05D1. The space is not visible itself but still parts the words.
    const struct {
        const char* Name;
        std::vector<WordLabel> Words;
        const char* Want;
    } cases[] = {
        {"right to left, drawn last first",
         {word({{"\u05DD", 3, true}, {"\u05D5", 2, true}, {"\u05DC", 1, true}, {"\u05E9\u05C1", 0, true}})},
         "\u05E9\u05C1\u05DC\u05D5\u05DD"},
        {"two right-to-left words and a space between",
         {word({{"\u05D1", 3, true}, {"\u05D0", 2, true}, {" ", 1, false}, {"\u05D2", 0, true}})},
         "\u05D2 \u05D0\u05D1"},
        {"a hidden cluster is left out whole", {word({{"e\u0301", 0, false}, {"t", 1, true}})}, "t"},
        {"side by side flags are two clusters",
         {word({{"\U0001F1EB\U0001F1F7", 0, false}, {"\U0001F1E9\U0001F1EA", 1, true}})}, "\U0001F1E9\U0001F1EA"},
        {"words keep title order", {word({{"b", 1, true}, {"a", 0, true}}), word({{"c", 0, true}})}, "ab c"},
    };
    for (const auto& row : cases) EXPECT_EQ(DrawnTranscript(row.Words), row.Want) << row.Name;
    // A span of drawn characters reads in index order too (the COCO words).
    const WordLabel drawn = word({{"y", 1, true}, {"x", 0, true}});
    // The span counts positions as drawn, and the sorting happens within it: y has index 1 and x
    // index 0, so positions 0 and 1 read "xy".
    EXPECT_EQ(SeenText(drawn, CharSpan{0, 2}), "xy");
}

// Decodes COCO runs back to a row-major grid, as a reader of the file does.
std::vector<uint8_t> DecodeRuns(const std::vector<uint32_t>& counts, int32_t width, int32_t height) {
    std::vector<uint8_t> grid(static_cast<size_t>(width * height), 0);
    // Counts pixels down the columns across all runs, so it carries over from one run to the next.
    size_t position = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        for (uint32_t n = 0; n < counts[i]; ++n, ++position) {
            // Runs alternate and begin with zeros, so those at odd places are the ones. With
            // height 3 and width 4, position 4 is row 4 % 3 = 1 and column 4 / 3 = 1, which is
            // grid[5].
            if (i % 2 == 1) grid[(position % height) * width + position / height] = 1;
        }
    }
    // The runs must add up to width times height, trailing zeros included.
    EXPECT_EQ(position, grid.size()) << "the runs do not cover the image";
    return grid;
}

TEST(DatasetCoco, RunsGoDownTheColumnsAndBeginWithZeros) {
    // A 4 x 3 grid; the box holds every 1.
    const std::vector<uint8_t> grid = {
        1, 0, 0, 0, //
        1, 1, 0, 0, //
        0, 1, 0, 1, //
    };
    const auto inside = [&](int32_t x, int32_t y) { return grid[y * 4 + x] != 0; };
    const std::vector<uint32_t> runs = ColumnMajorRuns(4, 3, LabelBox{0, 0, 4, 3}, inside);
    // Read down the columns the grid is 110 011 000 001. It starts with a 1, so the run of zeros
    // in front has length 0; then come two ones, two zeros, two ones, five zeros and a one.
    EXPECT_EQ(runs, (std::vector<uint32_t>{0, 2, 2, 2, 5, 1}));
    EXPECT_EQ(DecodeRuns(runs, 4, 3), grid);
    // A box that leaves out columns and rows changes nothing; pixels outside
    // it are never asked for.
    EXPECT_EQ(ColumnMajorRuns(4, 3, LabelBox{0, 0, 2, 3}, [&](int32_t x, int32_t y) {
                  // The one in the last column lies outside this box and counts as zero, so the
                  // last runs 5 and 1 become a single 6 and no empty run follows it.
                  EXPECT_LT(x, 2);
                  return x < 2 && inside(x, y);
              }),
              (std::vector<uint32_t>{0, 2, 2, 2, 6}));
    // With no pixel set there is one run of zeros over the whole 4 x 3 image, not just over the
    // box.
    EXPECT_EQ(ColumnMajorRuns(4, 3, LabelBox{1, 1, 1, 1}, [](int32_t, int32_t) { return false; }),
              (std::vector<uint32_t>{12}));
}

} // namespace
} // namespace glyphmint::dataset
