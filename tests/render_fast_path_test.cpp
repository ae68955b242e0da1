// The fast render path against the straightforward one, bit for bit:
// shadows from running sums against ApplyShadow, the one-pass word layer
// against GrabLayer + ApplyShadow + CompositeLayer, a word's layer made from
// its glyphs against the canvas they were drawn on, the on-demand font
// ladder against the eager one, and whole renders of random titles and
// settings at every scale. Every random input comes from a fixed seed.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fast_path_test_support.h"
#include "platform/canvas.h"
#include "platform/png_io.h"
#include "render/effects/blend.h"
#include "render/effects/keying.h"
#include "render/effects/shadow.h"
#include "render/effects/word_layer.h"
#include "render/effects/word_source.h"
#include "render/output.h"
#include "app/desktop_render.h"
#include "render/renderer.h"
#include "render_test_support.h"
#include "state/style.h"
#include "text/title.h"

namespace glyphmint {
namespace {

using testing::ByEffort;
using testing::Difference;

uint32_t RandomOpaqueColour(RandomGenerator& rng) {
    return MakeArgb(255, static_cast<uint32_t>(rng.RandomInt(0, 255)), static_cast<uint32_t>(rng.RandomInt(0, 255)),
                    static_cast<uint32_t>(rng.RandomInt(1, 255)));
}

// Word masks as keyed layers hold them: 0, or opaque in some colour.
struct MaskShape {
    const char* Name;
    Pixmap (*Make)(RandomGenerator& rng, int32_t width, int32_t height);
};

Pixmap Scattered(RandomGenerator& rng, int32_t width, int32_t height) {
    Pixmap mask(width, height, 0);
    const int32_t percent = rng.RandomInt(1, 60);
    for (uint32_t& p : mask.Pixels) {
        if (rng.RandomInt(1, 100) <= percent) p = RandomOpaqueColour(rng);
    }
    return mask;
}

// A few filled strokes, like the stems and bars of letters.
Pixmap Strokes(RandomGenerator& rng, int32_t width, int32_t height) {
    Pixmap mask(width, height, 0);
    const uint32_t colour = RandomOpaqueColour(rng);
    for (int stroke = rng.RandomInt(1, 5); stroke > 0; --stroke) {
        const int32_t x0 = rng.RandomInt(0, width - 1), y0 = rng.RandomInt(0, height - 1);
        const int32_t x1 = std::min(width, x0 + rng.RandomInt(1, 12)), y1 = std::min(height, y0 + rng.RandomInt(1, 12));
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) mask.SetPixel(x, y, colour);
        }
    }
    return mask;
}

// Word pixels on all four frame edges and in the corners.
Pixmap Edges(RandomGenerator& rng, int32_t width, int32_t height) {
    Pixmap mask(width, height, 0);
    for (int32_t x = 0; x < width; ++x) {
        if (rng.RandomInt(0, 2) == 0) mask.SetPixel(x, 0, RandomOpaqueColour(rng));
        if (rng.RandomInt(0, 2) == 0) mask.SetPixel(x, height - 1, RandomOpaqueColour(rng));
    }
    for (int32_t y = 0; y < height; ++y) {
        if (rng.RandomInt(0, 2) == 0) mask.SetPixel(0, y, RandomOpaqueColour(rng));
        if (rng.RandomInt(0, 2) == 0) mask.SetPixel(width - 1, y, RandomOpaqueColour(rng));
    }
    mask.SetPixel(width - 1, height - 1, RandomOpaqueColour(rng));
    return mask;
}

Pixmap OnePixel(RandomGenerator& rng, int32_t width, int32_t height) {
    Pixmap mask(width, height, 0);
    mask.SetPixel(rng.RandomInt(0, width - 1), rng.RandomInt(0, height - 1), RandomOpaqueColour(rng));
    return mask;
}

Pixmap Solid(RandomGenerator& rng, int32_t width, int32_t height) {
    return Pixmap(width, height, RandomOpaqueColour(rng));
}

Pixmap Empty(RandomGenerator&, int32_t width, int32_t height) { return Pixmap(width, height, 0); }

const MaskShape Shapes[] = {{"scattered", Scattered}, {"strokes", Strokes}, {"edges", Edges},
                            {"one pixel", OnePixel},  {"solid", Solid},     {"empty", Empty}};

std::vector<int32_t> TestedSpans() {
    // Every span the settings can make (1..32), then none, negative ones and
    // spans as wide as or wider than the frames.
    std::vector<int32_t> spans;
    for (int32_t span = 1; span <= 32; ++span) spans.push_back(span);
    for (int32_t span : {0, -1, -40, 33, 37, 50, 55, 64, 100, 1000, INT32_MAX}) spans.push_back(span);
    return spans;
}

TEST(ShadowByRunningSums, MatchesTheStraightforwardShadowForEveryKindAndSpan) {
    struct Size {
        int32_t Width, Height;
    };
    const Size sizes[] = {{1, 1}, {2, 3}, {7, 5}, {37, 23}, {64, 16}, {19, 50}};
    const int masksPerShape = ByEffort(1, 2, 6);
    RandomGenerator rng;
    rng.SeedRandom(20240611);
    for (const Size size : sizes) {
        for (const MaskShape& shape : Shapes) {
            for (int m = 0; m < masksPerShape; ++m) {
                const Pixmap mask = shape.Make(rng, size.Width, size.Height);
                for (int32_t kind : {DropShadow, FullShadow, 0, 3, -1}) {
                    for (int32_t span : TestedSpans()) {
                        Pixmap expected = mask;
                        ApplyShadow(expected, ShadowFromSetting(kind), span);
                        Pixmap got = mask;
                        ApplyShadowByRunningSums(got, ShadowFromSetting(kind), span);
                        ASSERT_EQ(got, expected) << shape.Name << " " << size.Width << "x" << size.Height << " kind "
                                                 << kind << " span " << span << ": " << Difference(got, expected);
                    }
                }
            }
        }
    }
}

// Draws a random "word" on the canvas: opaque pixels of random colours,
// black ones among them, in a patch that may cross any edge of the frame
// (and so reach canvas pixels that lie outside it).
void DrawRandomWord(RandomGenerator& rng, Canvas& canvas, int32_t frameWidth, int32_t frameHeight) {
    const int32_t width = rng.RandomInt(1, frameWidth + 8);
    const int32_t height = rng.RandomInt(1, frameHeight + 8);
    Pixmap patch(width, height, 0);
    const int32_t percent = rng.RandomInt(1, 70);
    const bool allBlack = rng.RandomInt(1, 12) == 1; // keyed away whole, shadow and all
    for (uint32_t& p : patch.Pixels) {
        if (rng.RandomInt(1, 100) > percent) continue;
        p = allBlack || rng.RandomInt(1, 10) == 1 ? 0xFF000000u : RandomOpaqueColour(rng);
    }
    canvas.DrawImage(patch, rng.RandomInt(-6, frameWidth - 2), rng.RandomInt(-6, frameHeight - 2));
}

int32_t RandomSpan(RandomGenerator& rng) {
    static const int32_t rare[] = {0, -3, 45, 55, 200, INT32_MAX};
    return rng.RandomInt(1, 8) == 1 ? rare[rng.RandomInt(0, 5)] : rng.RandomInt(1, 32);
}

TEST(CompositeWordLayer, MatchesGrabShadowAndCompositeWordAfterWord) {
    // Logos are built word by word on both paths from the same canvases, so
    // they carry the translucent shadow pixels and the faint pixels (alpha 1
    // to 4) that later words must clear or keep exactly as BlendPixel does.
    const int trials = ByEffort(40, 200, 1000);
    RandomGenerator rng;
    rng.SeedRandom(777001);
    Canvas canvas;
    bool sawFaint = false;
    bool sawTranslucent = false;
    for (int trial = 0; trial < trials; ++trial) {
        const int32_t width = rng.RandomInt(1, 48);
        const int32_t height = rng.RandomInt(1, 40);
        Pixmap expected(width, height, 0);
        Pixmap got(width, height, 0);
        PixelRect faint;
        const int words = rng.RandomInt(1, 7);
        for (int word = 0; word < words; ++word) {
            canvas.Clear();
            DrawRandomWord(rng, canvas, width, height);
            const int32_t kind = rng.RandomInt(0, 3);
            const int32_t span = RandomSpan(rng);

            Pixmap layer = GrabLayer(canvas, width, height);
            ApplyShadow(layer, ShadowFromSetting(kind), span);
            CompositeLayer(layer, expected);
            CompositeWordLayer(canvas, ShadowFromSetting(kind), span, got, faint);
            ASSERT_EQ(got, expected) << "trial " << trial << " word " << word << " kind " << kind << " span " << span
                                     << ": " << Difference(got, expected);
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t alpha = AlphaOf(got.GetPixel(x, y));
                    if (alpha >= 1 && alpha <= 4) {
                        sawFaint = true;
                        ASSERT_TRUE(faint.Contains(x, y))
                            << "faint pixel (" << x << ", " << y << ") outside the rectangle";
                    }
                    sawTranslucent = sawTranslucent || (alpha > 4 && alpha < 255);
                }
            }
        }
    }
    // The comparison only means something if the rare pixels did occur.
    EXPECT_TRUE(sawFaint);
    EXPECT_TRUE(sawTranslucent);
}

TEST(CompositeWordLayer, FramesAsLargeAsTheCanvas) {
    // At scale 8 the frame is the whole canvas: words that run off its right
    // and bottom edges, with shadows that would reach past them. (The
    // straightforward full shadow of a whole canvas costs (span + 1)^2
    // samples a pixel, hence its modest spans here.)
    Canvas canvas;
    RandomGenerator rng;
    rng.SeedRandom(4242);
    Pixmap expected(Canvas::DefaultWidth, Canvas::DefaultHeight, 0);
    Pixmap got(Canvas::DefaultWidth, Canvas::DefaultHeight, 0);
    PixelRect faint;
    const struct {
        int32_t X, Y, Kind, Span;
    } words[] = {
        {2000, 990, FullShadow, 10}, {-5, -5, DropShadow, 32}, {1990, 10, FullShadow, 6}, {30, 1000, DropShadow, 55}};
    for (const auto& word : words) {
        canvas.Clear();
        Pixmap patch = Scattered(rng, 60, 40);
        canvas.DrawImage(patch, word.X, word.Y);
        Pixmap layer = GrabLayer(canvas, Canvas::DefaultWidth, Canvas::DefaultHeight);
        ApplyShadow(layer, ShadowFromSetting(word.Kind), word.Span);
        CompositeLayer(layer, expected);
        CompositeWordLayer(canvas, ShadowFromSetting(word.Kind), word.Span, got, faint);
        ASSERT_EQ(got, expected) << word.X << "," << word.Y << ": " << Difference(got, expected);
    }
}

TEST(FindWordBox, SmallestBoxOfKeptPixelsInsideTheFrame) {
    Canvas canvas;
    EXPECT_TRUE(FindWordBox(canvas, 256, 128).Empty());
    canvas.SetColour(0, 0, 0);
    canvas.FillRect(5, 5, 50, 50); // black: keyed away
    canvas.SetColour(1, 0, 0);
    canvas.FillRect(20, 30, 3, 2);
    canvas.SetColour(0, 0, 9);
    canvas.FillRect(250, 60, 20, 1); // crosses the right edge of a 256 frame
    EXPECT_EQ(FindWordBox(canvas, 256, 128), (PixelRect{20, 30, 256, 61}));
    EXPECT_EQ(FindWordBox(canvas, 100, 31), (PixelRect{20, 30, 23, 31}));
    EXPECT_TRUE(FindWordBox(canvas, 20, 128).Empty());
}

// A glyph bitmap of random coverage, with its own colours when `coloured`,
// and its ink box as the font module computes it.
Glyph RandomGlyph(RandomGenerator& rng, bool coloured) {
    Glyph glyph;
    glyph.Present = true;
    glyph.Width = rng.RandomInt(1, 14);
    glyph.Rows = rng.RandomInt(1, 14);
    const int32_t percent = rng.RandomInt(0, 80);
    for (int32_t i = 0; i < glyph.Width * glyph.Rows; ++i) {
        // Coverage either side of the drawing threshold.
        const bool inked = rng.RandomInt(1, 100) <= percent;
        glyph.Coverage.push_back(static_cast<uint8_t>(inked ? rng.RandomInt(128, 255) : rng.RandomInt(0, 127)));
        // Pure black among the colours: drawn as 010101 so that keying keeps it.
        if (coloured) glyph.Colour.push_back(rng.RandomInt(1, 5) == 1 ? 0xFF000000u : RandomOpaqueColour(rng));
    }
    for (int32_t y = 0; y < glyph.Rows; ++y) {
        for (int32_t x = 0; x < glyph.Width; ++x) {
            if (glyph.Coverage[static_cast<size_t>(y * glyph.Width + x)] >= DrawnCoverage) {
                glyph.Ink = Union(glyph.Ink, PixelRect{x, y, x + 1, y + 1});
            }
        }
    }
    return glyph;
}

TEST(GlyphLayer, TheLayerACanvasHoldsAfterDrawingTheGlyphs) {
    // Overlapping glyphs (later ones win), glyphs off every edge, canvases
    // larger and smaller than the frame, colour glyphs among plain ones and
    // black words that keying removes, over earlier colour glyphs too.
    const int trials = ByEffort(150, 600, 3000);
    RandomGenerator rng;
    rng.SeedRandom(20251);
    int mixedKeyed = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const int32_t frameWidth = rng.RandomInt(1, 40);
        const int32_t frameHeight = rng.RandomInt(1, 30);
        Canvas canvas(rng.RandomInt(1, 48), rng.RandomInt(1, 36));
        const bool ownColours = rng.RandomInt(0, 1) == 1;
        const uint32_t colour = rng.RandomInt(1, 4) == 1 ? 0xFF000000u : RandomOpaqueColour(rng);
        canvas.SetColour(RedOf(colour), GreenOf(colour), BlueOf(colour));
        std::vector<Glyph> shapes;
        for (int g = rng.RandomInt(0, 6); g > 0; --g) shapes.push_back(RandomGlyph(rng, rng.RandomInt(0, 2) == 0));
        std::vector<PlacedGlyph> placed;
        bool kept = false, keyed = false;
        for (size_t g = 0; g < shapes.size(); ++g) {
            const int64_t left = rng.RandomInt(-10, frameWidth + 2);
            const int64_t top = rng.RandomInt(-10, frameHeight + 2);
            canvas.DrawGlyph(shapes[g], left, top, !ownColours);
            if (!shapes[g].Ink.Empty()) placed.push_back(PlacedGlyph{g, &shapes[g], left, top});
            (ownColours && !shapes[g].Colour.empty()) || (colour & 0xFFFFFFu) != 0 ? kept = true : keyed = true;
        }
        mixedKeyed += kept && keyed;
        const PixelRect frame{0, 0, frameWidth, frameHeight};
        const CanvasLayer fromCanvas(canvas, frameWidth, frameHeight);
        const GlyphLayer fromGlyphs(placed, colour, ownColours,
                                    Intersect(frame, PixelRect{0, 0, canvas.Width(), canvas.Height()}));
        ASSERT_EQ(fromGlyphs.WordBox(), fromCanvas.WordBox()) << "trial " << trial;
        // Rows whole and in pieces, as the compositor asks for them.
        for (int32_t y = 0; y < frameHeight; ++y) {
            const int32_t x0 = rng.RandomInt(0, 1) == 0 ? 0 : rng.RandomInt(0, frameWidth - 1);
            const int32_t count = x0 == 0 ? frameWidth : rng.RandomInt(1, frameWidth - x0);
            std::vector<uint32_t> want(static_cast<size_t>(count) + 1, 0xDEADBEEFu), got(want);
            fromCanvas.FillRow(y, x0, count, want.data());
            fromGlyphs.FillRow(y, x0, count, got.data());
            ASSERT_EQ(got, want) << "trial " << trial << " row " << y << " from " << x0; // the last: nothing past the row
        }
    }
    EXPECT_GT(mixedKeyed, 0) << "no trial drew kept and keyed glyphs together";
}

// Two ladders of the same file, loaded eagerly and on demand, must hand out
// fonts of the same size and metrics in every slot, and empty slots alike.
void ExpectSameLadders(const FontLadder& eager, const FontLadder& onDemand, const std::string& what) {
    for (int32_t slot = 0; slot < 100; ++slot) {
        const Font* a = eager.At(slot);
        const Font* b = onDemand.At(slot);
        ASSERT_EQ(a == nullptr, b == nullptr) << what << " slot " << slot;
        if (!a) continue;
        EXPECT_EQ(a->PixelSize(), b->PixelSize()) << what << " slot " << slot;
        EXPECT_EQ(a->LineHeight(), b->LineHeight()) << what << " slot " << slot;
        EXPECT_EQ(a->Ascender(), b->Ascender()) << what << " slot " << slot;
        EXPECT_EQ(a->TextWidth(u"Wave of Gold"), b->TextWidth(u"Wave of Gold")) << what << " slot " << slot;
        EXPECT_EQ(a->GlyphFor(u'g').Coverage, b->GlyphFor(u'g').Coverage) << what << " slot " << slot;
    }
}

TEST(LoadFontLadderOnDemand, SameFontsAndEmptySlotsAsLoadingEverySlot) {
    testing::ScratchDir dir;
    testing::CopyDejaVuFonts(dir.Path(), {"DejaVuSans.ttf"});
    std::ofstream(dir.Path() / "broken.ttf") << "not a font";
    std::filesystem::create_directory(dir.Path() / "folder.ttf");
    for (const char* name : {"DejaVuSans.ttf", "broken.ttf", "folder.ttf", "missing.ttf"}) {
        for (int32_t scale : {1, 8}) {
            FontLadder eager;
            FontLadder onDemand;
            LoadFontLadder(eager, dir.Slash(), name, scale);
            LoadFontLadderOnDemand(onDemand, dir.Slash(), name, scale);
            ExpectSameLadders(eager, onDemand, std::string(name) + " at scale " + std::to_string(scale));
            ReleaseFontLadder(onDemand);
            for (int32_t slot = 0; slot < 100; ++slot) EXPECT_EQ(onDemand.At(slot), nullptr) << name << " " << slot;
        }
    }
}

TEST(LoadFontLadderOnDemand, ReleasedBeforeUseLoadsNothing) {
    testing::ScratchDir dir;
    testing::CopyDejaVuFonts(dir.Path(), {"DejaVuSans.ttf"});
    FontLadder ladder;
    LoadFontLadderOnDemand(ladder, dir.Slash(), "DejaVuSans.ttf", 2);
    ASSERT_NE(ladder.At(7), nullptr);
    ReleaseFontLadder(ladder);
    EXPECT_EQ(ladder.FileBytes, nullptr);
    for (int32_t slot = 0; slot < 100; ++slot) EXPECT_EQ(ladder.At(slot), nullptr) << slot;
}

// Renders on both paths with their own state and canvas, as two programs
// would, from the repository's fonts and palette sheet.
// The same logos three ways: the desktop program's fast path, which draws
// each word on its canvas, the straightforward path, and the fast path of
// the command line, which makes each word's layer from its glyphs and each
// logo in the memory of the one before.
struct PathPair {
    LogoState Fast;
    LogoState Plain;
    Canvas FastCanvas;
    Canvas PlainCanvas;
    RenderHost Host;
    RenderScratch Reusing;
    Pixmap Glyphs;
    PixelRect GlyphsPainted;

    PathPair() {
        std::string error;
        EXPECT_TRUE(testing::Unpack(LoadPaletteTable(testing::RepositoryDir() + "/colours.png"), Fast.Palette, error)) << error;
        Plain.Palette = Fast.Palette;
        for (LogoState* state : {&Fast, &Plain}) {
            state->FontsDir = testing::RepositoryDir() + "/fonts/";
            state->MakePreview = false;
        }
        Plain.Path = RenderPath::Straightforward;
        Host.Clock = [] { return 99u; };
    }

    void Render(const std::u16string& title, const SettingsVector& settings, int32_t scale) {
        for (LogoState* state : {&Fast, &Plain}) {
            state->Title = title;
            state->WorkingSettings = settings;
        }
        RenderLogo(Fast, FastCanvas, Host, scale, Saving::Preview, RenderMode::Working);
        RenderLogo(Plain, PlainCanvas, Host, scale, Saving::Preview, RenderMode::Working);
        LogoRequest request;
        request.Title = title;
        request.Settings = settings;
        request.Scale = scale;
        LogoAssets assets;
        assets.Palette = Fast.Palette;
        assets.FontsDir = Fast.FontsDir;
        Reusing.Recycle(std::move(Glyphs), GlyphsPainted);
        LogoImage image = RenderLogoImage(request, assets, Reusing);
        Glyphs = std::move(image.Pixels);
        GlyphsPainted = image.PaintedArea;
    }
    // Both fast forms against the straightforward one.
    void ExpectSame(const std::string& what) const {
        EXPECT_EQ(Fast.LogoPixmap, Plain.LogoPixmap) << what << ": " << Difference(Fast.LogoPixmap, Plain.LogoPixmap);
        EXPECT_EQ(Glyphs, Plain.LogoPixmap) << what << ", from the glyphs: " << Difference(Glyphs, Plain.LogoPixmap);
    }
};

bool RepositoryFontsPresent() { return testing::RepositoryFonts().size() >= 20; }

TEST(FastRenderPath, RandomTitlesAndSettingsGiveTheSamePixelsAtEveryScale) {
    if (!RepositoryFontsPresent()) GTEST_SKIP() << "fonts/ is not filled; run scripts/install-fonts.sh";
    // The straightforward shadow costs (span + 1)^2 samples per pixel, so the
    // larger scales run fewer renders and, except in the thorough sweep,
    // smaller shadows; the running sums are held to every span above.
    struct Plan {
        int32_t Scale;
        int Renders;
        int32_t LargestShadowSize;
    };
    const Plan plans[] = {
        {1, ByEffort(8, 40, 160), 4},
        {2, ByEffort(4, 16, 80), 4},
        {4, ByEffort(1, 4, 24), ByEffort(1, 2, 4)},
        {8, ByEffort(1, 2, 8), ByEffort(1, 1, 4)},
    };
    PathPair pair;
    RandomGenerator rng;
    rng.SeedRandom(31337);
    int checked = 0;
    for (const Plan& plan : plans) {
        for (int i = 0; i < plan.Renders; ++i) {
            SettingsVector settings;
            RandomiseSettings(settings, rng);
            settings[ShadowSize] = std::min(settings[ShadowSize], plan.LargestShadowSize);
            const std::u16string title = GenerateTitle(rng, static_cast<uint32_t>(rng.RandomInt(0, 1000000)));
            pair.Render(title, settings, plan.Scale);
            pair.ExpectSame("scale " + std::to_string(plan.Scale) + " settings " + FormatSettingsCode(settings));
            if (HasFailure()) return;
            EXPECT_EQ(pair.Fast.LastFontFile, pair.Plain.LastFontFile);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(FastRenderPath, ExtremeTitlesAndSettings) {
    if (!RepositoryFontsPresent()) GTEST_SKIP() << "fonts/ is not filled; run scripts/install-fonts.sh";
    // Words that do not fit and run off the frame, empty words, characters
    // without glyphs, black words, shadows wider than the frame.
    struct Case {
        const char* Name;
        std::u16string Title;
        const char* Code;
        int32_t Scale;
        int32_t ShadowSizeOverride; // 0: as in the code; else beyond what codes allow
    };
    const Case cases[] = {
        {"one long word off every edge", u"Supercalifragilisticexpialidocious Extraordinarily",
         "2.4.3.4.11.12.13.000000000000000000000", 1, 0},
        {"empty words and spaces", u"  A  B  ", "1.4.7.9.1.2.3.111111111111111111111", 2, 0},
        {"no glyphs", u"\u4e00\u4e01 \xd800", "2.2.5.3.5.6.7.100000000000000000000", 1, 0},
        {"drop shadow wider than the frame", u"Wide Shadow", "1.1.2.8.8.9.10.100000000000000000000", 1, 100},
        {"full shadow wider than the frame", u"Wide Shadow", "2.1.9.8.8.9.10.100000000000000000000", 1, 100},
        {"negative shadow", u"Wide Shadow", "2.1.9.8.8.9.10.100000000000000000000", 1, -3},
        {"many words", u"a b c d e f g h i j k l m n o p q r s t u v w x y z", "2.3.11.12.1.1.1.111111111111111111111",
         2, 0},
        {"epic full shadow at scale 2", u"Return of the Dragon",
         "2.4.3.5.8812003.4410927.733021.111000000000000000000", 2, 0},
    };
    PathPair pair;
    for (const Case& c : cases) {
        const Result<SettingsCode> parsed = ParseSettingsCode(c.Code);
        ASSERT_TRUE(parsed) << c.Name << ": " << parsed.Error();
        SettingsVector settings = parsed->Settings;
        if (c.ShadowSizeOverride != 0) settings[ShadowSize] = c.ShadowSizeOverride;
        pair.Render(c.Title, settings, c.Scale);
        pair.ExpectSame(c.Name);
    }
}

TEST(FastRenderPath, LargestFullShadowAtTheLargeScales) {
    if (!RepositoryFontsPresent()) GTEST_SKIP() << "fonts/ is not filled; run scripts/install-fonts.sh";
    // The benchmark's "HD Logo" title and settings: the full shadow at its
    // largest size, 16 pixels at scale 4 and 32 at scale 8. The
    // straightforward scale-8 render alone takes seconds, so it runs only in
    // the thorough sweep.
    std::vector<int32_t> scales;
    if (testing::CurrentTestEffort() != testing::TestEffort::Light) scales.push_back(4);
    if (testing::CurrentTestEffort() == testing::TestEffort::Thorough) scales.push_back(8);
    // A sanitizer build cannot afford scale 4; it still checks the largest
    // full shadow, at scale 2 (a span of 8 pixels).
    if (scales.empty()) scales.push_back(2);
    PathPair pair;
    const SettingsVector settings = ParseSettingsCode("2.4.3.5.8812003.4410927.733021.111000000000000000000")->Settings;
    for (int32_t scale : scales) {
        pair.Render(u"Return of the Dragon", settings, scale);
        pair.ExpectSame("scale " + std::to_string(scale));
    }
}

TEST(FastRenderPath, StylesGiveTheSamePixelsOnBothPaths) {
    if (!RepositoryFontsPresent()) GTEST_SKIP() << "fonts/ is not filled; run scripts/install-fonts.sh";
    // Each look alone and all together, at scales 1 and 4, over shadows of
    // every kind. (The per-pixel outline looks at (2r + 1)^2 offsets a
    // pixel of the frame, hence the narrow outlines at scale 4.)
    struct Case {
        const char* StyleText;
        const char* Code;
        int32_t Scale;
    };
    const Case cases[] = {
        {"outline=4:3", "1.3.7.4.5511.921.33.100000000000000000000", 1},
        {"fill=gradient:1:6", "2.2.12.9.77.1234.5.010000000000000000000", 1},
        {"plate=7:12", "0.1.3.17.424242.99.1.110000000000000000000", 1},
        {"outline=2:0,fill=gradient:5:2,plate=3:20", "2.4.21.5.8812003.4410927.733021.111000000000000000000", 1},
        {"outline=2:3", "1.2.9.30.3131.2020.7.100000000000000000000", 4},
        {"outline=1:7,fill=gradient:0:4,plate=6:64", "2.3.15.11.600613.88.4.010000000000000000000", 4},
        // Custom canvases: a wide card, a square with every look at scale 4,
        // and a frame beyond the default scratch canvas (2400 x 1260).
        {"canvas=1200x630", "1.2.9.30.3131.2020.7.100000000000000000000", 1},
        {"outline=1:3,fill=gradient:1:6,plate=7:12,canvas=200x200", "2.2.12.9.77.1234.5.010000000000000000000", 4},
        {"plate=3:10,canvas=1200x630", "1.1.7.4.5511.921.33.100000000000000000000", 2},
    };
    LogoAssets assets;
    std::string error;
    ASSERT_TRUE(testing::Unpack(LoadPaletteTable(testing::RepositoryDir() + "/colours.png"), assets.Palette, error)) << error;
    assets.FontsDir = testing::RepositoryDir() + "/fonts/";
    RenderScratch fastScratch, plainScratch;
    for (const Case& c : cases) {
        const Result<Style> style = ParseStyle(c.StyleText);
        ASSERT_TRUE(style) << c.StyleText << ": " << style.Error();
        LogoRequest request;
        request.Title = u"Outline Gradient Plate";
        request.Settings = ParseSettingsCode(c.Code)->Settings;
        request.Scale = c.Scale;
        const Pixmap unstyled = RenderLogoImage(request, assets, fastScratch).Pixels;
        request.Look = *style;
        const LogoImage fast = RenderLogoImage(request, assets, fastScratch);
        request.Path = RenderPath::Straightforward;
        const LogoImage plain = RenderLogoImage(request, assets, plainScratch);
        const FrameSize frame = FrameSizeFor(request.Look, c.Scale);
        ASSERT_EQ(fast.Pixels.Width, frame.Width) << c.StyleText;
        ASSERT_EQ(fast.Pixels.Height, frame.Height) << c.StyleText;
        ASSERT_EQ(fast.Pixels, plain.Pixels)
            << c.StyleText << " at scale " << c.Scale << ": " << Difference(fast.Pixels, plain.Pixels);
        EXPECT_NE(fast.Pixels, unstyled) << c.StyleText;
        EXPECT_GT(testing::CountNonZero(fast.Pixels), 0u) << c.StyleText;
        for (size_t w = 0; w < fast.Words.size(); ++w) {
            EXPECT_EQ(fast.Words[w].Box, plain.Words[w].Box) << c.StyleText << " word " << w;
            EXPECT_EQ(fast.Words[w].ShadowBox, plain.Words[w].ShadowBox) << c.StyleText << " word " << w;
        }
    }
}

TEST(FastRenderPath, TheUsualCanvasNamedIsTheUsualFrame) {
    if (!RepositoryFontsPresent()) GTEST_SKIP() << "fonts/ is not filled; run scripts/install-fonts.sh";
    // canvas=256x128 scales margin, fonts and shadow by 128 / 128: the very
    // pixels and geometry of the code without it, at a small and a large
    // scale, with both shadow kinds.
    LogoAssets assets;
    std::string error;
    ASSERT_TRUE(testing::Unpack(LoadPaletteTable(testing::RepositoryDir() + "/colours.png"), assets.Palette, error)) << error;
    assets.FontsDir = testing::RepositoryDir() + "/fonts/";
    RenderScratch scratch;
    for (const char* code : {"1.4.3.12.97.4451.21.101000000000000000000", "2.3.18.7.6021.311.8.110000000000000000000"}) {
        for (int32_t scale : {1, 4}) {
            LogoRequest request;
            request.Title = u"Same Frame Again";
            request.Settings = ParseSettingsCode(code)->Settings;
            request.Scale = scale;
            const LogoImage usual = RenderLogoImage(request, assets, scratch);
            request.Look.Canvas = CanvasLook{256, 128};
            const LogoImage named = RenderLogoImage(request, assets, scratch);
            ASSERT_EQ(named.Pixels, usual.Pixels) << code << " at scale " << scale << ": "
                                                  << Difference(named.Pixels, usual.Pixels);
            ASSERT_EQ(named.Words.size(), usual.Words.size());
            for (size_t w = 0; w < usual.Words.size(); ++w) {
                EXPECT_EQ(named.Words[w].SizeIndex, usual.Words[w].SizeIndex) << code << " word " << w;
                EXPECT_EQ(named.Words[w].ShadowBox, usual.Words[w].ShadowBox) << code << " word " << w;
                EXPECT_EQ(named.Words[w].Fitted, usual.Words[w].Fitted) << code << " word " << w;
            }
        }
    }
}

TEST(FastRenderPath, FramesBeyondTheLimitsAreRefusedUndrawn) {
    const struct {
        int32_t Width, Height, Scale;
        bool Fits;
    } cases[] = {
        {4096, 2048, 2, true},   // 8192 x 4096: the largest frame
        {1024, 4096, 2, true},   // 2048 x 8192
        {4096, 4096, 2, false},  // 8192 x 8192: too many pixels
        {4096, 64, 3, false},    // 12288 wide
        {1200, 630, 8, false},   // 9600 wide
        {64, 64, 8, true},
    };
    for (const auto& c : cases) {
        Style look;
        look.Canvas = CanvasLook{c.Width, c.Height};
        const Status checked = CheckFrameSize(look, c.Scale);
        const std::string& why = checked.Error();
        EXPECT_EQ(checked.Ok(), c.Fits) << c.Width << "x" << c.Height << " at " << c.Scale << ": " << why;
        if (!c.Fits) {
            const std::string size = std::to_string(c.Width * c.Scale) + " x " + std::to_string(c.Height * c.Scale);
            EXPECT_NE(why.find(size), std::string::npos) << why;
        }
    }
    // The render itself refuses without touching its scratch.
    LogoRequest request;
    request.Scale = 8;
    request.Look.Canvas = CanvasLook{4096, 4096};
    RenderScratch scratch;
    const LogoImage image = RenderLogoImage(request, LogoAssets{}, scratch);
    EXPECT_EQ(image.Status, RenderStatus::FrameTooLarge);
    EXPECT_TRUE(image.Pixels.Empty());
}

TEST(FastRenderPath, SavedFilesAndPreviewHoldTheSamePixels) {
    if (!RepositoryFontsPresent()) GTEST_SKIP() << "fonts/ is not filled; run scripts/install-fonts.sh";
    PathPair pair;
    testing::ScratchDir fastOut, plainOut;
    pair.Fast.OutputDir = fastOut.Slash();
    pair.Plain.OutputDir = plainOut.Slash();
    int presents = 0;
    pair.Host.Present = [&presents](const Canvas&) { ++presents; };
    for (LogoState* state : {&pair.Fast, &pair.Plain}) {
        state->MakePreview = true;
        state->StartupStamp = "01 Jan 200012 00 00";
        state->Title = u"The Hitting Day";
        state->CurrentSettings =
            ParseSettingsCode("2.2.7.13.3757254.33800696.28558820.101110011100010000010")->Settings;
        state->RenderCounter = 3;
    }
    for (int32_t scale : {4, 1}) {
        RenderLogo(pair.Fast, pair.FastCanvas, pair.Host, scale, Saving::SaveWithProgress, RenderMode::Current);
        RenderLogo(pair.Plain, pair.PlainCanvas, pair.Host, scale, Saving::SaveWithProgress, RenderMode::Current);
        ASSERT_EQ(pair.Fast.LogoPixmap, pair.Plain.LogoPixmap) << scale;
        EXPECT_EQ(pair.Fast.PreviewImage, pair.Fast.LogoPixmap);
        Pixmap fastFile, plainFile;
        std::string error;
        ASSERT_TRUE(testing::Unpack(ReadPngFile(pair.Fast.LastSavedPath), fastFile, error)) << error;
        ASSERT_TRUE(testing::Unpack(ReadPngFile(pair.Plain.LastSavedPath), plainFile, error)) << error;
        EXPECT_EQ(fastFile, pair.Fast.LogoPixmap) << scale;
        EXPECT_EQ(plainFile, pair.Fast.LogoPixmap) << scale;
        EXPECT_EQ(pair.Fast.LastSavedPath.substr(fastOut.Slash().size()),
                  pair.Plain.LastSavedPath.substr(plainOut.Slash().size()));
    }
    // Progress is presented once per word on both paths.
    EXPECT_EQ(presents, 2 * 2 * pair.Fast.WordCount);
}

} // namespace
} // namespace glyphmint
