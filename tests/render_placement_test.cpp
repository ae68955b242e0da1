#include <gtest/gtest.h>

#include <vector>

#include "platform/canvas.h"
#include "render/assets.h"
#include "render/placement.h"
#include "render_test_support.h"

namespace glyphmint {
namespace {

TEST(PlaceWordX, NineRulesAtFrameWidth512) {
    const int32_t expected[9] = {206, 181, 231, 154, 257, 128, 283, 87, 324};
    for (int32_t mode = 0; mode < 9; ++mode) EXPECT_EQ(PlaceWordX(mode, 512, 100), expected[mode]) << "mode " << mode;
}

TEST(PlaceWordX, SinglePrecisionFractionsDecideTheLastPixel) {
    struct Case {
        const char* Name;
        int32_t Mode, FrameWidth, WordWidth, X;
    };
    const Case cases[] = {
        // 0.8 and 0.85 as decimals would give 79.
        {"mode 8 at scale 1", 8, 256, 148, 78},
        {"empty word, mode 0", 0, 256, 0, 128},
        {"word wider than the frame goes negative", 0, 256, 600, -172},
        {"mode 7 truncates toward zero below 0", 7, 256, 400, -8},
        {"odd width halves", 0, 2048, 101, 973},
    };
    for (const Case& c : cases) EXPECT_EQ(PlaceWordX(c.Mode, c.FrameWidth, c.WordWidth), c.X) << c.Name;
}

TEST(LineMetrics, WorkedExampleAndPositions) {
    const LineMetrics metrics = ComputeLineMetrics(256, 3, 2.0);
    EXPECT_EQ(metrics.LineHeight, static_cast<float>(256.0 / 6.0));
    EXPECT_GT(metrics.LineHeight, 42.666f);
    // (256 - 3 * LineHeight) / 2 is 64 - 2^-19 in double and rounds to 64.
    EXPECT_EQ(metrics.BlockTop, 64.0f);
    EXPECT_EQ(metrics.HalfLine, 21);
    EXPECT_EQ(PlaceWordY(metrics, 1, 40), 65);
    EXPECT_EQ(PlaceWordY(metrics, 2, 40), 107);
    EXPECT_EQ(PlaceWordY(metrics, 3, 40), 150);
}

TEST(LineMetrics, RoundingPoints) {
    // n * r is rounded to double before the division.
    const double spacing = LineSpacingLow;
    const LineMetrics metrics = ComputeLineMetrics(128, 5, spacing);
    EXPECT_EQ(metrics.LineHeight, static_cast<float>(128.0 / (5.0 * spacing)));
    EXPECT_EQ(metrics.BlockTop,
              static_cast<float>((128.0 - static_cast<double>(metrics.LineHeight) * 5.0) * 0.5));
    EXPECT_EQ(metrics.HalfLine, 10);
    // The centre less half the font height is truncated toward zero before
    // BlockTop is added: trunc(21 - 22.5) = -1 gives 63 and trunc(21 - 21.5)
    // = 0 gives 64, where flooring or a single truncation would give 62 and 63.
    const LineMetrics worked = ComputeLineMetrics(256, 3, 2.0);
    EXPECT_EQ(PlaceWordY(worked, 1, 45), 63);
    EXPECT_EQ(PlaceWordY(worked, 1, 43), 64);
}

TEST(IsOutOfBounds, MarginEdges) {
    struct Case {
        const char* Name;
        int32_t X, Y, W, H;
        bool Out;
    };
    const Case cases[] = {
        {"inside", 24, 24, 208, 80, false},
        {"left", 23, 24, 10, 10, true},
        {"top", 24, 23, 10, 10, true},
        {"right edge exact", 24, 24, 208, 10, false},
        {"right one over", 24, 24, 209, 10, true},
        {"bottom one over", 24, 24, 10, 81, true},
        {"empty word at the margin", 24, 24, 0, 0, false},
        {"far right cannot wrap", 2000000000, 24, 2000000000, 10, true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsOutOfBounds(c.X, c.Y, c.W, c.H, 256, 128), c.Out) << c.Name;
}

// Measures that grow with the ladder slot like a real font: width and line
// height proportional to the slot.
struct FakeFont {
    int32_t WidthPerSlot;
    int32_t HeightPerSlot;
    std::vector<int32_t> Asked;
    WordMeasure operator()(int32_t slot) {
        Asked.push_back(slot);
        return {WidthPerSlot * slot, HeightPerSlot * slot};
    }
};

TEST(FitWord, StepsDownUntilTheWordKeepsTheMargin) {
    const LineMetrics metrics = ComputeLineMetrics(256, 1, 2.0);
    struct Case {
        const char* Name;
        int32_t WidthPerSlot, HeightPerSlot, Start, Final;
    };
    const Case cases[] = {
        {"fits at once", 4, 2, 32, 32},
        // Mode 0 in a 512 frame keeps the margin up to a width of 464.
        {"wide word", 20, 2, 31, 23},
        {"never fits stops at 2", 400, 2, 30, 2},
        // One centred line of 256 keeps the margin up to a height of 208.
        {"too tall", 1, 20, 32, 10},
    };
    for (const Case& c : cases) {
        FakeFont font{c.WidthPerSlot, c.HeightPerSlot, {}};
        const WordPlacement placement =
            FitWord(c.Start, 0, 1, 512, 256, metrics, [&font](int32_t slot) { return font(slot); });
        EXPECT_EQ(placement.SizeIndex, c.Final) << c.Name;
        // Every slot from the start down to the final one is measured once.
        ASSERT_EQ(font.Asked.size(), static_cast<size_t>(c.Start - c.Final + 1)) << c.Name;
        EXPECT_EQ(font.Asked.front(), c.Start);
        EXPECT_EQ(font.Asked.back(), c.Final);
        // The position is that of the final measurement.
        EXPECT_EQ(placement.X, PlaceWordX(0, 512, c.WidthPerSlot * c.Final)) << c.Name;
        EXPECT_EQ(placement.Y, PlaceWordY(metrics, 1, c.HeightPerSlot * c.Final)) << c.Name;
    }
}

TEST(FitWord, FirstLineAboveTheMarginEndsAtSlotTwo) {
    // Scale 1, five words, spacing below 1.28: BlockTop + HalfLine < 24, so
    // the first word fails the top test at every size, however short.
    const LineMetrics metrics = ComputeLineMetrics(128, 5, LineSpacingLow);
    FakeFont font{0, 1, {}};
    const WordPlacement first = FitWord(32, 4, 1, 256, 128, metrics, [&font](int32_t s) { return font(s); });
    EXPECT_EQ(first.SizeIndex, 2);
    EXPECT_LT(first.Y, 24);
    FakeFont again{0, 1, {}};
    const WordPlacement third = FitWord(32, 4, 3, 256, 128, metrics, [&again](int32_t s) { return again(s); });
    EXPECT_GT(third.SizeIndex, 2);
}

TEST(PlaceWord, DrawsAtTheFittedPlaceInTheCurrentColour) {
    testing::ScratchDir fonts;
    testing::CopyDejaVuFonts(fonts.Path(), {"DejaVuSans-Bold.ttf"});
    FontLadder ladder;
    LoadFontLadder(ladder, fonts.Slash(), "DejaVuSans-Bold.ttf", 1);
    ASSERT_NE(ladder.At(32), nullptr);

    Canvas canvas;
    canvas.Clear();
    canvas.SetColour(200, 100, 50);
    const LineMetrics metrics = ComputeLineMetrics(128, 1, 2.0);
    const std::u16string word = u"Logo";
    const int32_t slot = PlaceWord(canvas, ladder, word, 1, 0, 32, 256, 128, metrics).SizeIndex;

    // The same fit computed from the ladder's own measures.
    const WordPlacement expected = FitWord(32, 0, 1, 256, 128, metrics, [&](int32_t s) {
        return WordMeasure{ladder.At(s)->TextWidth(word), ladder.At(s)->LineHeight()};
    });
    EXPECT_EQ(slot, expected.SizeIndex);
    EXPECT_EQ(&canvas.CurrentFont(), ladder.At(slot));
    EXPECT_FALSE(IsOutOfBounds(expected.X, expected.Y, expected.Measure.Width, expected.Measure.Height, 256, 128));

    // Every drawn pixel is in the word's colour and inside its line box
    // (with a pixel of slack for glyph overhang).
    size_t drawn = 0;
    for (int32_t y = 0; y < 128; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            const uint32_t p = canvas.Buffer().GetPixel(x, y);
            if (p == 0xFF000000u) continue;
            ++drawn;
            ASSERT_EQ(p, 0xFFC86432u);
            EXPECT_GE(x, expected.X - 1);
            EXPECT_LE(x, expected.X + expected.Measure.Width);
            EXPECT_GE(y, expected.Y);
            EXPECT_LT(y, expected.Y + expected.Measure.Height);
        }
    }
    EXPECT_GT(drawn, 100u);
}

} // namespace
} // namespace glyphmint
