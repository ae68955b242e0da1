// Outlines, gradient fills and plates: literal grids for the rules, and the
// fast forms held to the per-pixel references pixel for pixel.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fast_path_test_support.h"
#include "platform/canvas.h"
#include "platform/font.h"
#include "render/effects/blend.h"
#include "render/effects/gradient_fill.h"
#include "render/effects/keying.h"
#include "render/effects/outline.h"
#include "render/effects/plate.h"
#include "render/effects/shadow.h"
#include "render/effects/styled_word.h"
#include "render/effects/word_layer.h"
#include "render_test_support.h"
#include "state/random.h"

namespace glyphmint {
namespace {

using testing::ByEffort;
using testing::Difference;
using testing::DumpAlpha;
using testing::RepositoryFonts;

constexpr uint32_t Ink = 0xFF112233u;
constexpr uint32_t Ring = 0xFFAABBCCu;
constexpr uint32_t Board = 0xFF408060u;

// '#' ink, 'o' ring (or plate), '.' transparent; rows of equal length.
Pixmap FromGrid(const std::vector<std::string>& rows, uint32_t marked = Ring) {
    Pixmap out(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), 0);
    for (int32_t y = 0; y < out.Height; ++y) {
        for (int32_t x = 0; x < out.Width; ++x) {
            const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            out.SetPixel(x, y, c == '#' ? Ink : c == 'o' ? marked : 0u);
        }
    }
    return out;
}

std::string ToGrid(const Pixmap& pixmap, uint32_t marked = Ring) {
    std::string out = "\n";
    for (int32_t y = 0; y < pixmap.Height; ++y) {
        for (int32_t x = 0; x < pixmap.Width; ++x) {
            const uint32_t p = pixmap.GetPixel(x, y);
            out += p == Ink ? '#' : p == marked ? 'o' : p == 0 ? '.' : '?';
        }
        out += '\n';
    }
    return out;
}

// The tight box of the pixels of alpha 128 or more.
PixelRect WordBoxOf(const Pixmap& layer) {
    PixelRect box;
    for (int32_t y = 0; y < layer.Height; ++y) {
        for (int32_t x = 0; x < layer.Width; ++x) {
            if (AlphaOf(layer.GetPixel(x, y)) >= 128) box = Union(box, PixelRect{x, y, x + 1, y + 1});
        }
    }
    return box;
}

// A layer of scattered blobs of ink, with some pixels of every alpha, so
// that the word-pixel rule (alpha 128 and up) is held to as well.
Pixmap RandomLayer(RandomGenerator& rng, int32_t width, int32_t height) {
    Pixmap layer(width, height, 0);
    const int32_t blobs = rng.RandomInt(0, 6);
    for (int32_t b = 0; b < blobs; ++b) {
        const int32_t x0 = rng.RandomInt(-3, width);
        const int32_t y0 = rng.RandomInt(-3, height);
        const int32_t w = rng.RandomInt(1, 9);
        const int32_t h = rng.RandomInt(1, 9);
        const int32_t density = rng.RandomInt(1, 4);
        for (int32_t y = std::max(0, y0); y < std::min(height, y0 + h); ++y) {
            for (int32_t x = std::max(0, x0); x < std::min(width, x0 + w); ++x) {
                if (rng.RandomInt(1, 4) <= density) layer.SetPixel(x, y, Ink);
            }
        }
    }
    const int32_t oddOnes = rng.RandomInt(0, 3);
    for (int32_t i = 0; i < oddOnes; ++i) {
        const uint32_t alpha = static_cast<uint32_t>(rng.RandomInt(1, 255));
        layer.SetPixel(rng.RandomInt(0, width - 1), rng.RandomInt(0, height - 1), MakeArgb(alpha, 9, 8, 7));
    }
    return layer;
}

// A word in a real font, drawn as the renderer draws it and keyed.
Pixmap DrawnWord(const std::string& fontPath, int32_t pixelSize, const std::u16string& word, int32_t width,
                 int32_t height) {
    Canvas canvas;
    std::unique_ptr<Font> font = Font::Load(fontPath, pixelSize);
    EXPECT_TRUE(font) << fontPath;
    canvas.SelectFont(font.get());
    canvas.SetColour(0x11, 0x22, 0x33);
    canvas.DrawText(word, 6, 4);
    Pixmap layer = GrabLayer(canvas, width, height);
    canvas.SelectFont(nullptr);
    return layer;
}

TEST(OutlinePen, HalfWidthsMatchTheDiscOfRadiusAndAHalf) {
    for (int32_t radius = 0; radius <= 40; ++radius) {
        for (int32_t dy = -45; dy <= 45; ++dy) {
            int32_t widest = -1;
            for (int32_t dx = 0; dx <= 45; ++dx) {
                // Pixel centre inside the disc of radius r + 1/2, in quarters.
                if (4 * (dx * dx + dy * dy) < (2 * radius + 1) * (2 * radius + 1)) widest = dx;
            }
            ASSERT_EQ(OutlinePenHalfWidth(radius, dy), widest) << radius << " " << dy;
        }
    }
    EXPECT_EQ(OutlinePenHalfWidth(INT32_MAX, 0), INT32_MAX);
    EXPECT_EQ(OutlinePenHalfWidth(-1, 0), -1);
}

TEST(Outline, RingOfOneGlyphAsLiteralGrids) {
    const std::vector<std::string> glyph = {
        ".........",
        ".........",
        "..#####..",
        "....#....",
        "....#....",
        "....#....",
        ".........",
        ".........",
    };
    const struct {
        int32_t Radius;
        std::vector<std::string> Expected;
    } cases[] = {
        {1, {".........",
             ".ooooooo.",
             ".o#####o.",
             ".ooo#ooo.",
             "...o#o...",
             "...o#o...",
             "...ooo...",
             "........."}},
        {2, {".ooooooo.",
             "ooooooooo",
             "oo#####oo",
             "oooo#oooo",
             ".ooo#ooo.",
             "..oo#oo..",
             "..ooooo..",
             "...ooo..."}},
    };
    for (const auto& c : cases) {
        Pixmap reference = FromGrid(glyph);
        ApplyOutline(reference, c.Radius, Ring);
        EXPECT_EQ(ToGrid(reference), ToGrid(FromGrid(c.Expected))) << "radius " << c.Radius;
        Pixmap fast = FromGrid(glyph);
        ApplyOutlineInBox(fast, PixelRect{2, 2, 7, 6}, c.Radius, Ring);
        EXPECT_EQ(ToGrid(fast), ToGrid(FromGrid(c.Expected))) << "radius " << c.Radius;
    }
}

TEST(Outline, ReachesNoFurtherThanTheFrameAndLeavesOtherLayersAlone) {
    // A pen larger than the frame colours every pixel that is not ink; no
    // ink, or a radius below 1, changes nothing.
    Pixmap small = FromGrid({"......", "..#...", "......"});
    Pixmap reference = small;
    ApplyOutline(reference, INT32_MAX, Ring);
    EXPECT_EQ(ToGrid(reference), ToGrid(FromGrid({"oooooo", "oo#ooo", "oooooo"})));
    Pixmap fast = small;
    ApplyOutlineInBox(fast, PixelRect{2, 1, 3, 2}, INT32_MAX, Ring);
    EXPECT_EQ(fast, reference);

    for (const int32_t radius : {0, -4}) {
        Pixmap unchanged = small;
        ApplyOutline(unchanged, radius, Ring);
        ApplyOutlineInBox(unchanged, PixelRect{2, 1, 3, 2}, radius, Ring);
        EXPECT_EQ(unchanged, small) << radius;
    }
    Pixmap empty(7, 5, 0);
    empty.SetPixel(3, 2, MakeArgb(127, 50, 50, 50)); // below the mask threshold: not ink
    Pixmap emptyFast = empty;
    ApplyOutline(empty, 2, Ring);
    ApplyOutlineInBox(emptyFast, PixelRect{}, 2, Ring);
    EXPECT_EQ(AlphaOf(empty.GetPixel(3, 2)), 127u);
    EXPECT_EQ(empty, emptyFast);
}

TEST(Outline, FastFormMatchesTheReferenceOnRandomLayers) {
    const int trials = ByEffort(150, 600, 3000);
    RandomGenerator rng;
    rng.SeedRandom(170017);
    for (int trial = 0; trial < trials; ++trial) {
        const int32_t width = rng.RandomInt(1, 47);
        const int32_t height = rng.RandomInt(1, 33);
        const Pixmap layer = RandomLayer(rng, width, height);
        const int32_t radius = rng.RandomInt(1, 10) == 1 ? rng.RandomInt(12, 80) : rng.RandomInt(1, 8);
        // Any box that holds every ink pixel will do, not just the tight one.
        PixelRect box = WordBoxOf(layer);
        if (!box.Empty() && rng.RandomInt(0, 1) == 1) {
            box = Intersect(PixelRect{box.X0 - rng.RandomInt(0, 3), box.Y0 - rng.RandomInt(0, 3),
                                      box.X1 + rng.RandomInt(0, 3), box.Y1 + rng.RandomInt(0, 3)},
                            PixelRect{0, 0, width, height});
        }
        const uint32_t colour = static_cast<uint32_t>(rng.RandomInt(0, 0xFFFFFF));
        Pixmap expected = layer;
        ApplyOutline(expected, radius, colour);
        Pixmap got = layer;
        ApplyOutlineInBox(got, box, radius, colour);
        ASSERT_EQ(got, expected) << "trial " << trial << " radius " << radius << " " << width << "x" << height << ": "
                                 << Difference(got, expected);
    }
}

TEST(Outline, FastFormMatchesTheReferenceOnWordsOfRealFonts) {
    // Widths 1 to 4 at scales 1, 2, 4 and 8, on glyphs with curves, thin
    // strokes and counters, as the renderer draws them.
    const std::vector<std::string> fonts = RepositoryFonts();
    ASSERT_GE(fonts.size(), 3u) << "fonts/ is empty: run scripts/install-fonts.sh";
    const struct {
        size_t Font;
        int32_t PixelSize;
        int32_t Radius;
    } cases[] = {{0, 30, 1}, {1, 30, 4}, {2, 60, 2}, {fonts.size() / 2, 60, 8}, {fonts.size() - 1, 90, 12},
                 {3, 90, 16}, {fonts.size() - 2, 45, 32}};
    for (const auto& c : cases) {
        const Pixmap layer = DrawnWord(fonts[c.Font], c.PixelSize, u"Quartz&@g", 200, 110);
        const PixelRect box = WordBoxOf(layer);
        ASSERT_FALSE(box.Empty()) << fonts[c.Font];
        Pixmap expected = layer;
        ApplyOutline(expected, c.Radius, Ring);
        Pixmap got = layer;
        ApplyOutlineInBox(got, box, c.Radius, Ring);
        ASSERT_EQ(got, expected) << fonts[c.Font] << " radius " << c.Radius << ": " << Difference(got, expected);
        EXPECT_GT(testing::CountNonZero(got), testing::CountNonZero(layer)) << fonts[c.Font];
    }
}

TEST(GradientColour, EndsExactAndHalvesRoundedUp) {
    const uint32_t top = 0xFF0010FFu;
    const uint32_t bottom = 0x00FF1000u; // the colours' alphas play no part
    const struct {
        int32_t Row, First, Last;
        uint32_t Expected;
    } cases[] = {
        {5, 5, 9, 0xFF0010FFu},  // top row: the top colour
        {9, 5, 9, 0xFFFF1000u},  // bottom row: the bottom colour, made opaque
        {7, 5, 9, 0xFF801080u},  // halfway: 127.5 rounds up to 128 both ways
        {6, 5, 9, 0xFF4010BFu},  // a quarter: 63.75 -> 64, 191.25 -> 191
        {3, 3, 3, 0xFF0010FFu},  // a single row takes the top colour
        {0, 0, 1, 0xFF0010FFu},
        {1, 0, 1, 0xFFFF1000u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GradientColour(top, bottom, c.Row, c.First, c.Last), c.Expected)
            << c.Row << " of " << c.First << ".." << c.Last;
    }
}

TEST(GradientFill, RecoloursOnlyInkRowByRowFromTheWordsTopToItsBottom) {
    Pixmap layer = FromGrid({
        ".....",
        ".##..",
        "..#..",
        ".....",
        "#..##",
        ".....",
    });
    layer.SetPixel(0, 0, MakeArgb(100, 1, 2, 3)); // not ink: kept, and not part of the word's rows
    Pixmap fast = layer;
    ApplyGradientFill(layer, 0xFF000000u, 0xFF0000FFu);
    ApplyGradientFillInBox(fast, PixelRect{0, 1, 5, 5}, 0xFF000000u, 0xFF0000FFu);
    EXPECT_EQ(fast, layer);
    // Rows 1 to 4: blue 0, 85, 170, 255.
    const struct {
        int32_t X, Y;
        uint32_t Expected;
    } pixels[] = {{1, 1, 0xFF000000u}, {2, 1, 0xFF000000u}, {2, 2, 0xFF000055u}, {0, 4, 0xFF0000FFu},
                  {4, 4, 0xFF0000FFu}, {0, 0, MakeArgb(100, 1, 2, 3)}, {0, 1, 0u}, {1, 3, 0u}};
    for (const auto& p : pixels) EXPECT_EQ(layer.GetPixel(p.X, p.Y), p.Expected) << p.X << "," << p.Y;
}

TEST(GradientFill, FastFormMatchesTheReference) {
    RandomGenerator rng;
    rng.SeedRandom(170018);
    const int trials = ByEffort(150, 600, 3000);
    for (int trial = 0; trial < trials; ++trial) {
        const Pixmap layer = RandomLayer(rng, rng.RandomInt(1, 47), rng.RandomInt(1, 33));
        const uint32_t top = static_cast<uint32_t>(rng.RandomInt(0, INT32_MAX)) * 2u + 1u;
        const uint32_t bottom = static_cast<uint32_t>(rng.RandomInt(0, INT32_MAX));
        Pixmap expected = layer;
        ApplyGradientFill(expected, top, bottom);
        Pixmap got = layer;
        ApplyGradientFillInBox(got, WordBoxOf(layer), top, bottom);
        ASSERT_EQ(got, expected) << "trial " << trial << ": " << Difference(got, expected);
    }
    const std::vector<std::string> fonts = RepositoryFonts();
    ASSERT_FALSE(fonts.empty()) << "fonts/ is empty: run scripts/install-fonts.sh";
    for (const int32_t size : {30, 90}) {
        const Pixmap layer = DrawnWord(fonts.front(), size, u"Gradient", 400, 120);
        Pixmap expected = layer;
        ApplyGradientFill(expected, 0xFFE63946u, 0xFF2A9D8Fu);
        Pixmap got = layer;
        ApplyGradientFillInBox(got, WordBoxOf(layer), 0xFFE63946u, 0xFF2A9D8Fu);
        ASSERT_EQ(got, expected) << size << ": " << Difference(got, expected);
    }
}

TEST(Plate, RoundedCornersAsLiteralGrids) {
    const struct {
        const char* Name;
        PixelRect Rect;
        int32_t Radius;
        std::vector<std::string> Expected;
    } cases[] = {
        {"square corners", {1, 1, 5, 3}, 0, {"......", ".oooo.", ".oooo.", "......"}},
        {"radius 2", {0, 0, 8, 6}, 2,
         {".oooooo.", "oooooooo", "oooooooo", "oooooooo", "oooooooo", ".oooooo."}},
        {"radius 4", {0, 0, 10, 8}, 4,
         {"..oooooo..", ".oooooooo.", "oooooooooo", "oooooooooo", "oooooooooo", "oooooooooo", ".oooooooo.",
          "..oooooo.."}},
        {"radius beyond half the side is half the side", {0, 0, 10, 8}, 64,
         {"..oooooo..", ".oooooooo.", "oooooooooo", "oooooooooo", "oooooooooo", "oooooooooo", ".oooooooo.",
          "..oooooo.."}},
        {"cut by the frame", {-5, 2, 5, 10}, 4, {".....", ".....", "ooo..", "oooo.", "ooooo"}},
    };
    for (const auto& c : cases) {
        const int32_t width = static_cast<int32_t>(c.Expected[0].size());
        const int32_t height = static_cast<int32_t>(c.Expected.size());
        Pixmap reference(width, height, 0);
        PutPlateBehind(reference, c.Rect, c.Radius, Board);
        EXPECT_EQ(ToGrid(reference, Board), ToGrid(FromGrid(c.Expected, Board), Board)) << c.Name;
        Pixmap fast(width, height, 0);
        PutPlateBehindByRows(fast, c.Rect, c.Radius, Board);
        EXPECT_EQ(fast, reference) << c.Name;
    }
}

TEST(Plate, SitsBehindTheLogoAndFitsItsDrawnArea) {
    Pixmap logo(12, 9, 0);
    logo.SetPixel(4, 3, Ink);
    logo.SetPixel(5, 4, MakeArgb(128, 0, 0, 0)); // a shadow pixel
    logo.SetPixel(7, 5, Ink);
    const PixelRect area = DrawnArea(logo);
    EXPECT_EQ(area, (PixelRect{4, 3, 8, 6}));
    EXPECT_EQ(PlateRect(area, 2), (PixelRect{2, 1, 10, 8}));
    EXPECT_TRUE(PlateRect(PixelRect{}, 2).Empty());
    EXPECT_TRUE(DrawnArea(Pixmap(5, 5, 0)).Empty());

    Pixmap expected = logo;
    PutPlateBehind(expected, PlateRect(area, 2), 2, Board);
    Pixmap fast = logo;
    PutPlateBehindByRows(fast, PlateRect(area, 2), 2, Board);
    EXPECT_EQ(fast, expected);
    EXPECT_EQ(expected.GetPixel(4, 3), Ink);
    EXPECT_EQ(expected.GetPixel(5, 4), BlendPixel(Board, MakeArgb(128, 0, 0, 0)));
    EXPECT_EQ(AlphaOf(expected.GetPixel(5, 4)), 255u);
    EXPECT_EQ(expected.GetPixel(3, 2), Board);
    EXPECT_EQ(expected.GetPixel(2, 1), 0u); // the corner, cut by the radius
    EXPECT_EQ(expected.GetPixel(1, 4), 0u); // outside the margin
    EXPECT_EQ(expected.GetPixel(10, 4), 0u);
}

TEST(Plate, FitsWhenInsideTheFrameAndOverEveryDrawnPixel) {
    // A 20 x 16 logo with ink in two opposite corners of its drawn area.
    Pixmap logo(20, 16, 0);
    logo.SetPixel(6, 4, Ink);
    logo.SetPixel(13, 9, Ink);
    const PixelRect area = DrawnArea(logo);
    ASSERT_EQ(area, (PixelRect{6, 4, 14, 10}));
    struct Case {
        const char* Name;
        int32_t Margin, Radius;
        bool Fits;
    };
    const Case cases[] = {
        {"margin 4 reaches the top edge exactly", 4, 0, true},
        {"margin 5 runs past the top", 5, 0, false},
        {"no margin, square corners", 0, 0, true},
        {"no margin, a radius of 2 cuts the corner's ink", 0, 2, false},
        {"no margin, a radius of 1 still holds it", 0, 1, true},
        {"a margin of 1 keeps it under a radius of 3", 1, 3, true},
    };
    for (const Case& c : cases) {
        const PixelRect rect = PlateRect(area, c.Margin);
        EXPECT_EQ(PlateFits(logo, rect, c.Radius), c.Fits) << c.Name;
        // What fitting promises, pixel by pixel.
        if (c.Fits) {
            EXPECT_TRUE(rect.X0 >= 0 && rect.Y0 >= 0 && rect.X1 <= logo.Width && rect.Y1 <= logo.Height) << c.Name;
            for (int32_t y = 0; y < logo.Height; ++y) {
                for (int32_t x = 0; x < logo.Width; ++x) {
                    if (logo.GetPixel(x, y) != 0) {
                        EXPECT_TRUE(InsidePlate(rect, c.Radius, x, y)) << c.Name;
                    }
                }
            }
        }
    }
    EXPECT_TRUE(PlateFits(Pixmap(4, 4, 0), PixelRect{}, 3)); // nothing drawn, nothing to cut
}

TEST(Plate, AFittedPlateTakesTheLargestMarginThatFitsAndAWrittenOneIsDrawnAsWritten) {
    PaletteTable palette = testing::BrightPalette();
    // Ink 3 pixels from the top of a 128-pixel frame: a margin of 8 runs
    // past it, 3 is the largest that fits.
    Pixmap logo(256, 128, 0);
    for (int32_t x = 100; x < 150; ++x) {
        for (int32_t y = 3; y < 40; ++y) logo.SetPixel(x, y, Ink);
    }
    Style written;
    written.Plate = PlateLook{2, 0};
    Style fitted = written;
    fitted.Plate->FitToFrame = true;

    Pixmap asWritten = logo;
    const std::optional<PlateLook> drawnWritten = PutStylePlate(asWritten, written, palette, 0, false).Look;
    ASSERT_TRUE(drawnWritten);
    EXPECT_EQ(*drawnWritten, *written.Plate);
    Pixmap expected = logo;
    PutPlateBehind(expected, PlateRect(DrawnArea(logo), 8), 0, PaletteColour(palette, 0, 2));
    EXPECT_EQ(asWritten, expected) << "a plate without a margin keeps the margin of 8, cut by the frame";

    for (bool perPixel : {false, true}) {
        Pixmap asFitted = logo;
        const std::optional<PlateLook> drawn = PutStylePlate(asFitted, fitted, palette, 0, perPixel).Look;
        ASSERT_TRUE(drawn);
        EXPECT_EQ(*drawn, (PlateLook{2, 0, 3})) << perPixel;
        // The plate drawn is the one its written form draws.
        Style again;
        again.Plate = *drawn;
        Pixmap redrawn = logo;
        PutStylePlate(redrawn, again, palette, 0, perPixel);
        EXPECT_EQ(asFitted, redrawn) << perPixel;
    }

    // Ink touching the frame's edge leaves no room for round corners: the
    // plate is left out, and the logo stays as it was.
    Pixmap edge = logo;
    for (int32_t y = 0; y < 10; ++y) edge.SetPixel(100, y, Ink);
    Style rounded = fitted;
    rounded.Plate->Radius = 6;
    Pixmap before = edge;
    EXPECT_FALSE(PutStylePlate(edge, rounded, palette, 0, false).Look);
    EXPECT_EQ(edge, before);
}

TEST(Plate, FastFormMatchesTheReferenceOnRandomLogos) {
    RandomGenerator rng;
    rng.SeedRandom(170019);
    const int trials = ByEffort(200, 800, 4000);
    for (int trial = 0; trial < trials; ++trial) {
        const int32_t width = rng.RandomInt(1, 47);
        const int32_t height = rng.RandomInt(1, 33);
        // Logos hold empty, opaque, translucent black and faint pixels.
        Pixmap logo(width, height, 0);
        for (uint32_t& p : logo.Pixels) {
            const int32_t kind = rng.RandomInt(0, 5);
            p = kind <= 2 ? 0u
                : kind == 3 ? Ink
                : kind == 4 ? MakeArgb(static_cast<uint32_t>(rng.RandomInt(5, 254)), 0, 0, 0)
                            : MakeArgb(static_cast<uint32_t>(rng.RandomInt(1, 4)), 0, 0, 0);
        }
        const int32_t x0 = rng.RandomInt(-20, width + 5);
        const int32_t y0 = rng.RandomInt(-20, height + 5);
        const PixelRect rect{x0, y0, x0 + rng.RandomInt(-2, 60), y0 + rng.RandomInt(-2, 50)};
        const int32_t radius = rng.RandomInt(1, 8) == 1 ? rng.RandomInt(30, 100) : rng.RandomInt(0, 20);
        Pixmap expected = logo;
        PutPlateBehind(expected, rect, radius, Board);
        Pixmap got = logo;
        PutPlateBehindByRows(got, rect, radius, Board);
        ASSERT_EQ(got, expected) << "trial " << trial << " radius " << radius << ": " << Difference(got, expected);
    }
}


TEST(StyledWord, TheShadowFollowsTheOutlinedShape) {
    // One word pixel with a 1-pixel outline is a 3 x 3 block, and the drop
    // shadow (span 2) is cast from the block, not from the pixel.
    Canvas canvas;
    canvas.SetColour(200, 10, 10);
    canvas.FillRect(2, 2, 1, 1);
    WordLook look;
    look.OutlineRadius = 1;
    look.OutlineColour = 0xFF0A0AC8u;
    const std::vector<std::vector<uint32_t>> alphas = {
        {0, 0, 0, 0, 0, 0, 0},
        {0, 255, 255, 255, 0, 0, 0},
        {0, 255, 255, 255, 85, 0, 0},
        {0, 255, 255, 255, 170, 85, 0},
        {0, 0, 85, 170, 170, 85, 0},
        {0, 0, 0, 85, 85, 85, 0},
        {0, 0, 0, 0, 0, 0, 0},
    };
    Pixmap expected(7, 7, 0);
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 7; ++x) {
            const uint32_t alpha = alphas[static_cast<size_t>(y)][static_cast<size_t>(x)];
            expected.SetPixel(x, y, alpha == 255 ? 0xFF0A0AC8u : alpha << 24);
        }
    }
    expected.SetPixel(2, 2, 0xFFC80A0Au); // the word keeps its colour over the ring

    Pixmap reference(7, 7, 0);
    CompositeStyledLayer(canvas, Shadow::Drop, 2, look, reference);
    EXPECT_EQ(reference, expected) << DumpAlpha(reference);
    Pixmap fast(7, 7, 0);
    PixelRect faint;
    CompositeStyledWordLayer(canvas, Shadow::Drop, 2, look, fast, faint);
    EXPECT_EQ(fast, expected) << DumpAlpha(fast);
}

// A random opaque colour, black now and then.
uint32_t RandomColour(RandomGenerator& rng) {
    return rng.RandomInt(1, 8) == 1 ? 0xFF000000u : 0xFF000000u | static_cast<uint32_t>(rng.RandomInt(0, 0xFFFFFF));
}

WordLook RandomLook(RandomGenerator& rng) {
    WordLook look;
    if (rng.RandomInt(0, 2) > 0) {
        look.OutlineRadius = rng.RandomInt(1, 12) == 1 ? rng.RandomInt(-2, 60) : rng.RandomInt(1, 8);
        look.OutlineColour = RandomColour(rng);
    }
    look.Gradient = rng.RandomInt(0, 1) == 1;
    look.GradientTop = RandomColour(rng);
    look.GradientBottom = RandomColour(rng);
    return look;
}

TEST(StyledWord, FastFormMatchesTheReferenceWordAfterWord) {
    // Logos built word by word on both paths from the same canvases, with
    // every kind of shadow, looks on some words and not on others, words
    // that cross the frame's edges and words that key away whole.
    const int trials = ByEffort(40, 200, 1000);
    RandomGenerator rng;
    rng.SeedRandom(170020);
    Canvas canvas;
    for (int trial = 0; trial < trials; ++trial) {
        const int32_t width = rng.RandomInt(1, 48);
        const int32_t height = rng.RandomInt(1, 40);
        Pixmap expected(width, height, 0);
        Pixmap got(width, height, 0);
        PixelRect faint;
        const int words = rng.RandomInt(1, 6);
        for (int word = 0; word < words; ++word) {
            canvas.Clear();
            const Pixmap patch = RandomLayer(rng, rng.RandomInt(1, width + 8), rng.RandomInt(1, height + 8));
            Pixmap opaque = patch;
            for (uint32_t& p : opaque.Pixels) p = AlphaOf(p) >= 128 ? RandomColour(rng) : 0u;
            canvas.DrawImage(opaque, rng.RandomInt(-6, width - 2), rng.RandomInt(-6, height - 2));
            const Shadow kind = ShadowFromSetting(rng.RandomInt(0, 3));
            const int32_t span = rng.RandomInt(1, 8) == 1 ? rng.RandomInt(-3, 80) : rng.RandomInt(1, 12);
            const WordLook look = RandomLook(rng);
            CompositeStyledLayer(canvas, kind, span, look, expected);
            CompositeStyledWordLayer(canvas, kind, span, look, got, faint);
            ASSERT_EQ(got, expected) << "trial " << trial << " word " << word << " kind " << static_cast<int>(kind) << " span " << span
                                     << " outline " << look.OutlineRadius << " gradient " << look.Gradient << ": "
                                     << Difference(got, expected);
        }
    }
}

TEST(StyledWord, FastFormMatchesTheReferenceOnAWholeFrameOfRealWords) {
    // A scale-2 frame (512 x 256) with words of a real font at the sizes
    // the renderer uses there, an outline of width 4 (8 pixels), a gradient
    // and a full shadow. (The per-pixel outline looks at (2r + 1)^2 offsets
    // a pixel, hence not a larger frame.)
    const std::vector<std::string> fonts = RepositoryFonts();
    ASSERT_FALSE(fonts.empty()) << "fonts/ is empty: run scripts/install-fonts.sh";
    std::unique_ptr<Font> font = Font::Load(fonts.front(), 75);
    ASSERT_TRUE(font);
    Canvas canvas;
    Pixmap expected(512, 256, 0);
    Pixmap got(512, 256, 0);
    PixelRect faint;
    WordLook look;
    look.OutlineRadius = 8;
    look.OutlineColour = 0xFF000000u;
    look.Gradient = true;
    look.GradientTop = 0xFFFFB703u;
    look.GradientBottom = 0xFFE63946u;
    const struct {
        const char16_t* Text;
        int32_t X, Y;
    } words[] = {{u"Outlined", 30, 20}, {u"Logo", 250, 125}, {u"Edge", 450, 200}};
    for (const auto& word : words) {
        canvas.Clear();
        canvas.SelectFont(font.get());
        canvas.SetColour(0x45, 0x7B, 0x9D);
        canvas.DrawText(word.Text, word.X, word.Y);
        CompositeStyledLayer(canvas, Shadow::Full, 6, look, expected);
        CompositeStyledWordLayer(canvas, Shadow::Full, 6, look, got, faint);
        ASSERT_EQ(got, expected) << Difference(got, expected);
    }
    canvas.SelectFont(nullptr);
}

} // namespace
} // namespace glyphmint
