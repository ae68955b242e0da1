#include "state/random.h"

#include <cmath>

namespace glyphmint {

namespace {
constexpr int32_t Multiplier = 48271;
constexpr int32_t Modulus = 2147483647;
constexpr int32_t SchrageQuotient = 44488;
constexpr int32_t SchrageRemainder = 3399;
constexpr int32_t ReplacementSeed = 4660;
} // namespace

int32_t TruncateToInt(double x) {
    // std::trunc is exact and ignores the rounding mode; the cast of an
    // integral double in range is exact too.
    return static_cast<int32_t>(std::trunc(x));
}

void RandomGenerator::SeedGenerator(int32_t seed) {
    // Mask in unsigned arithmetic so negative seeds keep their bit pattern.
    int32_t s = static_cast<int32_t>(static_cast<uint32_t>(seed) & 0x7FFFFFFFu);
    if (s == 0 || s == Modulus) s = ReplacementSeed;
    State = s;
}

void RandomGenerator::SeedRandom(int32_t seed) {
    SeedGenerator(seed);
    for (int i = 0; i < 129; ++i) RandomInt(0, 100);
}

void RandomGenerator::Step() {
    // Schrage's method: no intermediate leaves the int32 range because the
    // state is always in 1..2^31-2.
    int32_t s = State;
    int32_t next = Multiplier * (s % SchrageQuotient) - SchrageRemainder * (s / SchrageQuotient);
    if (next < 0) next += Modulus;
    State = next;
}

int32_t RandomGenerator::Advanced(int32_t state, uint64_t steps) {
    // Products of two values below 2^31 fit in 64 bits.
    uint64_t result = static_cast<uint64_t>(state);
    uint64_t factor = Multiplier;
    for (; steps != 0; steps >>= 1) {
        if ((steps & 1) != 0) result = result * factor % Modulus;
        factor = factor * factor % Modulus;
    }
    return static_cast<int32_t>(result);
}

double RandomGenerator::RandomUnit() {
    Step();
    const uint32_t hi = static_cast<uint32_t>(State) & 0x1FFFFFFCu;
    Step();
    const uint32_t lo = static_cast<uint32_t>(State) & 0x1FFFFFF8u;
    // hi + lo / 2^27 needs at most 53 significant bits, so both divisions
    // are exact and the result is a multiple of 2^-53 below 1.
    return (static_cast<double>(hi) + static_cast<double>(lo) / 134217728.0) / 536870912.0;
}

int32_t RandomGenerator::RandomInt(int32_t a, int32_t b) {
    const double u = RandomUnit();
    // The span wraps in 32-bit two's complement, so that a settings code
    // with seeds at the int32 limits still draws the same numbers everywhere.
    const int32_t span = static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
    // At the extremes of the int32 range the wrapped span makes the product
    // reach 2^31, so truncate through int64 and wrap the sum like the rest.
    if (span > 0) {
        const double t = u * (static_cast<double>(span) + 1.0);
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(static_cast<int64_t>(t)));
    }
    const double t = u * (1.0 - static_cast<double>(span));
    return static_cast<int32_t>(static_cast<uint32_t>(b) + static_cast<uint32_t>(static_cast<int64_t>(t)));
}

double RandomGenerator::RandomReal(double a, double b) {
    const double u = RandomUnit();
    if (b > a) return u * (b - a) + a;
    return u * (a - b) + b;
}

} // namespace glyphmint
