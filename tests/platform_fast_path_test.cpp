// The platform shortcuts the fast render path leans on: the canvas's
// touched rectangle and the clear that repaints only it, measuring glyphs
// without rasterising them, fonts sharing one file's bytes, and pixmaps
// whose large buffers start as 0 and are kept when they shrink.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "fast_path_test_support.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform_test_support.h"
#include "render/assets.h"
#include "state/random.h"

namespace glyphmint {
namespace {

using testing::ByEffort;

// Scans the whole buffer and stops at the first pixel outside rect that is not opaque black.
// Pixels inside are not looked at, so a rectangle that is too large still passes; only one that
// misses a drawn pixel fails.
bool AllBlackOutside(const Canvas& canvas, const PixelRect& rect) {
    const Pixmap& buffer = canvas.Buffer();
    for (int32_t y = 0; y < buffer.Height; ++y) {
        for (int32_t x = 0; x < buffer.Width; ++x) {
            if (!rect.Contains(x, y) && buffer.GetPixel(x, y) != 0xFF000000u) return false;
        }
    }
    return true;
}

TEST(CanvasTouched, CoversEverythingDrawnAndClearRepaintsIt) {
    // Never drawn on, this canvas is the reference that the cleared one is compared with in each
    // round.
    const Canvas fresh;
    Canvas canvas;
    EXPECT_TRUE(canvas.Touched().Empty());
    RandomGenerator rng;
    rng.SeedRandom(5150);
    // From -300 up, a spot can lie left of or above the canvas, so some shapes are cut at an edge
    // or miss the canvas altogether.
    const auto randomSpot = [&rng] { return rng.RandomInt(-300, 2300); };
    for (int round = 0; round < ByEffort(4, 12, 40); ++round) {
        for (int op = rng.RandomInt(1, 6); op > 0; --op) {
            canvas.SetColour(static_cast<uint32_t>(rng.RandomInt(0, 255)), static_cast<uint32_t>(rng.RandomInt(0, 255)),
                             255);
            switch (rng.RandomInt(0, 2)) {
            case 0:
                // Sizes start at -5, so zero and negative widths and heights occur too; they must
                // not leave pixels outside the touched rectangle.
                canvas.FillRect(randomSpot(), randomSpot(), rng.RandomInt(-5, 400), rng.RandomInt(-5, 400));
                break;
            case 1: {
                Pixmap image(rng.RandomInt(1, 60), rng.RandomInt(1, 60), 0);
                // The alphas 0xC0 (192) and 0x7F (127) lie on either side of one half, so one
                // image mixes both kinds of pixel.
                for (uint32_t& p : image.Pixels) p = rng.RandomInt(0, 1) ? 0xC0123456u : 0x7F654321u;
                canvas.DrawImage(image, randomSpot(), randomSpot());
                break;
            }
            default:
                canvas.DrawText(u"Touched Wg", randomSpot(), randomSpot());
                break;
            }
        }
        const PixelRect touched = canvas.Touched();
        // Intersecting with the canvas bounds must change nothing: the rectangle is already
        // clipped, even when a shape ran past an edge.
        EXPECT_TRUE(Intersect(touched, PixelRect{0, 0, Canvas::DefaultWidth, Canvas::DefaultHeight}) == touched);
        // This has to come before the clear. A drawn pixel outside the rectangle is one that Clear
        // would leave behind.
        ASSERT_TRUE(AllBlackOutside(canvas, touched)) << "round " << round;
        // Even rounds clear by rectangle, odd rounds clear everything. Both must end with an empty
        // rectangle and a fresh buffer, because the next round draws on the same canvas.
        if (round % 2 == 0) {
            canvas.Clear();
        } else {
            canvas.ClearEveryPixel();
        }
        EXPECT_TRUE(canvas.Touched().Empty());
        ASSERT_EQ(canvas.Buffer(), fresh.Buffer()) << "round " << round;
    }
}

// Measuring loads a glyph without rendering it; drawing renders it. The
// advance must not depend on that, for any font the renderer can pick, at
// any size of its ladders.
TEST(FontMeasuring, AdvanceWithoutRenderingIsTheRenderedGlyphsAdvance) {
    const std::vector<std::string> fonts = testing::RepositoryFonts();
    if (fonts.size() < 20) GTEST_SKIP() << "fonts/ is not filled; run scripts/install-fonts.sh";
    // The set drops sizes that several slot and scale pairs share, so at most 4 * 32 = 128 sizes
    // are loaded per font.
    std::set<int32_t> sizes;
    for (int32_t scale : {1, 2, 4, 8}) {
        for (int32_t slot = 1; slot <= 32; ++slot) sizes.insert(LadderFontSize(slot, scale));
    }
    // Rasterising at up to 480 pixels dominates, so the usual run takes a
    // sample of shapes (round, straight, descending, punctuation, accented);
    // the thorough sweep takes every printable ASCII character and more.
    std::u16string characters = u"Wg.'-e\u00e9";
    if (testing::CurrentTestEffort() == testing::TestEffort::Thorough) {
        characters.clear();
        // Codes 32 to 126 are 95 characters and the next line adds 8, so the thorough run compares
        // 103 advances per font and size.
        for (char16_t ch = 32; ch < 127; ++ch) characters += ch;
        characters += u"\u00e9\u00df\u00dc\u00ef\u00e7\u00f1\u00c5\u2019";
    }
    for (const std::string& path : fonts) {
        for (const int32_t size : sizes) {
            // Two separate instances are needed: within one font, a glyph cached by the first
            // question could answer the second, and the comparison would prove nothing.
            const auto measured = Font::Load(path, size);
            const auto drawn = Font::Load(path, size);
            ASSERT_TRUE(measured && drawn) << path << " at " << size;
            for (const char16_t ch : characters) {
                ASSERT_EQ(measured->Advance(ch), drawn->GlyphFor(ch).Advance)
                    << path << " at " << size << " pixels, character " << static_cast<int>(ch);
            }
        }
    }
}

TEST(FontSharedBytes, SameFontAsLoadingTheFile) {
    const std::string path = testing::DejaVuDir + "DejaVuSerif-Bold.ttf";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testing::Unpack(ReadRegularFileBytes(path), bytes));
    // One const buffer feeds a font at each of the three sizes; the test's own pointer keeps it
    // alive after a loop pass drops its font.
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    for (int32_t size : {13, 120, 480}) {
        const auto fromFile = Font::Load(path, size);
        const auto fromShared = Font::LoadShared(shared, size);
        ASSERT_TRUE(fromFile && fromShared);
        EXPECT_EQ(fromShared->PixelSize(), fromFile->PixelSize());
        EXPECT_EQ(fromShared->LineHeight(), fromFile->LineHeight());
        EXPECT_EQ(fromShared->Ascender(), fromFile->Ascender());
        for (const char16_t ch : std::u16string_view(u"Qg@")) {
            EXPECT_EQ(fromShared->GlyphFor(ch).Coverage, fromFile->GlyphFor(ch).Coverage) << size;
            EXPECT_EQ(fromShared->GlyphFor(ch).Top, fromFile->GlyphFor(ch).Top) << size;
        }
    }
    // No buffer, a buffer without bytes, and 100 bytes that are no font must each give a null
    // font.
    EXPECT_EQ(Font::LoadShared(nullptr, 20), nullptr);
    EXPECT_EQ(Font::LoadShared(std::make_shared<const std::vector<uint8_t>>(), 20), nullptr);
    EXPECT_EQ(Font::LoadShared(std::make_shared<const std::vector<uint8_t>>(100, uint8_t{7}), 20), nullptr);
}

TEST(ReadFileBytes, WholeFilesOnly) {
    testing::ScratchDir dir;
    const std::string text = "twelve bytes";
    testing::WriteWholeFile(dir.Path("a.ttf"), text);
    testing::WriteWholeFile(dir.Path("empty.ttf"), std::string());
    // The vector starts with other content, so each successful read must replace it, and reading
    // the empty file must leave nothing behind.
    std::vector<uint8_t> bytes{1, 2, 3};
    ASSERT_TRUE(testing::Unpack(ReadRegularFileBytes(dir.Path("a.ttf")), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
    ASSERT_TRUE(testing::Unpack(ReadRegularFileBytes(dir.Path("empty.ttf")), bytes));
    EXPECT_TRUE(bytes.empty());
    // A missing file and a folder are errors, unlike the empty file, which is a success with no
    // bytes.
    EXPECT_FALSE(ReadRegularFileBytes(dir.Path("missing.ttf")));
    const Result<std::vector<uint8_t>> folder = ReadRegularFileBytes(dir.Path());
    EXPECT_FALSE(folder);
    EXPECT_NE(folder.Error().find("not a regular file"), std::string::npos) << folder.Error();
}

TEST(Pixmap, LargeBuffersKeepValueSemantics) {
    // Frame-sized buffers take the backed allocation; copies, moves and
    // self-assignment must still behave as plain values.
    Pixmap large(2048, 1024, 0xFF000000u);
    // This is the last pixel, index 1023 * 2048 + 2047 = 2097151, so a copy that stopped short
    // would compare unequal.
    large.SetPixel(2047, 1023, 7);
    Pixmap copy = large;
    EXPECT_EQ(copy, large);
    // The write must stay in the copy; a shared buffer would change the original's first pixel as
    // well.
    copy.SetPixel(0, 0, 9);
    EXPECT_EQ(large.GetPixel(0, 0), 0xFF000000u);
    Pixmap assigned(3, 3, 1);
    assigned = large;
    EXPECT_EQ(assigned, large);
    const Pixmap& alias = assigned;
    // Both names mean the same object, so the old buffer must not be released before its pixels
    // are read.
    assigned = alias;
    EXPECT_EQ(assigned, large);
    Pixmap moved = std::move(copy);
    EXPECT_EQ(moved.GetPixel(0, 0), 9u);
    EXPECT_EQ(moved.Width, 2048);
    // A width of zero or less gives no pixels; -3 * 5 must not wrap round to a huge unsigned size.
    EXPECT_EQ(Pixmap(0, 5).Pixels.size(), 0u);
    EXPECT_EQ(Pixmap(-3, 5).Pixels.size(), 0u);
}

TEST(Pixmap, MadeFilledAtEverySizeOfBlock) {
    // Blocks below, at and above the size that is mapped on its own, which
    // is taken to start as 0 without being cleared. Each is written over
    // and freed first, so that a block reused without clearing would show.
    const struct {
        const char* Name;
        int32_t Width, Height;
    } sizes[] = {{"small", 47, 33}, {"one word short of mapped", 1023, 512}, {"exactly mapped", 1024, 512},
                 {"scale-8 frame", 2048, 1024}, {"odd and large", 1999, 1001}};
    for (const auto& size : sizes) {
        for (const uint32_t fill : {0u, 0xFF123456u}) {
            for (int round = 0; round < 2; ++round) {
                Pixmap pixmap(size.Width, size.Height, fill);
                ASSERT_EQ(pixmap.Pixels.size(), static_cast<size_t>(size.Width) * static_cast<size_t>(size.Height));
                EXPECT_TRUE(std::all_of(pixmap.Pixels.begin(), pixmap.Pixels.end(), [fill](uint32_t p) { return p == fill; }))
                    << size.Name << " fill " << fill << " round " << round;
                std::fill(pixmap.Pixels.begin(), pixmap.Pixels.end(), 0xA5A5A5A5u);
            }
        }
    }
}

TEST(Pixmap, ReshapeKeepsItsMemoryUntilItHoldsTooFew) {
    Pixmap pixmap(64, 32, 7);
    const uint32_t* memory = pixmap.Pixels.data();
    pixmap.Reshape(16, 8);
    EXPECT_EQ(pixmap.Width, 16);
    EXPECT_EQ(pixmap.Height, 8);
    EXPECT_EQ(pixmap.Pixels.size(), 128u);
    EXPECT_EQ(pixmap.Pixels.data(), memory);
    EXPECT_EQ(pixmap.Capacity(), 64u * 32u);
    // Growing back within the memory writes nothing: the old words are there.
    pixmap.Reshape(32, 64);
    EXPECT_EQ(pixmap.Pixels.data(), memory);
    EXPECT_TRUE(std::all_of(pixmap.Pixels.begin(), pixmap.Pixels.end(), [](uint32_t p) { return p == 7; }));
    pixmap.Reshape(65, 32);
    EXPECT_EQ(pixmap.Pixels.size(), 65u * 32u);
    EXPECT_GE(pixmap.Capacity(), 65u * 32u);
    pixmap.Reshape(0, 5);
    EXPECT_TRUE(pixmap.Empty());
    EXPECT_EQ(pixmap.Width, 0);
    EXPECT_EQ(pixmap.Height, 0);
}

} // namespace
} // namespace glyphmint
