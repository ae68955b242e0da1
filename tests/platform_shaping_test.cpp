#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/shaping.h"
#include "platform_test_support.h"

namespace glyphmint {
namespace {

using testing::ReadWholeFile;

const std::string NotoDir = "/usr/share/fonts/truetype/noto/";

// The command's standard output, without its final newline.
std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char chunk[4096];
    size_t got = 0;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, got);
    pclose(pipe);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Glyphs in the reference tool's plain notation: [id=cluster@x,y+advance|...],
// the offset only when not zero, the vertical advance only when not zero.
std::string Notation(const std::vector<ShapedGlyph>& glyphs) {
    std::string out = "[";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const ShapedGlyph& g = glyphs[i];
        if (i > 0) out += '|';
        out += std::to_string(g.GlyphId) + '=' + std::to_string(g.Cluster);
        if (g.XOffset != 0 || g.YOffset != 0) out += '@' + std::to_string(g.XOffset) + ',' + std::to_string(g.YOffset);
        out += '+' + std::to_string(g.XAdvance);
        if (g.YAdvance != 0) out += ',' + std::to_string(g.YAdvance);
    }
    return out + ']';
}

std::string Utf8(std::u32string_view codes) {
    std::string out;
    for (const char32_t c : codes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct ShapeCase {
    const char* Font;
    std::u32string Text;
    TextDirection Direction;
};

const ShapeCase ShapeCases[] = {
    {"NotoSansHebrew-Bold.ttf", U"שלום", TextDirection::RightToLeft},
    {"NotoSansArabic-Bold.ttf", U"سلام", TextDirection::RightToLeft},
    {"NotoSansDevanagari-Bold.ttf", U"नमस्ते", TextDirection::LeftToRight},
    {"NotoSansThai-Bold.ttf", U"สวัสดี", TextDirection::LeftToRight},
    {"NotoSans-Bold.ttf", U"office", TextDirection::LeftToRight},
};

TEST(Shaping, RunsMatchTheReferenceShaperGlyphForGlyph) {
    const auto& cases = ShapeCases;
    for (const int32_t pixelSize : {17, 40}) {
        for (const ShapeCase& c : cases) {
            const std::string path = NotoDir + c.Font;
            SCOPED_TRACE(path + " at " + std::to_string(pixelSize));
            const std::vector<uint8_t> bytes = ReadWholeFile(path);
            ASSERT_FALSE(bytes.empty()) << "missing " << path;
            const auto shaped = ShapeRun(bytes, pixelSize, c.Text, c.Direction);
            ASSERT_TRUE(shaped) << shaped.Error();
            ASSERT_FALSE(shaped->empty());
            const std::string reference =
                RunCommand("hb-shape --no-glyph-names --font-funcs=ot --language=und --font-size=" + std::to_string(pixelSize * 64) +
                           " --direction=" + (c.Direction == TextDirection::RightToLeft ? "rtl" : "ltr") + " '" + path + "' '" +
                           Utf8(c.Text) + "'");
            ASSERT_FALSE(reference.empty()) << "hb-shape gave nothing (is libharfbuzz-bin installed?)";
            EXPECT_EQ(Notation(*shaped), reference);
            // Right-to-left runs come back leftmost glyph first, so their
            // clusters count down; left-to-right ones count up.
            for (size_t i = 1; i < shaped->size(); ++i) {
                const uint32_t before = (*shaped)[i - 1].Cluster, after = (*shaped)[i].Cluster;
                if (c.Direction == TextDirection::RightToLeft) EXPECT_GE(before, after);
                else EXPECT_LE(before, after);
            }
        }
    }
    // The Latin run forms the ffi ligature: fewer glyphs than letters.
    const auto latin = ShapeRun(ReadWholeFile(NotoDir + "NotoSans-Bold.ttf"), 40, U"office", TextDirection::LeftToRight);
    ASSERT_TRUE(latin);
    EXPECT_LT(latin->size(), 6u);
}

TEST(Shaping, KeptFacesShapeAsFreshOnesInAnyOrder) {
    // One set of kept faces for every font, size and run, over and over in
    // turn, and trimmed down between rounds: each result is the one a face
    // of its own gives.
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> bytes;
    for (const ShapeCase& c : ShapeCases) {
        bytes.push_back(std::make_shared<const std::vector<uint8_t>>(ReadWholeFile(NotoDir + c.Font)));
        ASSERT_FALSE(bytes.back()->empty()) << "missing " << c.Font;
    }
    ShapingFaces faces;
    for (int round = 0; round < 3; ++round) {
        for (const int32_t pixelSize : {13, 40, 61}) {
            for (size_t k = 0; k < bytes.size(); ++k) {
                for (const ShapeCase& c : ShapeCases) {
                    SCOPED_TRACE(std::string(ShapeCases[k].Font) + " shaping " + Utf8(c.Text) + " at " +
                                 std::to_string(pixelSize));
                    const auto fresh = ShapeRun(*bytes[k], pixelSize, c.Text, c.Direction);
                    const auto kept = ShapeRun(faces, bytes[k], pixelSize, c.Text, c.Direction);
                    ASSERT_TRUE(fresh && kept);
                    EXPECT_EQ(Notation(*kept), Notation(*fresh));
                }
            }
        }
        EXPECT_EQ(faces.Count(), bytes.size());
        faces.Trim(static_cast<size_t>(round));
        EXPECT_EQ(faces.Count(), static_cast<size_t>(round));
    }
    EXPECT_FALSE(ShapeRun(faces, nullptr, 40, U"a", TextDirection::LeftToRight));
}

TEST(Shaping, NothingToShapeWithIsReported) {
    const std::vector<uint8_t> bytes = ReadWholeFile(NotoDir + "NotoSans-Bold.ttf");
    EXPECT_FALSE(ShapeRun({}, 40, U"a", TextDirection::LeftToRight));
    EXPECT_FALSE(ShapeRun(bytes, 0, U"a", TextDirection::LeftToRight));
    const auto empty = ShapeRun(bytes, 40, U"", TextDirection::LeftToRight);
    ASSERT_TRUE(empty) << empty.Error();
    EXPECT_TRUE(empty->empty());
}

struct BidiCase {
    std::u32string Text;
    std::vector<uint8_t> Levels;
    std::vector<uint32_t> Visual;
    uint8_t ParagraphLevel;
};

TEST(Shaping, BidiLevelsAndVisualOrder) {
    const BidiCase cases[] = {
        // Latin alone is untouched.
        {U"abc", {0, 0, 0}, {0, 1, 2}, 0},
        // Hebrew alone reads right to left.
        {U"שלום", {1, 1, 1, 1}, {3, 2, 1, 0}, 1},
        // Hebrew inside a left-to-right paragraph: only its run turns.
        {U"ab שלום", {0, 0, 0, 1, 1, 1, 1}, {0, 1, 2, 6, 5, 4, 3}, 0},
        // Digits in a right-to-left paragraph keep their own order.
        {U"שם 12", {1, 1, 1, 2, 2}, {3, 4, 2, 1, 0}, 1},
        // No strong character: left to right.
        {U"12 !", {0, 0, 0, 0}, {0, 1, 2, 3}, 0},
    };
    for (const BidiCase& c : cases) {
        SCOPED_TRACE(Utf8(c.Text));
        const auto layout = ResolveBidi(c.Text);
        ASSERT_TRUE(layout) << layout.Error();
        EXPECT_EQ(layout->Levels, c.Levels);
        EXPECT_EQ(layout->Visual, c.Visual);
        EXPECT_EQ(layout->ParagraphLevel, c.ParagraphLevel);
    }
    const auto empty = ResolveBidi(U"");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->Visual.empty());
}

} // namespace
} // namespace glyphmint
