// Contact sheets: the grid, the logo over its checkerboard, and the labels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform_test_support.h"
#include "render/sheet.h"

namespace glyphmint {
namespace {

const std::string WidestCode = "2.4.5012.31.10000000.10000000.10000000.111111111111111111111";
const std::string TypicalCode = "0.3.1946.2.8457720.1770614.2465710.100110101101000110010";

struct LabelFonts {
    std::unique_ptr<Font> Title = Font::LoadBuiltIn(12);
    std::unique_ptr<Font> Code = Font::LoadBuiltIn(10);
    SheetFonts Get() const { return {Title.get(), Code.get()}; }
};

TEST(Sheet, BuiltInFaceLoadsAtOtherSizesWithoutChangingTheBuiltInFont) {
    const LabelFonts fonts;
    ASSERT_TRUE(fonts.Title && fonts.Code);
    EXPECT_EQ(fonts.Title->PixelSize(), 12);
    EXPECT_EQ(fonts.Code->PixelSize(), 10);
    EXPECT_LT(fonts.Code->TextWidth(u"0123"), Font::BuiltIn().TextWidth(u"0123"));
    EXPECT_EQ(Font::BuiltIn().PixelSize(), 14);
}

TEST(Sheet, GridHoldsEveryCellInsideTheSheetWithoutOverlap) {
    const LabelFonts fonts;
    const struct {
        int32_t Count, Columns, Scale;
        int32_t WantColumns, WantRows, WantWidth;
    } cases[] = {
        {48, 6, 1, 6, 8, 16 * 2 + 6 * 256 + 5 * 16},
        {12, 6, 1, 6, 2, 16 * 2 + 6 * 256 + 5 * 16},
        {7, 3, 2, 3, 3, 16 * 2 + 3 * 512 + 2 * 16},  // last row one logo
        {2, 6, 1, 2, 1, 16 * 2 + 2 * 256 + 16},      // columns capped to the count
        {1, 1, 1, 1, 1, 16 * 2 + 256},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> codes(static_cast<size_t>(c.Count), TypicalCode);
        const SheetLayout layout = LayOutSheet(codes, c.Columns, c.Scale, fonts.Get());
        const std::string name = std::to_string(c.Count) + " logos, scale " + std::to_string(c.Scale);
        EXPECT_EQ(layout.Columns, c.WantColumns) << name;
        EXPECT_EQ(layout.Rows, c.WantRows) << name;
        EXPECT_EQ(layout.Width, c.WantWidth) << name;
        EXPECT_EQ(layout.LogoWidth, 256 * c.Scale) << name;
        EXPECT_EQ(layout.LogoHeight, 128 * c.Scale) << name;
        const PixelRect sheet{0, 0, layout.Width, layout.Height};
        // The last cell sits in the last row, one margin above the bottom edge.
        EXPECT_EQ(layout.LabelRect(c.Count - 1).Y1 + SheetMargin, layout.Height) << name;
        EXPECT_EQ(layout.LogoRect(c.WantColumns - 1).X1 + SheetMargin, layout.Width) << name;
        for (int32_t i = 0; i < c.Count; ++i) {
            const PixelRect logo = layout.LogoRect(i);
            const PixelRect label = layout.LabelRect(i);
            EXPECT_EQ(logo.Width(), layout.LogoWidth) << name;
            EXPECT_EQ(Intersect(label, sheet), label) << name << " cell " << i;
            EXPECT_EQ(label.X0, logo.X0) << name;
            EXPECT_EQ(label.Y0, logo.Y1 + SheetLabelPadding) << name;
            for (int32_t j = 0; j < i; ++j) {
                EXPECT_TRUE(Intersect(Union(logo, label), Union(layout.LogoRect(j), layout.LabelRect(j))).Empty())
                    << name << " cells " << j << " and " << i;
            }
        }
    }
}

TEST(Sheet, CodesWrapAtTheirDotsToFitTheCell) {
    const LabelFonts fonts;
    const Font& font = *fonts.Code;
    // At scale 1 the numbers fit one line and the gap flags the next, even
    // for the widest code random settings make; at scale 2 it is one line.
    EXPECT_EQ(WrapAtDots(font, WidestCode, 256),
              (std::vector<std::string>{"2.4.5012.31.10000000.10000000.10000000.", "111111111111111111111"}));
    EXPECT_EQ(WrapAtDots(font, WidestCode, 512), std::vector<std::string>{WidestCode});

    for (const int32_t width : {512, 256, 120, 60, 20, 1}) {
        const std::vector<std::string> lines = WrapAtDots(font, TypicalCode, width);
        std::string joined;
        for (const std::string& line : lines) {
            joined += line;
            EXPECT_TRUE(font.TextWidth(std::u16string(line.begin(), line.end())) <= width || line.size() == 1)
                << "width " << width << ": " << line;
        }
        EXPECT_EQ(joined, TypicalCode) << "width " << width;
    }
    EXPECT_EQ(WrapAtDots(font, "1.2.3", 60), std::vector<std::string>{"1.2.3"});
    EXPECT_TRUE(WrapAtDots(font, "", 60).empty());

    // The layout keeps as many code lines as the longest label needs.
    const SheetLayout one = LayOutSheet({TypicalCode}, 1, 2, fonts.Get());
    const SheetLayout two = LayOutSheet({TypicalCode, WidestCode}, 2, 1, fonts.Get());
    EXPECT_EQ(one.CodeLines, 1);
    EXPECT_EQ(two.CodeLines, 2);
    EXPECT_EQ(two.CellHeight, 128 + SheetLabelPadding + fonts.Title->LineHeight() + 2 * fonts.Code->LineHeight());
}

TEST(Sheet, LongTitlesEndInAnEllipsisWithinTheirWidth) {
    const LabelFonts fonts;
    const Font& font = *fonts.Title;
    const std::u16string title = u"The Frightened Sleeping of the Darkened Hat";
    const int32_t full = font.TextWidth(title);
    EXPECT_EQ(FitWithEllipsis(font, title, full), title);
    for (const int32_t width : {full - 1, full / 2, 40}) {
        const std::u16string fitted = FitWithEllipsis(font, title, width);
        ASSERT_FALSE(fitted.empty()) << width;
        EXPECT_EQ(fitted.back(), u'\u2026') << width;
        EXPECT_LE(font.TextWidth(fitted), width) << width;
        EXPECT_EQ(title.rfind(fitted.substr(0, fitted.size() - 1), 0), 0u) << width;
        EXPECT_NE(fitted[fitted.size() - 2], u' ') << width;
    }
    EXPECT_EQ(FitWithEllipsis(font, title, 2), u"");
}

// The plain form: every candidate start measured afresh.
std::u16string FitWithEllipsisByMeasuringEachStart(const Font& font, std::u16string_view text, int32_t width) {
    if (font.TextWidth(text) <= width) return std::u16string(text);
    const int32_t room = width - font.TextWidth(u"\u2026");
    size_t length = text.size();
    while (length > 0 && font.TextWidth(text.substr(0, length)) > room) --length;
    while (length > 0 && text[length - 1] == u' ') --length;
    if (font.TextWidth(u"\u2026") > width) return std::u16string();
    return std::u16string(text.substr(0, length)) + u"\u2026";
}

TEST(Sheet, EllipsisFitMatchesMeasuringEveryStartAtEveryWidth) {
    const LabelFonts fonts;
    // Spaces at the cut, a leading space, a character without a glyph.
    for (const std::u16string& title : {std::u16string(u"The Frightened  Sleeping of the Hat"), std::u16string(u" A  b"),
                                       std::u16string(u"No\uE000Glyph Here")}) {
        const int32_t full = fonts.Title->TextWidth(title);
        for (int32_t width = -1; width <= full + 1; ++width) {
            ASSERT_EQ(FitWithEllipsis(*fonts.Title, title, width),
                      FitWithEllipsisByMeasuringEachStart(*fonts.Title, title, width))
                << "width " << width;
        }
    }
}

TEST(Sheet, BlendingMatchesTheRoundedReferenceForEveryAlpha) {
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        for (const uint32_t top : {0u, 1u, 77u, 128u, 254u, 255u}) {
            for (const uint32_t bottom : {0u, 3u, 128u, 200u, 255u}) {
                const uint32_t blended =
                    BlendOverOpaque(MakeArgb(alpha, top, 255u - top, bottom), MakeArgb(255u, bottom, top, 255u - bottom));
                const auto reference = [alpha](uint32_t over, uint32_t under) {
                    return static_cast<uint32_t>(std::lround((over * alpha + under * (255.0 - alpha)) / 255.0));
                };
                ASSERT_EQ(blended, MakeArgb(255u, reference(top, bottom), reference(255u - top, top),
                                            reference(bottom, 255u - bottom)))
                    << "alpha " << alpha << " top " << top << " bottom " << bottom;
            }
        }
    }
}

TEST(Sheet, CellShowsTheLogoOverTheCheckerboardAndTouchesNothingElse) {
    const LabelFonts fonts;
    const std::vector<std::string> codes(3, TypicalCode);
    const SheetLayout layout = LayOutSheet(codes, 2, 1, fonts.Get());
    const Pixmap blank = MakeSheet(layout);

    // Transparent, opaque and half-covering pixels, the rest transparent.
    Pixmap logo(256, 128, 0);
    logo.SetPixel(0, 0, 0xFF123456u);
    logo.SetPixel(9, 0, 0x80FFFFFFu);
    logo.SetPixel(255, 127, 0xFFFF0000u);
    logo.SetPixel(20, 17, 0x00FFFFFFu); // colour without alpha stays invisible

    Pixmap sheet = blank;
    DrawSheetCell(sheet, layout, fonts.Get(), 1, 2, logo, u"A Title", TypicalCode);
    const PixelRect cell = layout.LogoRect(1);
    const PixelRect label = layout.LabelRect(1);
    EXPECT_EQ(sheet.GetPixel(cell.X0, cell.Y0), 0xFF123456u);
    EXPECT_EQ(sheet.GetPixel(cell.X1 - 1, cell.Y1 - 1), 0xFFFF0000u);
    EXPECT_EQ(sheet.GetPixel(cell.X0 + 9, cell.Y0), BlendOverOpaque(0x80FFFFFFu, SheetCheckerDark));
    EXPECT_EQ(sheet.GetPixel(cell.X0 + 20, cell.Y0 + 17), SheetCheckerLight);
    EXPECT_EQ(sheet.GetPixel(cell.X0 + 8, cell.Y0 + 1), SheetCheckerDark);

    // The label holds text in the number, title and code colours; every
    // pixel outside the cell's two rectangles is as it was.
    bool numberSeen = false, titleSeen = false, codeSeen = false;
    for (int32_t y = 0; y < sheet.Height; ++y) {
        for (int32_t x = 0; x < sheet.Width; ++x) {
            const uint32_t pixel = sheet.GetPixel(x, y);
            if (!cell.Contains(x, y) && !label.Contains(x, y)) {
                ASSERT_EQ(pixel, blank.GetPixel(x, y)) << "at " << x << ", " << y;
            }
            numberSeen = numberSeen || pixel == SheetNumberColour;
            titleSeen = titleSeen || pixel == SheetTitleColour;
            codeSeen = codeSeen || pixel == SheetCodeColour;
        }
    }
    EXPECT_TRUE(numberSeen && titleSeen && codeSeen);
    // Cells other than those drawn keep their bare checkerboard.
    EXPECT_EQ(sheet.GetPixel(layout.LogoRect(2).X0, layout.LogoRect(2).Y0), SheetCheckerLight);
}

TEST(Sheet, BlendedTextStaysInsideItsClip) {
    const LabelFonts fonts;
    const Pixmap blank(60, 30, SheetBackground);
    Pixmap drawn = blank;
    const PixelRect clip{5, 5, 25, 20};
    const int32_t pen = DrawBlendedText(drawn, *fonts.Title, u"WWWWWW", -3, 2, SheetTitleColour, clip);
    EXPECT_EQ(pen, -3 + fonts.Title->TextWidth(u"WWWWWW"));
    int32_t changed = 0;
    for (int32_t y = 0; y < drawn.Height; ++y) {
        for (int32_t x = 0; x < drawn.Width; ++x) {
            if (drawn.GetPixel(x, y) == blank.GetPixel(x, y)) continue;
            EXPECT_TRUE(clip.Contains(x, y)) << x << ", " << y;
            ++changed;
        }
    }
    EXPECT_GT(changed, 20);
}

} // namespace
} // namespace glyphmint

namespace glyphmint {
namespace {

// A pixmap from rows of ARGB words.
Pixmap Grid(const std::vector<std::vector<uint32_t>>& rows) {
    Pixmap p(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), 0);
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) p.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), rows[y][x]);
    }
    return p;
}

// A pixmap of pseudo-random words from a fixed seed; with
// `clearTransparent`, pixels of alpha 0 are 0, as nothing can be told of a
// transparent pixel's colour.
Pixmap RandomPixmap(int32_t width, int32_t height, uint32_t seed, bool clearTransparent) {
    Pixmap p(width, height, 0);
    uint32_t state = seed;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const bool transparent = clearTransparent && AlphaOf(state) % 3 == 0;
            p.SetPixel(x, y, transparent ? 0u : state);
        }
    }
    return p;
}

TEST(AreaAverage, SmallGridsGiveTheWeightedMeans) {
    const struct {
        const char* Name;
        Pixmap Source;
        Pixmap Expected;
    } cases[] = {
        // Red 0, 100, 200, 255 all opaque: 555 / 4 = 138.75 rounds to 139.
        {"2 x 2 into one",
         Grid({{0xFF000000u, 0xFF640000u}, {0xFFC80000u, 0xFFFF0000u}}),
         Grid({{0xFF8B0000u}})},
        // A transparent pixel lends no black: the colour stays white, the
        // alpha is 255 / 4 = 63.75, rounded to 64.
        {"alpha weights the colour",
         Grid({{0xFFFFFFFFu, 0x00000000u}, {0x00000000u, 0x00000000u}}),
         Grid({{0x40FFFFFFu}})},
        // Half-covered alphas: (255 + 1) / 2 = 128; blue (255 * 255 + 1 * 0)
        // / 256 = 254.0 rounds to 254.
        {"colour weighted by alpha",
         Grid({{0xFF0000FFu, 0x01000000u}}),
         Grid({{0x800000FEu}})},
        // Three into two: new pixel 0 covers source 0 fully and half of
        // source 1, new pixel 1 the other half and source 2: (2*0 + 90) / 3
        // = 30, (90 + 2*180) / 3 = 150.
        {"three into two",
         Grid({{0xFF000000u, 0xFF5A0000u, 0xFFB40000u}}),
         Grid({{0xFF1E0000u, 0xFF960000u}})},
        // Four into one row and column at once, one pixel transparent.
        {"4 x 1 into 1 x 1 with a hole",
         Grid({{0xFF102030u, 0x00FFFFFFu, 0xFF102030u, 0xFF405060u}}),
         Grid({{0xBF203040u}})},
        {"all transparent", Grid({{0x00FF0000u, 0x0000FF00u}, {0x000000FFu, 0x00FFFFFFu}}), Grid({{0u}})},
    };
    for (const auto& c : cases) {
        const Pixmap got = ResizeByAreaAverage(c.Source, c.Expected.Width, c.Expected.Height);
        EXPECT_EQ(got, c.Expected) << c.Name << "\ngot:\n" << testing::DumpPixels(got) << "expected:\n" << testing::DumpPixels(c.Expected);
    }
}

TEST(AreaAverage, KeepsTheSourceAtItsOwnSizeAndOneColourAtAnySize) {
    const Pixmap source = RandomPixmap(47, 33, 12345, true);
    EXPECT_EQ(ResizeByAreaAverage(source, 47, 33), source);

    const Pixmap flat(12, 8, 0x80345678u);
    for (const auto& [w, h] : {std::pair{3, 2}, {5, 3}, {12, 8}, {1, 1}, {24, 16}, {7, 11}}) {
        EXPECT_EQ(ResizeByAreaAverage(flat, w, h), Pixmap(w, h, 0x80345678u)) << w << " x " << h;
    }
}

// The straightforward mean in exact fractions, one new pixel at a time from
// its covered area, for sizes where the spans are easy to state: each new
// pixel covers exactly k x k source pixels.
TEST(AreaAverage, WholeFactorsAreTheRoundedMeanOfTheirBlocks) {
    const Pixmap source = RandomPixmap(32, 16, 99, false);
    for (const int32_t k : {2, 4, 8}) {
        const Pixmap got = ResizeByAreaAverage(source, 32 / k, 16 / k);
        for (int32_t y = 0; y < 16 / k; ++y) {
            for (int32_t x = 0; x < 32 / k; ++x) {
                uint64_t a = 0, r = 0, g = 0, b = 0;
                for (int32_t sy = y * k; sy < (y + 1) * k; ++sy) {
                    for (int32_t sx = x * k; sx < (x + 1) * k; ++sx) {
                        const uint32_t p = source.GetPixel(sx, sy);
                        a += AlphaOf(p);
                        r += AlphaOf(p) * RedOf(p);
                        g += AlphaOf(p) * GreenOf(p);
                        b += AlphaOf(p) * BlueOf(p);
                    }
                }
                const auto round = [](uint64_t num, uint64_t den) {
                    return static_cast<uint32_t>(std::floor(static_cast<double>(num) / static_cast<double>(den) + 0.5));
                };
                const uint32_t want = a == 0 ? 0u
                                             : MakeArgb(round(a, static_cast<uint64_t>(k * k)), round(r, a),
                                                        round(g, a), round(b, a));
                ASSERT_EQ(got.GetPixel(x, y), want) << "factor " << k << " at " << x << "," << y;
            }
        }
    }
}

} // namespace
} // namespace glyphmint
