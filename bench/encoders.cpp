#include "bench/encoders.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/measure.h"
#include "platform/png_io.h"
#include "render/output.h"
#include "state/settings.h"
#include "text/title.h"

namespace glyphmint::bench {

namespace {

size_t EncodedSize(const Pixmap& image, const PngWriteOptions& options) {
    const Result<std::vector<uint8_t>> bytes = WritePngMemory(image, options);
    if (!bytes) {
        std::fprintf(stderr, "glyphmint-bench: encoding failed: %s\n", bytes.Error().c_str());
        return 0;
    }
    return bytes->size();
}

double MedianEncodeMs(const Pixmap& image, const PngWriteOptions& options, int runs) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) times.push_back(TimeCpu([&] { EncodedSize(image, options); }));
    return Median(times);
}

PngWriteOptions ZlibOptions() {
    PngWriteOptions options;
    options.Filters = LogoPngOptions().Filters;
    options.Deflater = PngDeflater::Zlib;
    return options;
}

PngWriteOptions LibdeflateOptions(int level) {
    PngWriteOptions options;
    options.Deflater = PngDeflater::Libdeflate;
    options.LibdeflateLevel = level;
    return options;
}

} // namespace

EncoderFigures CompareEncoders(const Pixmap& image, int level, int runs) {
    EncoderFigures figures;
    figures.ZlibBytes = EncodedSize(image, ZlibOptions());
    figures.LibdeflateBytes = EncodedSize(image, LibdeflateOptions(level));
    figures.ZlibMs = MedianEncodeMs(image, ZlibOptions(), runs);
    figures.LibdeflateMs = MedianEncodeMs(image, LibdeflateOptions(level), runs);
    return figures;
}

std::vector<Pixmap> RenderRandomLogos(const BenchSetup& setup, int count, uint32_t seed) {
    const BenchState state = MakeBenchState(setup, RenderPath::Fast);
    RenderScratch scratch;
    RandomGenerator rng;
    rng.SeedRandom(seed);
    std::vector<Pixmap> logos;
    for (int i = 0; i < count; ++i) {
        LogoRequest request;
        RandomiseSettings(request.Settings, rng);
        request.Title = GenerateTitle(rng, seed + static_cast<uint32_t>(i));
        for (int32_t scale : {1, 4, 8}) {
            request.Scale = scale;
            logos.push_back(RenderLogoImage(request, state.Assets, scratch).Pixels);
        }
    }
    return logos;
}

int PrintLevelTable(const std::vector<Pixmap>& logos, int firstLevel, int lastLevel, int runs) {
    std::vector<double> zlibMs;
    std::vector<size_t> zlibBytes;
    for (const Pixmap& logo : logos) zlibBytes.push_back(EncodedSize(logo, ZlibOptions()));
    zlibMs.resize(logos.size());
    std::printf("libdeflate level against zlib level 5 (Up filter) over %zu logos, %d runs each;\n"
                "sizes and times as fractions of zlib's, the time total over the logos of a width (or all)\n",
                logos.size(), runs);
    std::printf("%5s %6s %7s %10s %12s %10s %12s  %s\n", "level", "width", "larger", "size max", "size median",
                "time max", "time total", "no larger, at most half the time");
    std::vector<int32_t> widths;
    for (const Pixmap& logo : logos) {
        if (std::find(widths.begin(), widths.end(), logo.Width) == widths.end()) widths.push_back(logo.Width);
    }
    std::sort(widths.begin(), widths.end());
    int chosen = 0;
    for (int level = firstLevel; level <= lastLevel; ++level) {
        std::vector<size_t> bytes;
        std::vector<double> ms;
        for (size_t i = 0; i < logos.size(); ++i) {
            bytes.push_back(EncodedSize(logos[i], LibdeflateOptions(level)));
            // The two encoders in turn, run by run, so that a change in the
            // machine's load falls on both.
            std::vector<double> deflateRuns;
            std::vector<double> zlibRuns;
            for (int run = 0; run < runs; ++run) {
                deflateRuns.push_back(TimeCpu([&] { EncodedSize(logos[i], LibdeflateOptions(level)); }));
                zlibRuns.push_back(TimeCpu([&] { EncodedSize(logos[i], ZlibOptions()); }));
            }
            ms.push_back(Median(deflateRuns));
            zlibMs[i] = Median(zlibRuns);
        }
        // Each width on its own, then all logos: every file no larger, and
        // the time of the whole table at most half of zlib's.
        bool levelPasses = true;
        widths.push_back(0);
        for (const int32_t width : widths) {
            std::vector<double> sizeRatios;
            double largestTime = 0;
            double total = 0;
            double zlibTotal = 0;
            for (size_t i = 0; i < logos.size(); ++i) {
                if (width != 0 && logos[i].Width != width) continue;
                sizeRatios.push_back(static_cast<double>(bytes[i]) / static_cast<double>(zlibBytes[i]));
                if (zlibMs[i] > 0) largestTime = std::max(largestTime, ms[i] / zlibMs[i]);
                total += ms[i];
                zlibTotal += zlibMs[i];
            }
            const double largest = *std::max_element(sizeRatios.begin(), sizeRatios.end());
            const auto larger = std::count_if(sizeRatios.begin(), sizeRatios.end(), [](double r) { return r > 1.0; });
            const double totalRatio = zlibTotal > 0 ? total / zlibTotal : 0;
            const bool passes = largest <= 1.0 && totalRatio <= 0.5;
            if (width == 0) levelPasses = passes;
            std::printf("%5d %6s %7td %10.4f %12.4f %10.3f %12.3f  %s\n", level,
                        width == 0 ? "all" : std::to_string(width).c_str(), larger, largest, Median(sizeRatios), largestTime,
                        totalRatio, passes ? "yes" : "no");
        }
        widths.pop_back();
        if (levelPasses && chosen == 0) chosen = level;
    }
    return chosen;
}

} // namespace glyphmint::bench
