#include "state/batch_seeds.h"

namespace glyphmint {

uint64_t MixBits(uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

uint32_t DrawReading(uint32_t seed, uint32_t number, DrawStream stream) {
    const auto streamBits = static_cast<uint32_t>(stream);
    if (number <= 1) return stream == DrawStream::Style ? seed + 0x9E3779B9u : seed;
    // Seed and number fill the 64 bits; the stream goes in through a second
    // round, so the three streams of one logo are unrelated too.
    const uint64_t logo = MixBits((uint64_t{seed} << 32) | number);
    return static_cast<uint32_t>(MixBits(logo ^ (uint64_t{streamBits} * 0xD6E8FEB86659FD93ull)) >> 32);
}

RandomGenerator DrawGenerator(uint32_t seed, uint32_t number, DrawStream stream) {
    RandomGenerator rng;
    rng.SeedRandomFromClock(DrawReading(seed, number, stream));
    return rng;
}

} // namespace glyphmint
