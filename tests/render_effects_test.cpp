#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "platform/canvas.h"
#include "render/effects/blend.h"
#include "render/effects/keying.h"
#include "render/effects/shadow.h"
#include "render_test_support.h"

namespace glyphmint {
namespace {

using testing::DumpAlpha;

struct Argb {
    uint32_t A, R, G, B;
    uint32_t Word() const { return MakeArgb(A, R, G, B); }
};

TEST(BlendPixel, FaintPairsDropOpaqueLogoWinsColoursMixByLogoAlpha) {
    struct Case {
        const char* Name;
        Argb Layer, Logo, Result;
    };
    const Case cases[] = {
        {"both empty", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"opaque layer over empty logo", {255, 17, 34, 51}, {0, 0, 0, 0}, {255, 17, 34, 51}},
        {"opaque logo wins", {255, 52, 86, 120}, {255, 170, 187, 204}, {255, 170, 187, 204}},
        {"shadow over empty logo stays", {128, 0, 0, 0}, {0, 0, 0, 0}, {128, 0, 0, 0}},
        {"faint shadow dropped", {2, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"red under half shadow", {255, 255, 0, 0}, {128, 0, 0, 0}, {255, 127, 0, 0}},
        {"mixed colours", {255, 51, 102, 153}, {64, 32, 32, 32}, {255, 46, 84, 122}},
        {"faint pair cleared", {3, 0, 0, 0}, {4, 0, 0, 0}, {0, 0, 0, 0}},
        {"layer alpha 4 not cleared", {4, 0, 0, 0}, {4, 0, 0, 0}, {8, 0, 0, 0}},
        {"logo alpha 5 kept", {0, 0, 0, 0}, {5, 0, 0, 0}, {5, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlendPixel(c.Layer.Word(), c.Logo.Word()), c.Result.Word()) << c.Name;
    }
}

TEST(BlendPixel, ColourMatchesSinglePrecisionFormForEveryInput) {
    // The integer form must equal s - ((s - d) / 255) * a_d computed in double,
    // rounded to float, limited to 0..255 and truncated, for every channel
    // pair and logo alpha. The layer alpha only enters the sum and the
    // clearing rule, so it is held at 255 here.
    for (uint32_t logoAlpha = 0; logoAlpha < 256; ++logoAlpha) {
        for (uint32_t s = 0; s < 256; ++s) {
            for (uint32_t d = 0; d < 256; ++d) {
                const double exact = static_cast<double>(s) -
                                     (static_cast<double>(static_cast<int>(s) - static_cast<int>(d)) / 255.0) *
                                         static_cast<double>(logoAlpha);
                float rounded = static_cast<float>(exact);
                rounded = std::fmin(255.0f, std::fmax(0.0f, rounded));
                const uint32_t expected = static_cast<uint32_t>(std::trunc(rounded));
                const uint32_t got = RedOf(BlendPixel(MakeArgb(255, s, 0, 0), MakeArgb(logoAlpha, d, 0, 0)));
                ASSERT_EQ(got, expected) << "s " << s << " d " << d << " a_d " << logoAlpha;
            }
        }
    }
}

TEST(BlendPixel, AlphaIsClampedSumOutsideTheClearingRule) {
    for (uint32_t layerAlpha = 0; layerAlpha < 256; ++layerAlpha) {
        for (uint32_t logoAlpha = 0; logoAlpha < 256; ++logoAlpha) {
            const uint32_t got = BlendPixel(MakeArgb(layerAlpha, 9, 9, 9), MakeArgb(logoAlpha, 9, 9, 9));
            const bool cleared = logoAlpha <= 4 && layerAlpha < 4;
            ASSERT_EQ(got, cleared ? 0u : MakeArgb(std::min(255u, layerAlpha + logoAlpha), 9, 9, 9))
                << layerAlpha << " " << logoAlpha;
        }
    }
}

// A 20 x 20 layer holding one opaque word pixel at (10, 10).
Pixmap SinglePixelLayer() {
    Pixmap layer(20, 20, 0);
    layer.SetPixel(10, 10, 0xFFFF8800u);
    return layer;
}

TEST(ApplyShadow, SinglePixelExamples) {
    struct Case {
        const char* Name;
        int32_t Kind;
        int32_t Span;
        std::vector<std::pair<int32_t, int32_t>> ShadowOffsets; // from the word pixel
        uint32_t Alpha;
    };
    const Case cases[] = {
        {"drop, span 2", DropShadow, 2, {{1, 1}, {2, 2}}, 85},
        {"full, span 2", FullShadow, 2, {{1, 2}, {2, 1}, {2, 2}}, 85},
        {"full, span 4",
         FullShadow,
         4,
         {{1, 4}, {2, 3}, {2, 4}, {3, 2}, {3, 3}, {3, 4}, {4, 1}, {4, 2}, {4, 3}, {4, 4}},
         25},
        {"full, span 1", FullShadow, 1, {{1, 1}}, 255},
    };
    for (const Case& c : cases) {
        Pixmap layer = SinglePixelLayer();
        ApplyShadow(layer, ShadowFromSetting(c.Kind), c.Span);
        Pixmap expected = SinglePixelLayer();
        for (const auto& [dx, dy] : c.ShadowOffsets) expected.SetPixel(10 + dx, 10 + dy, c.Alpha << 24);
        EXPECT_EQ(layer, expected) << c.Name << DumpAlpha(layer);
    }
}

TEST(ApplyShadow, NearTheFrameCornerAsAlphaGrids) {
    // A two-pixel word in the top-left corner: near the edges fewer offsets
    // land inside the frame, so the same word pixels weigh more.
    struct Case {
        const char* Name;
        int32_t Kind;
        int32_t Span;
        const char* Alphas; // DumpAlpha of the shadowed 4 x 3 layer
    };
    const Case cases[] = {
        {"drop, span 2", DropShadow, 2,
         "\n"
         " ff ff  .  .\n"
         "  . 7f 7f  .\n"
         "  .  . 55 55\n"},
        {"full, span 1", FullShadow, 1,
         "\n"
         " ff ff  .  .\n"
         "  . ff ff  .\n"
         "  .  .  .  .\n"},
        {"full, span 2", FullShadow, 2,
         "\n"
         " ff ff  .  .\n"
         "  .  . ff ff\n"
         "  . ff aa 55\n"},
    };
    for (const Case& c : cases) {
        Pixmap layer(4, 3, 0);
        layer.SetPixel(0, 0, 0xFFFFFFFFu);
        layer.SetPixel(1, 0, 0xFFFFFFFFu);
        Pixmap bySums = layer;
        ApplyShadow(layer, ShadowFromSetting(c.Kind), c.Span);
        EXPECT_EQ(DumpAlpha(layer), c.Alphas) << c.Name;
        ApplyShadowByRunningSums(bySums, ShadowFromSetting(c.Kind), c.Span);
        EXPECT_EQ(DumpAlpha(bySums), c.Alphas) << c.Name << " by running sums";
    }
}

TEST(ApplyShadow, OffsetsOutsideTheFrameLeaveTheCountToo) {
    // Word pixel in the corner: at (1, 1) the drop samples (1, 1) and (0, 0)
    // only, so 255 / 2; at (2, 2) all three samples are inside.
    Pixmap layer(6, 6, 0);
    layer.SetPixel(0, 0, 0xFFFFFFFFu);
    ApplyShadow(layer, Shadow::Drop, 2);
    EXPECT_EQ(layer.GetPixel(1, 1), 127u << 24) << DumpAlpha(layer);
    EXPECT_EQ(layer.GetPixel(2, 2), 85u << 24);
    EXPECT_EQ(layer.GetPixel(3, 3), 0u);
    EXPECT_EQ(layer.GetPixel(0, 0), 0xFFFFFFFFu);

    // With the full shadow the top row and left column have no offset inside
    // the frame and are left as they were, even when not 0.
    Pixmap full(5, 5, 0);
    full.SetPixel(0, 3, 7u << 24);
    full.SetPixel(2, 0, 9u << 24);
    full.SetPixel(1, 1, 0xFF102030u);
    ApplyShadow(full, Shadow::Full, 1);
    EXPECT_EQ(full.GetPixel(0, 3), 7u << 24);
    EXPECT_EQ(full.GetPixel(2, 0), 9u << 24);
    EXPECT_EQ(full.GetPixel(2, 2), 255u << 24);
    EXPECT_EQ(full.GetPixel(1, 2), 0u) << DumpAlpha(full);
}

TEST(ApplyShadow, AlphaThresholdAndOtherKinds) {
    Pixmap layer(8, 8, 0);
    layer.SetPixel(2, 2, 0xFF00FF00u);
    layer.SetPixel(3, 3, 15u << 24); // below 16: a background pixel, reshadowed
    layer.SetPixel(4, 4, 16u << 24); // 16: kept as it is
    const Pixmap before = layer;
    for (int32_t kind : {0, 3, -1}) {
        Pixmap untouched = before;
        ApplyShadow(untouched, ShadowFromSetting(kind), 2);
        EXPECT_EQ(untouched, before) << "kind " << kind;
    }
    ApplyShadow(layer, Shadow::Drop, 1);
    // (3, 3) samples itself (15) and (2, 2) (255): (15 + 255) / 2.
    EXPECT_EQ(layer.GetPixel(3, 3), 135u << 24);
    EXPECT_EQ(layer.GetPixel(4, 4), 16u << 24);
    // (5, 5) reads the source's 16 at (4, 4), not anything written before it.
    EXPECT_EQ(layer.GetPixel(5, 5), 8u << 24);
}

TEST(ApplyShadow, SpansBeyondTheFrameEndAndMatchTheFrameSizedSpan) {
    // Offsets past the frame are excluded, so a drop span larger than the
    // frame acts like one that reaches its corner; a full span that large
    // has no offset left at all. Neither may loop past the int32 range.
    Pixmap drop = SinglePixelLayer();
    Pixmap dropFrame = SinglePixelLayer();
    ApplyShadow(drop, Shadow::Drop, INT32_MAX);
    ApplyShadow(dropFrame, Shadow::Drop, 40);
    EXPECT_EQ(drop, dropFrame);
    EXPECT_EQ(drop.GetPixel(19, 19), (255u / 20u) << 24);

    Pixmap full = SinglePixelLayer();
    ApplyShadow(full, Shadow::Full, INT32_MAX);
    EXPECT_EQ(full, SinglePixelLayer());
    Pixmap negative = SinglePixelLayer();
    ApplyShadow(negative, Shadow::Drop, -3);
    EXPECT_EQ(negative, SinglePixelLayer());
}

TEST(GrabLayer, KeysOutBlackAndKeepsDrawnColours) {
    Canvas canvas;
    canvas.Clear();
    canvas.SetColour(10, 20, 30);
    canvas.FillRect(1, 1, 2, 2);
    canvas.SetColour(0, 0, 0);
    canvas.FillRect(4, 1, 1, 1); // drawn in pure black: keyed out with the ground
    canvas.SetColour(0, 0, 1);
    canvas.FillRect(5, 1, 1, 1);
    canvas.SetColour(255, 0, 0);
    canvas.FillRect(6, 4, 10, 10); // partly outside the frame: not in the layer

    const Pixmap layer = GrabLayer(canvas, 8, 6);
    Pixmap expected(8, 6, 0);
    for (auto [x, y] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}}) expected.SetPixel(x, y, 0xFF0A141Eu);
    expected.SetPixel(5, 1, 0xFF000001u);
    for (int32_t x = 6; x < 8; ++x) {
        for (int32_t y = 4; y < 6; ++y) expected.SetPixel(x, y, 0xFFFF0000u);
    }
    EXPECT_EQ(layer, expected) << DumpAlpha(layer);
}

TEST(CompositeLayer, BlendsEveryPixelBehindTheLogoAndFreesTheLayer) {
    Pixmap layer(3, 2, 0);
    Pixmap logo(3, 2, 0);
    layer.SetPixel(0, 0, 0xFF336699u);
    logo.SetPixel(0, 0, MakeArgb(64, 32, 32, 32));
    layer.SetPixel(1, 1, 0x80000000u);
    logo.SetPixel(2, 1, 3u << 24); // faint logo pixel under transparent layer: cleared
    logo.SetPixel(2, 0, 0xFFABCDEFu);

    Pixmap expected(3, 2, 0);
    for (int32_t x = 0; x < 3; ++x) {
        for (int32_t y = 0; y < 2; ++y) expected.SetPixel(x, y, BlendPixel(layer.GetPixel(x, y), logo.GetPixel(x, y)));
    }
    CompositeLayer(layer, logo);
    EXPECT_EQ(logo, expected);
    EXPECT_EQ(logo.GetPixel(0, 0), MakeArgb(255, 46, 84, 122));
    EXPECT_EQ(logo.GetPixel(2, 1), 0u);
    EXPECT_TRUE(layer.Empty());
    EXPECT_EQ(layer.Pixels.capacity(), 0u);
}

TEST(LayerEffects, WordOverShadowedWordKeepsStackingOrder) {
    // The first composited layer stays on top; a later layer's shadow does
    // not darken it, but its colour shows where the logo is empty.
    Pixmap logo(12, 12, 0);
    Pixmap first(12, 12, 0);
    first.SetPixel(5, 5, 0xFFFF0000u);
    ApplyShadow(first, Shadow::Drop, 2);
    CompositeLayer(first, logo);

    Pixmap second(12, 12, 0);
    second.SetPixel(6, 6, 0xFF00FF00u); // under first's shadow
    second.SetPixel(5, 5, 0xFF0000FFu); // under first's word
    second.SetPixel(1, 1, 0xFF0000FFu); // in the open
    CompositeLayer(second, logo);

    EXPECT_EQ(logo.GetPixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(logo.GetPixel(6, 6), MakeArgb(255, 0, 170, 0)); // green darkened by alpha 85 of black
    EXPECT_EQ(logo.GetPixel(1, 1), 0xFF0000FFu);
}

} // namespace
} // namespace glyphmint
