#include "bench/encoders.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/measure.h"
#include "render/output.h"
#include "state/settings.h"
#include "text/title.h"

namespace glyphmint::bench {

namespace {

size_t EncodedSize(PngEncoder& encoder, const Pixmap& image, const PngWriteOptions& options) {
    const Result<std::vector<uint8_t>> bytes = encoder.Write(image, options);
    if (!bytes) {
        std::fprintf(stderr, "glyphmint-bench: encoding failed: %s\n", bytes.Error().c_str());
        return 0;
    }
    return bytes->size();
}

PngWriteOptions ZlibUpOptions() {
    PngWriteOptions options;
    options.Filters = PNG_FILTER_UP;
    return options;
}

// What 0.1.0 saved: every row Up, libdeflate 6 in one call.
PngWriteOptions BeforeOptions() {
    PngWriteOptions options;
    options.Deflater = PngDeflater::Libdeflate;
    options.LibdeflateLevel = 6;
    options.RowFilter = PngRowFilter::Up;
    return options;
}

PngWriteOptions Libdeflate(PngRowFilter filter, bool clearRowsApart, int level, int sparseLevel = 0) {
    PngWriteOptions options = BeforeOptions();
    options.RowFilter = filter;
    options.ClearRowsApart = clearRowsApart;
    options.LibdeflateLevel = level;
    options.SparseRowsLevel = sparseLevel;
    return options;
}

} // namespace

EncoderFigures CompareEncoders(const Pixmap& image, int runs) {
    const PngWriteOptions options[3] = {ZlibUpOptions(), BeforeOptions(), LogoPngOptions()};
    PngEncoder encoder;
    size_t bytes[3];
    std::vector<double> times[3];
    for (int i = 0; i < 3; ++i) bytes[i] = EncodedSize(encoder, image, options[i]);
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < 3; ++i) times[i].push_back(TimeCpu([&] { EncodedSize(encoder, image, options[i]); }));
    }
    return {Median(times[0]), Median(times[1]), Median(times[2]), bytes[0], bytes[1], bytes[2]};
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

std::vector<EncoderVariant> EncoderVariants(int firstLevel, int lastLevel) {
    PngWriteOptions straightforward;
    std::vector<EncoderVariant> variants = {
        {"zlib 5, libpng's filters (straightforward path)", straightforward},
        {"zlib 5, Up", ZlibUpOptions()},
        {"Up, libdeflate 6 (0.1.0)", BeforeOptions(), true},
        {"Up, None on clear rows, libdeflate 6", Libdeflate(PngRowFilter::UpNoneOnClearRows, false, 6)},
        {"least sum, libdeflate 6", Libdeflate(PngRowFilter::LeastSum, false, 6)},
    };
    for (int level = firstLevel; level <= lastLevel; ++level) {
        variants.push_back({"clear rows apart, Up, libdeflate " + std::to_string(level),
                            Libdeflate(PngRowFilter::Up, true, level)});
    }
    variants.push_back({"clear rows apart, least sum, libdeflate 6", Libdeflate(PngRowFilter::LeastSum, true, 6)});
    variants.push_back({"clear rows apart, sparse rows 3, else 6", Libdeflate(PngRowFilter::Up, true, 6, 3)});
    variants.push_back({"clear rows apart, sparse rows 5, else 6", Libdeflate(PngRowFilter::Up, true, 6, 5)});
    return variants;
}

std::string PrintVariantTable(const std::vector<Pixmap>& logos, const std::vector<EncoderVariant>& variants, int runs) {
    const size_t before =
        static_cast<size_t>(std::find_if(variants.begin(), variants.end(), [](const EncoderVariant& v) { return v.Before; }) -
                            variants.begin());
    // Sizes first (each encode also warms the kept encoder), then the times
    // logo by logo, every variant in turn, starting at a different one each
    // run.
    PngEncoder encoder;
    std::vector<std::vector<size_t>> bytes(variants.size(), std::vector<size_t>(logos.size()));
    std::vector<std::vector<double>> ms(variants.size(), std::vector<double>(logos.size()));
    for (size_t i = 0; i < logos.size(); ++i) {
        std::vector<std::vector<double>> runTimes(variants.size());
        for (size_t v = 0; v < variants.size(); ++v) bytes[v][i] = EncodedSize(encoder, logos[i], variants[v].Options);
        for (int run = 0; run < runs; ++run) {
            for (size_t k = 0; k < variants.size(); ++k) {
                const size_t v = (k + static_cast<size_t>(run)) % variants.size();
                runTimes[v].push_back(TimeCpu([&] { EncodedSize(encoder, logos[i], variants[v].Options); }));
            }
        }
        for (size_t v = 0; v < variants.size(); ++v) ms[v][i] = Median(runTimes[v]);
    }
    std::vector<int32_t> widths;
    for (const Pixmap& logo : logos) {
        if (std::find(widths.begin(), widths.end(), logo.Width) == widths.end()) widths.push_back(logo.Width);
    }
    std::sort(widths.begin(), widths.end());
    if (widths.size() > 1) widths.push_back(0); // all logos

    std::printf("%-46s %6s %5s %10s %6s %11s %6s %7s %8s\n", "variant", "width", "files", "ms", "time", "bytes",
                "size", "larger", "largest");
    std::string chosen;
    double chosenMs = 0;
    for (size_t v = 0; v < variants.size(); ++v) {
        for (const int32_t width : widths) {
            double total = 0;
            double beforeTotal = 0;
            size_t totalBytes = 0;
            size_t beforeBytes = 0;
            int files = 0;
            int larger = 0;
            double largest = 0;
            for (size_t i = 0; i < logos.size(); ++i) {
                if (width != 0 && logos[i].Width != width) continue;
                ++files;
                total += ms[v][i];
                beforeTotal += ms[before][i];
                totalBytes += bytes[v][i];
                beforeBytes += bytes[before][i];
                const double ratio = static_cast<double>(bytes[v][i]) / static_cast<double>(bytes[before][i]);
                larger += ratio > 1.0;
                largest = std::max(largest, ratio);
            }
            std::printf("%-46s %6s %5d %10.2f %5.3fx %11zu %5.3fx %7d %8.4f\n",
                        width == widths.front() ? variants[v].Name.c_str() : "",
                        width == 0 ? "all" : std::to_string(width).c_str(), files, total,
                        beforeTotal > 0 ? total / beforeTotal : 0.0, totalBytes,
                        static_cast<double>(totalBytes) / static_cast<double>(beforeBytes), larger, largest);
            if (width == widths.back() && larger == 0 && (chosen.empty() || total < chosenMs)) {
                chosen = variants[v].Name;
                chosenMs = total;
            }
        }
    }
    return chosen;
}

} // namespace glyphmint::bench
