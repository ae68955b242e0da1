// The PNG encoders side by side on the same logos: zlib's stream at level 5
// (the straightforward path's), libdeflate over Up-filtered rows at level 6
// (what 0.1.0 saved), and the choices tried for saved logos.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bench/scenarios.h"
#include "platform/pixmap.h"
#include "platform/png_io.h"

namespace glyphmint::bench {

struct EncoderFigures {
    double ZlibMs = 0;   // median CPU time of one encode: zlib 5, Up
    double BeforeMs = 0; // 0.1.0's: Up, libdeflate 6
    double SavedMs = 0;  // saved logos' encoder
    size_t ZlibBytes = 0;
    size_t BeforeBytes = 0;
    size_t SavedBytes = 0;
};

// The three encoders `runs` times each on `image`, in turn, each with an
// encoder kept as a batch keeps one.
EncoderFigures CompareEncoders(const Pixmap& image, int runs);

// `count` logos of random titles and settings, each rendered at scales 1, 4
// and 8 (in that order) from the setup's fonts and palette.
std::vector<Pixmap> RenderRandomLogos(const BenchSetup& setup, int count, uint32_t seed);

// A way of writing a logo file.
struct EncoderVariant {
    std::string Name;
    PngWriteOptions Options;
    bool Before = false; // 0.1.0's, which the others are measured against
};

// The variants --encoder-levels compares: zlib 5 (with libpng's filters, as
// the straightforward path writes, and with Up), 0.1.0's Up and libdeflate
// 6, and the choices tried for saved logos, among them transparent rows
// apart at every level from `firstLevel` to `lastLevel`.
std::vector<EncoderVariant> EncoderVariants(int firstLevel, int lastLevel);

// Every variant on every logo, `runs` times each, the variants in turn logo
// by logo so that a change in the machine's load falls on all; one encoder
// kept throughout, as a batch keeps one. For each variant and logo width
// (and all logos): the time and bytes in total, as a fraction of 0.1.0's,
// and how many files are larger than 0.1.0's with the largest ratio. The
// name of the fastest variant that makes no file larger, or "".
std::string PrintVariantTable(const std::vector<Pixmap>& logos, const std::vector<EncoderVariant>& variants, int runs);

} // namespace glyphmint::bench
