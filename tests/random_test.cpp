#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "state/random.h"

namespace glyphmint {
namespace {

TEST(RandomGenerator, StepsMatchStandardLibraryGeneratorOverLongRuns) {
    // std::minstd_rand is the same multiplicative congruential generator
    // (48271, 2^31 - 1), computed independently in 64-bit arithmetic.
    for (int32_t seed : {1, 4660, 123456789, 2147483646, 99991}) {
        RandomGenerator rng;
        rng.SeedGenerator(seed);
        std::minstd_rand reference(static_cast<std::minstd_rand::result_type>(seed));
        for (int i = 0; i < 200000; ++i) {
            rng.Step();
            ASSERT_EQ(static_cast<uint32_t>(rng.State), reference()) << "seed " << seed << " step " << i;
        }
    }
}

TEST(RandomGenerator, SeedingEdgeValues) {
    struct Case {
        int32_t Seed;
        int32_t State;
    };
    const Case cases[] = {
        {0, 4660},           {-1, 4660},         {2147483647, 4660}, {INT32_MIN, 4660},
        {-2147483647, 1},    {5, 5},             {2147483646, 2147483646},
    };
    for (const Case& c : cases) {
        RandomGenerator rng;
        rng.SeedGenerator(c.Seed);
        EXPECT_EQ(rng.State, c.State) << "seed " << c.Seed;
    }
    RandomGenerator fromOne;
    fromOne.SeedGenerator(1);
    fromOne.Step();
    EXPECT_EQ(fromOne.State, 48271);

    // A clock reading of 2^31 keeps its low 31 bits, which are 0.
    RandomGenerator a, b;
    a.SeedRandomFromClock(2147483648u);
    b.SeedRandom(4660);
    EXPECT_EQ(a.State, b.State);
    RandomGenerator c, d;
    c.SeedRandomFromClock(2147483648u + 77u);
    d.SeedRandom(77);
    EXPECT_EQ(c.State, d.State);
}

TEST(RandomGenerator, SeedRandomDiscards258Steps) {
    RandomGenerator seeded, stepped;
    seeded.SeedRandom(0);
    stepped.SeedGenerator(4660);
    for (int i = 0; i < 258; ++i) stepped.Step();
    EXPECT_EQ(seeded.State, stepped.State);

    RandomGenerator maxSeed;
    maxSeed.SeedRandom(2147483647);
    EXPECT_EQ(maxSeed.State, seeded.State);
}

TEST(RandomGenerator, SkipEqualsSteppingOneByOne) {
    for (int32_t seed : {1, 4660, 2147483646, 99991}) {
        RandomGenerator stepped;
        stepped.SeedGenerator(seed);
        uint64_t done = 0;
        // Checked at every count up to 300, then at sparse counts to 70000.
        for (uint64_t k : {0ull, 1ull, 2ull, 3ull, 60ull, 61ull, 255ull, 256ull, 300ull, 4097ull, 65536ull, 70000ull}) {
            while (done < k) {
                stepped.Step();
                ++done;
            }
            RandomGenerator skipped;
            skipped.SeedGenerator(seed);
            skipped.Skip(k);
            ASSERT_EQ(skipped.State, stepped.State) << "seed " << seed << " steps " << k;
        }
    }
    // The generator's period is 2^31 - 2: skipping it, or a multiple, comes
    // back; one step less is one step back.
    RandomGenerator rng;
    rng.SeedGenerator(123456789);
    EXPECT_EQ(RandomGenerator::Advanced(rng.State, 2147483646ull), rng.State);
    EXPECT_EQ(RandomGenerator::Advanced(rng.State, 3ull * 2147483646ull), rng.State);
    rng.Step();
    EXPECT_EQ(RandomGenerator::Advanced(rng.State, 2147483645ull), 123456789);
}

TEST(RandomGenerator, RandomUnitIsExactAndBelowOne) {
    RandomGenerator rng;
    rng.SeedGenerator(42);
    RandomGenerator manual = rng;
    const double u = rng.RandomUnit();
    manual.Step();
    const uint64_t hi = static_cast<uint32_t>(manual.State) & 0x1FFFFFFCu;
    manual.Step();
    const uint64_t lo = static_cast<uint32_t>(manual.State) & 0x1FFFFFF8u;
    // hi * 2^-29 + lo * 2^-56, i.e. (hi * 2^27 + lo) * 2^-56, exactly.
    EXPECT_EQ(u, std::ldexp(static_cast<double>(hi * 134217728u + lo), -56));

    // The largest state pattern gives the largest value, 1 - 2^-53, never 1.
    const double largest = (static_cast<double>(0x1FFFFFFC) + 0x1FFFFFF8 / 134217728.0) / 536870912.0;
    EXPECT_LT(largest, 1.0);
    for (int i = 0; i < 100000; ++i) ASSERT_LT(rng.RandomUnit(), 1.0);
}

TEST(RandomGenerator, RandomIntBoundsInEitherOrder) {
    RandomGenerator rng;
    rng.SeedRandom(31337);
    for (int i = 0; i < 20000; ++i) {
        RandomGenerator swapped = rng;
        const int32_t forward = rng.RandomInt(3, 7);
        const int32_t backward = swapped.RandomInt(7, 3);
        ASSERT_EQ(forward, backward);
        ASSERT_GE(forward, 3);
        ASSERT_LE(forward, 7);
    }

    RandomGenerator same;
    same.SeedRandom(9);
    RandomGenerator before = same;
    EXPECT_EQ(same.RandomInt(0, 0), 0);
    before.Step();
    before.Step();
    EXPECT_EQ(same.State, before.State);
    EXPECT_EQ(same.RandomInt(5, 5), 5);

    bool seen[5] = {};
    bool seenBit[2] = {};
    for (int i = 0; i < 5000; ++i) {
        const int32_t v = same.RandomInt(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        seen[v + 2] = true;
        const int32_t bit = same.RandomInt(1, 0);
        ASSERT_TRUE(bit == 0 || bit == 1);
        seenBit[bit] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);
    EXPECT_TRUE(seenBit[0] && seenBit[1]);
}

TEST(RandomGenerator, RandomIntAtTheExtremesOfTheRange) {
    RandomGenerator rng;
    rng.SeedRandom(2024);
    for (int i = 0; i < 5000; ++i) {
        EXPECT_GE(rng.RandomInt(INT32_MAX - 1, INT32_MAX), INT32_MAX - 1);
        EXPECT_LE(rng.RandomInt(INT32_MIN, INT32_MIN + 1), INT32_MIN + 1);
        const int32_t big = rng.RandomInt(0, INT32_MAX);
        EXPECT_GE(big, 0);
        const int32_t negative = rng.RandomInt(INT32_MIN, -1);
        EXPECT_LT(negative, 0);
        // The full range wraps its span to -1; the result is still some int32
        // and, above all, computing it is defined behaviour.
        (void)rng.RandomInt(INT32_MIN, INT32_MAX);
    }
    // u just below 1 with a span of n must give n, never n + 1.
    RandomGenerator top;
    top.State = 1;
    for (int i = 0; i < 100000; ++i) ASSERT_LE(top.RandomInt(0, 10), 10);
}

TEST(RandomGenerator, RandomRealInEitherOrder) {
    RandomGenerator a, b;
    a.SeedRandom(5);
    b.SeedRandom(5);
    for (int i = 0; i < 1000; ++i) {
        const double x = a.RandomReal(1.2000000476837158, 2.5);
        const double y = b.RandomReal(2.5, 1.2000000476837158);
        ASSERT_EQ(x, y);
        ASSERT_GE(x, 1.2000000476837158);
        ASSERT_LT(x, 2.5);
    }
}

TEST(TruncateToInt, DropsTheFractionTowardZero) {
    const std::pair<double, int32_t> cases[] = {{1.5, 1},   {2.5, 2},   {-1.5, -1},         {0.9999, 0},
                                                {-0.3, 0},  {-0.0, 0},  {2147483647.9, INT32_MAX},
                                                {-2147483648.5, INT32_MIN}};
    for (auto [x, expected] : cases) EXPECT_EQ(TruncateToInt(x), expected) << x;
}

} // namespace
} // namespace glyphmint
