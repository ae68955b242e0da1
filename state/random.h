// Seeded random numbers.
//
// One small multiplicative congruential generator (multiplier 48271, modulus
// 2^31 - 1) through which every random choice of a logo goes. Its whole state
// is one integer, so reseeding it with a known value replays the same draws;
// a logo can only be rendered again at another size if every draw comes out
// bit for bit the same, so nothing here may be "improved".
//
// The generator is a plain struct: the program keeps one, tests make their own.
#pragma once

#include <cstdint>

namespace glyphmint {

// The integer part of x, the fraction dropped toward zero, whatever the
// floating-point rounding mode. Callers never pass values outside int32.
int32_t TruncateToInt(double x);

struct RandomGenerator {
    // 4660 (0x1234) until the first seeding; once seeded always in 1..2^31-2.
    int32_t State = 4660;

    // Keeps the low 31 bits; the two values that would lock the generator
    // (0 and 2^31 - 1) are replaced by 4660.
    void SeedGenerator(int32_t seed);
    // SeedGenerator, then 129 discarded RandomInt(0, 100) draws (258 steps).
    void SeedRandom(int32_t seed);
    // Takes a clock reading's 32-bit pattern unchanged as the seed.
    void SeedRandomFromClock(uint32_t clockReading) { SeedRandom(static_cast<int32_t>(clockReading)); }

    // One step: State = 48271 * State mod (2^31 - 1).
    void Step();
    // `steps` steps at once: State = 48271^steps * State mod (2^31 - 1), by
    // repeated squaring, so the draws of logo n of a batch can be reached
    // without making those of logos 1 to n - 1.
    void Skip(uint64_t steps) { State = Advanced(State, steps); }
    // The state `steps` steps after `state` (in 1..2^31-2).
    static int32_t Advanced(int32_t state, uint64_t steps);
    // A multiple of 2^-53 in [0, 1); two steps.
    double RandomUnit();
    // From min(a, b) to max(a, b), both inclusive; two steps.
    int32_t RandomInt(int32_t a, int32_t b);
    // From the smaller bound (included) towards the larger; two steps.
    double RandomReal(double a, double b);
};

} // namespace glyphmint
