// The labels.jsonl line: its exact bytes (key order, no spaces, null boxes)
// and reading it back.
#include <gtest/gtest.h>

#include "dataset/labels.h"
#include "platform_test_support.h"

namespace glyphmint::dataset {
namespace {

// Pins down the text form of an image label by running one hand-made sample through the writer
// FormatLabelLine and the reader ParseLabelLine. The tests compare the written bytes, then read
// them back and expect an equal label, in the current form and in older ones with fewer keys. The
// refusal tests take a line that reads well, swap one fragment and look for a piece of the error
// text. SampleLabel returns a fresh value on each call, so a test may change its copy freely, but
// a change to the sample itself reaches the expected line and the fragments in the tables.
ImageLabel SampleLabel() {
    ImageLabel label;
    label.Image = DatasetImagePath(42);
    label.Number = 42;
    label.Width = 512;
    label.Height = 256;
    label.Scale = 2;
    // The quotes have to come out escaped in the line, while the two UTF-8 bytes of é go through
    // as they are.
    label.Title = "Caf\xC3\xA9 \"Noir\"";
    label.Transcript = "C";
    label.Settings = "1.2.3.4.5.6.7.0";
    label.FontFile = "A.ttf";
    WordLabel word;
    word.Text = "Caf\xC3\xA9";
    word.Layer = 2;
    word.Rule = 8;
    word.SizeIndex = 31;
    // The three channels differ and are each below 0x10, so swapped channels or a lost leading
    // zero would show in "#0A0B0C".
    word.Colour = 0x0A0B0C;
    word.Box = LabelBox{1, 2, 30, 40};
    word.ShadowBox = LabelBox{0, 0, 35, 45};
    word.Cut = true;
    word.Visible = true;
    word.VisibleFraction = LabelFraction(1, 3);
    // The braces fill the fields by position: text, drawn, box, visible, fraction, why. Index and
    // Face are not given and stay empty, which keeps their keys out of the line.
    word.Chars = {{"C", true, LabelBox{1, 2, 5, 6}, true, 0.5, HiddenBecause::Visible},
                  {"\xC3\xA9", false, std::nullopt, false, 0, HiddenBecause::NoGlyph}};
    label.Words.push_back(word);
    // Apart from text and layer this word keeps its defaults, which shows how they are written:
    // null boxes, colour #000000, a fraction of 0.0 and an empty chars array.
    WordLabel empty;
    empty.Text = "Noir";
    empty.Layer = 1;
    label.Words.push_back(empty);
    return label;
}

TEST(DatasetLabels, LineHasFixedKeyOrderAndNoSpaces) {
    EXPECT_EQ(FormatLabelLine(SampleLabel()),
              R"({"image":"images/0000042.png","number":42,"width":512,"height":256,"scale":2,)"
              R"("title":"Café \"Noir\"","transcript":"C","settings":"1.2.3.4.5.6.7.0","font":"A.ttf","words":[)"
              R"({"text":"Café","layer":2,"rule":8,"size":31,"colour":"#0A0B0C","box":[1,2,30,40],)"
              R"("box_with_shadow":[0,0,35,45],"cut":true,"visible":true,"visible_fraction":0.3333,"chars":[)"
              R"({"char":"C","drawn":true,"box":[1,2,5,6],"visible":true,"visible_fraction":0.5,"why":null},)"
              R"({"char":"é","drawn":false,"box":null,"visible":false,"visible_fraction":0.0,"why":"no_glyph"}]},)"
              R"({"text":"Noir","layer":1,"rule":0,"size":0,"colour":"#000000","box":null,)"
              R"("box_with_shadow":null,"cut":false,"visible":false,"visible_fraction":0.0,"chars":[]}]})");
    ImageLabel builtIn = SampleLabel();
    // An empty font file name stands for the built-in font and is written as null, not as "".
    builtIn.FontFile.clear();
    EXPECT_NE(FormatLabelLine(builtIn).find(R"("font":null,)"), std::string::npos);
}

TEST(DatasetLabels, LineReadsBackToTheSameLabel) {
    // The built-in font, and a line of before visibility was labelled: no
    // transcript and no visibility keys, read and written in its own form.
    for (bool builtInFont : {false, true}) {
        ImageLabel label = SampleLabel();
        if (builtInFont) {
            label.FontFile.clear();
            label.Transcript.reset();
            for (WordLabel& word : label.Words) {
                // The older form has no keys for these values, so they must go back to their
                // defaults; a value left here would be lost in the line and the label read back
                // would differ.
                word.Visible = false, word.VisibleFraction = 0;
                for (CharLabel& character : word.Chars) character.Visible = false, character.VisibleFraction = 0;
                for (CharLabel& character : word.Chars) character.Why = HiddenBecause::Visible;
            }
            // The bare word matches "visible" and "visible_fraction" alike, so one search rules
            // out both keys.
            EXPECT_EQ(FormatLabelLine(label).find("visible"), std::string::npos);
        }
        ImageLabel read;
        std::string error;
        ASSERT_TRUE(testing::Unpack(dataset::ParseLabelLine(FormatLabelLine(label)), read, error)) << error;
        EXPECT_EQ(read, label);
    }
}

TEST(DatasetLabels, MalformedVisibilityIsRefused) {
    const std::string good = FormatLabelLine(SampleLabel());
    // Each From is long enough to hit the intended place, since the first match is the one
    // replaced: "cut":true ties the last row to the word's own "visible" and not to a character's.
    const struct {
        const char* Name;
        std::string From, To, Message;
    } cases[] = {
        {"fraction above 1", R"("visible_fraction":0.5)", R"("visible_fraction":1.5)", "from 0 to 1"},
        {"unknown why", R"("why":"no_glyph")", R"("why":"lost")", "\"why\" is not null"},
        {"visible with a why", R"("visible":false,"visible_fraction":0.0,"why":"no_glyph")",
         R"("visible":true,"visible_fraction":0.0,"why":"no_glyph")", "null exactly when it is visible"},
        {"missing visible", R"("cut":true,"visible":true,)", R"("cut":true,)", "\"visible\" is missing"},
    };
    for (const auto& row : cases) {
        std::string line = good;
        // Stops with the row's name when the sample no longer contains the fragment; replace would
        // otherwise throw on npos.
        ASSERT_NE(line.find(row.From), std::string::npos) << row.Name;
        line.replace(line.find(row.From), row.From.size(), row.To);
        const Result<ImageLabel> read = ParseLabelLine(line);
        ASSERT_FALSE(read) << row.Name;
        EXPECT_NE(read.Error().find(row.Message), std::string::npos) << row.Name << ": " << read.Error();
    }
}

// Characters that are whole clusters carry their reading index and the
// fallback face that drew them; lines of before clusters keep their form.
TEST(DatasetLabels, ClusterCharactersCarryIndexAndFace) {
    ImageLabel label = SampleLabel();
    std::vector<CharLabel>& chars = label.Words.front().Chars;
    // The indexes run against the listed order, so the line must keep the characters as listed and
    // carry the reading order in the key alone.
    chars[0].Index = 1;
    chars[1].Index = 0;
    chars[1].Face = "NotoSans-Bold.ttf";
    const std::string line = FormatLabelLine(label);
    EXPECT_NE(line.find(R"({"char":"C","index":1,"face":null,"drawn":true,)"), std::string::npos) << line;
    EXPECT_NE(line.find(R"({"char":"é","index":0,"face":"NotoSans-Bold.ttf","drawn":false,)"), std::string::npos)
        << line;
    ImageLabel read;
    std::string error;
    ASSERT_TRUE(testing::Unpack(ParseLabelLine(line), read, error)) << error;
    EXPECT_EQ(read, label);

    // A line without the keys: no index, no face, and written back as it was.
    const std::string old = FormatLabelLine(SampleLabel());
    EXPECT_EQ(old.find("\"index\""), std::string::npos);
    // The label still holds the index and face of the line before, so the checks below also show
    // that reading replaces them.
    ASSERT_TRUE(testing::Unpack(ParseLabelLine(old), read, error)) << error;
    EXPECT_FALSE(read.Words.front().Chars[0].Index);
    EXPECT_FALSE(read.Words.front().Chars[1].Face);
    EXPECT_EQ(FormatLabelLine(read), old);

    const struct {
        const char* Name;
        std::string From, To, Message;
    } bad[] = {
        {"negative index", R"("index":1,)", R"("index":-1,)", "\"index\" is negative"},
        {"index not a number", R"("index":1,)", R"("index":"1",)", "\"index\" is not an integer"},
        {"face not a name", R"("face":"NotoSans-Bold.ttf")", R"("face":3)", "\"face\" is not a string or null"},
    };
    for (const auto& row : bad) {
        std::string broken = line;
        broken.replace(broken.find(row.From), row.From.size(), row.To);
        const Result<ImageLabel> parsed = ParseLabelLine(broken);
        ASSERT_FALSE(parsed) << row.Name;
        EXPECT_NE(parsed.Error().find(row.Message), std::string::npos) << row.Name << ": " << parsed.Error();
    }
}

TEST(DatasetLabels, ImagePathsSortInNumberOrder) {
    EXPECT_EQ(DatasetImagePath(1), "images/0000001.png");
    EXPECT_EQ(DatasetImagePath(9999999), "images/9999999.png");
    // Paths compare as text: "0000099" sorts before "0000100", whereas without the zeros "99"
    // would sort after "100".
    EXPECT_LT(DatasetImagePath(99), DatasetImagePath(100));
}

} // namespace
} // namespace glyphmint::dataset
