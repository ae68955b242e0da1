// The PNG encoders side by side: zlib's stream at level 5 (what every save
// used before) and libdeflate, on the same logos.
#pragma once

#include <cstddef>
#include <vector>

#include "bench/scenarios.h"
#include "platform/pixmap.h"

namespace glyphmint::bench {

struct EncoderFigures {
    double ZlibMs = 0;       // median CPU time of one encode
    double LibdeflateMs = 0;
    size_t ZlibBytes = 0;
    size_t LibdeflateBytes = 0;
};

// Both encoders `runs` times each on `image`, Up-filtered as logos are
// saved, libdeflate at `level`.
EncoderFigures CompareEncoders(const Pixmap& image, int level, int runs);

// `count` logos of random titles and settings, each rendered at scales 1, 4
// and 8 (in that order) from the setup's fonts and palette.
std::vector<Pixmap> RenderRandomLogos(const BenchSetup& setup, int count, uint32_t seed);

// For every libdeflate level from `firstLevel` to `lastLevel`, over the
// logos: the largest and the median size and time against zlib level 5,
// and whether the level is no larger than zlib on every logo and at most
// half its time in total. Returns the fastest level that passes both, or 0.
int PrintLevelTable(const std::vector<Pixmap>& logos, int firstLevel, int lastLevel, int runs);

} // namespace glyphmint::bench
