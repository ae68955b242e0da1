// The clock readings a batch's logos are drawn from.
//
// The generator takes a reading modulo 2^31 and readings next to each other
// give titles that follow each other (the title for S + 1 is the second of
// S's list), so a batch cannot hand logo n the reading S + n - 1 without two
// seeds sharing nearly all their logos. Logo 1 of seed S keeps the reading S
// itself, as a single logo of that seed always had; every later logo takes a
// reading mixed from the whole 32-bit seed and its number, one per stream it
// draws from, so two seeds share logos after the first only by chance and
// logo n is worked out from (S, n) alone.
#pragma once

#include <cstdint>

#include "state/random.h"

namespace glyphmint {

// What a logo draws: each has its own reading, so that drawing a style does
// not change the title or the settings a seed gives.
enum class DrawStream : uint32_t { Title = 1, Settings = 2, Style = 3 };

// SplitMix64's finaliser: every input bit reaches every output bit.
uint64_t MixBits(uint64_t value);

// The reading draw `number` (from 1) of `seed` takes for `stream`. Draw 1
// is S for titles and settings and S + 0x9E3779B9 for styles (a style
// generator seeded alike with the settings' would draw the same states).
uint32_t DrawReading(uint32_t seed, uint32_t number, DrawStream stream);

// A generator seeded with that reading.
RandomGenerator DrawGenerator(uint32_t seed, uint32_t number, DrawStream stream);

} // namespace glyphmint
