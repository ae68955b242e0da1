#include <gtest/gtest.h>

#include "platform/colour_scale.h"

namespace glyphmint {
namespace {

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

TEST(ColourScale, OneToOneIsTheIdentity) {
    const ColourBitmap source{3, 2, {Argb(255, 1, 2, 3), 0, Argb(128, 100, 50, 0), Argb(7, 7, 0, 7), Argb(255, 255, 255, 255), Argb(1, 0, 0, 1)}};
    for (const int32_t k : {1, 5, 109}) {
        const ColourBitmap same = ScaleColourBitmap(source, k, k);
        EXPECT_EQ(same.Width, 3);
        EXPECT_EQ(same.Rows, 2);
        EXPECT_EQ(same.Pixels, source.Pixels) << k;
    }
}

TEST(ColourScale, HalvingAveragesEachTwoByTwoBlockRoundingHalfUp) {
    // Left block, sums over 4: alpha 255 (63.75 -> 64), red 3 (0.75 -> 1),
    // green 2 (a half, rounds up to 1), blue 6 (1.5, rounds up to 2).
    // Right block: a uniform block stays as it is.
    const uint32_t u = Argb(200, 10, 20, 30);
    const ColourBitmap source{4, 2,
                              {Argb(255, 2, 1, 6), Argb(0, 1, 1, 0), u, u, //
                               0, 0, u, u}};
    const ColourBitmap half = ScaleColourBitmap(source, 1, 2);
    ASSERT_EQ(half.Width, 2);
    ASSERT_EQ(half.Rows, 1);
    EXPECT_EQ(half.Pixels[0], Argb(64, 1, 1, 2));
    EXPECT_EQ(half.Pixels[1], u);
}

TEST(ColourScale, EnlargingSpreadsOnePixelOverItsWholeArea) {
    const uint32_t p = Argb(255, 200, 100, 50);
    const ColourBitmap single{1, 1, {p}};
    const ColourBitmap big = ScaleColourBitmap(single, 3, 1);
    ASSERT_EQ(big.Width, 3);
    ASSERT_EQ(big.Rows, 3);
    for (const uint32_t q : big.Pixels) EXPECT_EQ(q, p);
    // 1 pixel at 3:2 makes 2 target pixels per axis; the second is half
    // outside the source, which counts as transparent: 1/2 of the first
    // column's weight along one axis, 1/4 at the far corner.
    const ColourBitmap odd = ScaleColourBitmap(single, 3, 2);
    ASSERT_EQ(odd.Width, 2);
    ASSERT_EQ(odd.Rows, 2);
    EXPECT_EQ(odd.Pixels[0], p);
    EXPECT_EQ(odd.Pixels[1], Argb(128, 100, 50, 25));
    EXPECT_EQ(odd.Pixels[2], Argb(128, 100, 50, 25));
    EXPECT_EQ(odd.Pixels[3], Argb(64, 50, 25, 13));
}

TEST(ColourScale, AnEdgeBetweenOpaqueAndClearFadesInAlphaOnly) {
    // Opaque red beside transparent, shrunk 3:2: the first target pixel
    // straddles the edge and gets part of the alpha and the same part of the
    // premultiplied red, so its straight colour is still pure red.
    const uint32_t red = Argb(255, 255, 0, 0);
    const ColourBitmap source{3, 1, {red, 0, 0}};
    const ColourBitmap scaled = ScaleColourBitmap(source, 2, 3);
    ASSERT_EQ(scaled.Width, 2);
    ASSERT_EQ(scaled.Rows, 1);
    // Target pixel 0 covers source [0, 1.5) across and the one row's [0, 1]
    // of [0, 1.5) down: weights 2 (red) and 1 (clear) across, 2 down, over 3*3.
    EXPECT_EQ(scaled.Pixels[0] >> 24, (255u * 2 * 2 + 4) / 9); 
    EXPECT_EQ(scaled.Pixels[1], 0u);
    EXPECT_EQ(Unpremultiply(scaled.Pixels[0]) & 0x00FFFFFFu, 0xFF0000u);
    EXPECT_EQ(Unpremultiply(Argb(128, 64, 0, 128)), Argb(128, 128, 0, 255));
    EXPECT_EQ(Unpremultiply(Argb(0, 9, 9, 9)), 0u);
}

TEST(ColourScale, EmptySourceGivesEmptyBitmap) {
    EXPECT_EQ(ScaleColourBitmap(ColourBitmap{}, 2, 1).Pixels.size(), 0u);
    EXPECT_EQ(ScaledLength(0, 3, 1), 0);
    EXPECT_EQ(ScaledLength(136, 40, 109), 50);
}

} // namespace
} // namespace glyphmint
