#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "platform/canvas.h"
#include "platform_test_support.h"

namespace glyphmint {
namespace {

constexpr uint32_t Black = 0xFF000000u;

// Where buffer and expectation differ, for failure messages.
std::string FirstDifference(const Pixmap& actual, const Pixmap& expected) {
    for (int32_t y = 0; y < actual.Height; ++y) {
        for (int32_t x = 0; x < actual.Width; ++x) {
            if (actual.GetPixel(x, y) != expected.GetPixel(x, y)) {
                char text[96];
                std::snprintf(text, sizeof text, "first difference at (%d, %d): %08X, expected %08X", x, y,
                              actual.GetPixel(x, y), expected.GetPixel(x, y));
                return text;
            }
        }
    }
    return "identical";
}

// The straightforward mask drawing of text, pixel by pixel with a bounds
// test, to compare the canvas against.
void DrawTextReference(Pixmap& target, const Font& font, std::u16string_view text, int64_t x, int64_t y,
                       uint32_t colour) {
    int64_t pen = x;
    for (const char16_t ch : text) {
        const Glyph& g = font.GlyphFor(ch);
        for (int32_t row = 0; row < g.Rows; ++row) {
            for (int32_t col = 0; col < g.Width; ++col) {
                const int64_t px = pen + g.Left + col;
                const int64_t py = y + font.Ascender() - g.Top + row;
                if (g.Coverage[static_cast<size_t>(row * g.Width + col)] >= 128 && px >= 0 && py >= 0 &&
                    px < target.Width && py < target.Height) {
                    target.SetPixel(static_cast<int32_t>(px), static_cast<int32_t>(py), colour);
                }
            }
        }
        pen += g.Advance;
    }
}

TEST(Canvas, StartsBlackWhiteAndWithTheBuiltInFont) {
    Canvas canvas;
    EXPECT_EQ(canvas.Buffer(), Pixmap(Canvas::DefaultWidth, Canvas::DefaultHeight, Black));
    EXPECT_EQ(&canvas.CurrentFont(), &Font::BuiltIn());
    canvas.FillRect(0, 0, 1, 1);
    EXPECT_EQ(canvas.Buffer().GetPixel(0, 0), 0xFFFFFFFFu);
    canvas.Clear();
    EXPECT_EQ(canvas.Buffer(), Pixmap(Canvas::DefaultWidth, Canvas::DefaultHeight, Black));
}

TEST(Canvas, FillRectCoversExactlyTheClippedRectangle) {
    const struct {
        const char* Name;
        int32_t X, Y, W, H;
    } cases[] = {
        {"inside", 10, 20, 30, 5},
        {"single pixel", 7, 9, 1, 1},
        {"over the top-left corner", -5, -3, 8, 6},
        {"over the bottom-right corner", 2040, 1020, 100, 100},
        {"whole buffer and more", -100, -100, 5000, 5000},
        {"zero width", 10, 10, 0, 10},
        {"negative height", 10, 10, 10, -4},
        {"entirely left", -50, 10, 50, 10},
        {"entirely below", 10, 1024, 10, 10},
        {"extent past int32", 2000, 1000, INT32_MAX, INT32_MAX},
        {"origin at int32 minimum", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        canvas.SetColour(12, 34, 56);
        canvas.FillRect(c.X, c.Y, c.W, c.H);
        Pixmap expected(Canvas::DefaultWidth, Canvas::DefaultHeight, Black);
        for (int64_t y = std::max<int64_t>(c.Y, 0); y < std::min<int64_t>(int64_t{c.Y} + c.H, Canvas::DefaultHeight); ++y) {
            for (int64_t x = std::max<int64_t>(c.X, 0); x < std::min<int64_t>(int64_t{c.X} + c.W, Canvas::DefaultWidth);
                 ++x) {
                expected.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), 0xFF0C2238u);
            }
        }
        EXPECT_EQ(canvas.Buffer(), expected) << c.Name << ": " << FirstDifference(canvas.Buffer(), expected);
    }
}

TEST(Canvas, DrawImageWritesOpaqueWhereAlphaIsAtLeastHalf) {
    // One row of alphas around the threshold, each pixel with its own colour.
    const uint32_t alphas[] = {0, 1, 127, 128, 129, 200, 255};
    Pixmap image(7, 1);
    for (int32_t x = 0; x < 7; ++x) image.SetPixel(x, 0, MakeArgb(alphas[x], 10u + x, 20u + x, 30u + x));

    Canvas canvas;
    canvas.SetColour(100, 100, 100);
    canvas.FillRect(0, 0, 20, 3);
    canvas.DrawImage(image, 5, 1);
    for (int32_t x = 0; x < 7; ++x) {
        const uint32_t expected = alphas[x] >= 128 ? MakeArgb(255, 10u + x, 20u + x, 30u + x) : 0xFF646464u;
        EXPECT_EQ(canvas.Buffer().GetPixel(5 + x, 1), expected) << "alpha " << alphas[x];
    }
    EXPECT_EQ(canvas.Buffer().GetPixel(4, 1), 0xFF646464u);
    EXPECT_EQ(canvas.Buffer().GetPixel(12, 1), 0xFF646464u);
}

TEST(Canvas, DrawImageClipsAtEveryEdge) {
    // A 3 x 3 opaque image with distinct pixels, drawn hanging over corners.
    Pixmap image(3, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x) image.SetPixel(x, y, MakeArgb(255, 1u + x, 1u + y, 7));
    const struct {
        int32_t X, Y;
    } places[] = {{-1, -2}, {2046, 1022}, {-3, 0}, {0, 1024}, {INT32_MIN, INT32_MIN}, {INT32_MAX, 5}};
    for (const auto& p : places) {
        Canvas canvas;
        canvas.DrawImage(image, p.X, p.Y);
        Pixmap expected(Canvas::DefaultWidth, Canvas::DefaultHeight, Black);
        for (int64_t y = 0; y < 3; ++y) {
            for (int64_t x = 0; x < 3; ++x) {
                const int64_t bx = p.X + x, by = p.Y + y;
                if (bx >= 0 && by >= 0 && bx < Canvas::DefaultWidth && by < Canvas::DefaultHeight) {
                    expected.SetPixel(static_cast<int32_t>(bx), static_cast<int32_t>(by),
                                      image.GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y)));
                }
            }
        }
        EXPECT_EQ(canvas.Buffer(), expected) << p.X << ", " << p.Y;
    }
}

TEST(Canvas, DrawTextWritesOneColourWhereCoverageIsAtLeastHalf) {
    const auto font = Font::Load(testing::DejaVuDir + "DejaVuSans.ttf", 41);
    ASSERT_TRUE(font);
    const std::u16string text = u"Ag%\xD800j";
    // Clipped at the left, top, right and bottom edges as well as inside.
    const struct {
        int32_t X, Y;
    } places[] = {{100, 50}, {-17, -20}, {2010, 990}, {1900, -30}};
    for (const auto& p : places) {
        Canvas canvas;
        canvas.SetColour(40, 50, 60);
        canvas.FillRect(0, 0, Canvas::DefaultWidth, Canvas::DefaultHeight);
        canvas.SetColour(200, 150, 100);
        canvas.SelectFont(font.get());
        canvas.DrawText(text, p.X, p.Y);

        Pixmap expected(Canvas::DefaultWidth, Canvas::DefaultHeight, 0xFF28323Cu);
        DrawTextReference(expected, *font, text, p.X, p.Y, 0xFFC89664u);
        EXPECT_EQ(canvas.Buffer(), expected) << p.X << ", " << p.Y << ": "
                                             << FirstDifference(canvas.Buffer(), expected);
        std::set<uint32_t> colours(canvas.Buffer().Pixels.begin(), canvas.Buffer().Pixels.end());
        EXPECT_EQ(colours, (std::set<uint32_t>{0xFF28323Cu, 0xFFC89664u}));
    }
    // The comparison only shows the threshold if the glyphs have coverage on
    // both sides of it.
    int below = 0, above = 0;
    for (const char16_t ch : text) {
        for (const uint8_t c : font->GlyphFor(ch).Coverage) {
            below += c > 0 && c < 128;
            above += c >= 128 && c < 255;
        }
    }
    EXPECT_GT(below, 20);
    EXPECT_GT(above, 20);
}

TEST(Canvas, TextLineStartsAtTheGivenTopLeftCorner) {
    // A capital I stands on the baseline, y + ascender, with its stem at the
    // pen position plus the glyph's left offset.
    Canvas canvas;
    const Font& font = Font::BuiltIn();
    canvas.DrawText(u"I", 300, 200);
    const Glyph& g = font.GlyphFor(u'I');
    int32_t lowest = -1, leftmost = INT32_MAX;
    for (int32_t y = 190; y < 230; ++y)
        for (int32_t x = 290; x < 330; ++x)
            if (canvas.Buffer().GetPixel(x, y) != Black) {
                lowest = std::max(lowest, y);
                leftmost = std::min(leftmost, x);
            }
    EXPECT_EQ(lowest, 200 + font.Ascender() - 1);
    EXPECT_EQ(leftmost, 300 + g.Left);
}

TEST(Canvas, MeasuresWithTheSelectedFont) {
    const auto font = Font::Load(testing::DejaVuDir + "DejaVuSerif.ttf", 50);
    ASSERT_TRUE(font);
    Canvas canvas;
    canvas.SelectFont(font.get());
    EXPECT_EQ(canvas.TextWidth(u"Logo"), font->TextWidth(u"Logo"));
    EXPECT_EQ(canvas.TextHeight(), font->LineHeight());
    canvas.SelectFont(nullptr);
    EXPECT_EQ(&canvas.CurrentFont(), &Font::BuiltIn());
    EXPECT_EQ(canvas.TextWidth(u"Logo"), Font::BuiltIn().TextWidth(u"Logo"));
    EXPECT_EQ(canvas.TextHeight(), Font::BuiltIn().LineHeight());
    EXPECT_EQ(canvas.TextWidth(u""), 0);
}

TEST(Canvas, GrabCopiesTheRectangleOpaqueAndReadsOutsideAsBlack) {
    Canvas canvas;
    canvas.SetColour(1, 2, 3);
    canvas.FillRect(0, 0, 2, 2);
    canvas.SetColour(9, 8, 7);
    canvas.FillRect(2047, 1023, 1, 1);

    const uint32_t a = 0xFF010203u;
    Pixmap want(4, 3, Black);
    want.SetPixel(1, 1, a);
    want.SetPixel(2, 1, a);
    want.SetPixel(1, 2, a);
    want.SetPixel(2, 2, a);
    EXPECT_EQ(canvas.Grab(-1, -1, 4, 3), want);

    Pixmap far = canvas.Grab(2046, 1022, 3, 3);
    Pixmap wantFar(3, 3, Black);
    wantFar.SetPixel(1, 1, 0xFF090807u);
    EXPECT_EQ(far, wantFar);

    EXPECT_EQ(canvas.Grab(5000, 5000, 2, 2), Pixmap(2, 2, Black));
    EXPECT_TRUE(canvas.Grab(0, 0, 0, 5).Empty());
    EXPECT_TRUE(canvas.Grab(0, 0, 5, -1).Empty());
    EXPECT_EQ(canvas.Grab(0, 0, Canvas::DefaultWidth, Canvas::DefaultHeight), canvas.Buffer());
}

} // namespace
} // namespace glyphmint
