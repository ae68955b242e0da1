#include "bench/dataset_rates.h"

#include <string>
#include <vector>

#include "bench/measure.h"
#include "dataset/image_labels.h"
#include "platform/png_io.h"
#include "render/logo_memory.h"
#include "render/output.h"
#include "text/title.h"

namespace glyphmint::bench {

namespace {

// The dataset command's images: settings drawn on from one seed, titles
// generated one a number.
std::vector<LogoRequest> DatasetRequests(int32_t scale, int32_t images) {
    constexpr uint32_t Seed = 2024;
    RandomGenerator settingsRandom;
    settingsRandom.SeedRandomFromClock(Seed);
    RandomGenerator titleRandom;
    std::vector<LogoRequest> requests;
    for (int32_t i = 0; i < images; ++i) {
        LogoRequest request;
        RandomiseSettings(request.Settings, settingsRandom);
        request.Title = GenerateTitle(titleRandom, Seed + static_cast<uint32_t>(i));
        request.Scale = scale;
        requests.push_back(std::move(request));
    }
    return requests;
}

} // namespace

DatasetRates MeasureDatasetRates(const BenchSetup& setup, int32_t scale, int32_t images, int runs) {
    LogoAssets assets;
    assets.FontsDir = setup.FontsDir;
    DatasetRates rates;
    rates.Images = images;
    const Result<PaletteTable> palette = LoadPaletteTable(setup.PalettePath);
    if (!palette) return rates;
    assets.Palette = *palette;
    assets = WithFontCatalogue(std::move(assets));
    const std::vector<LogoRequest> requests = DatasetRequests(scale, images);

    // Each run sends its whole time, then its encoding's.
    std::vector<double> encodeTimes;
    const Measurement imageTimes = MeasureInChild(2 * runs, [&, timed = false, encodeMs = 0.0]() mutable {
        timed = !timed;
        if (!timed) return encodeMs;
        // As a worker of 'glyphmint-cli dataset --jobs 1' keeps them.
        RenderScratch scratch;
        scratch.KeepFonts(BatchWorkerFontLimits(images, 1));
        LogoEncoder encoder; // as each dataset worker keeps one
        encodeMs = 0;
        return TimeCpu([&] {
            for (const LogoRequest& request : requests) {
                const LogoImage image = RenderLogoImage(request, assets, scratch);
                const double start = ProcessCpuMs();
                (void)EncodeLogoFile(encoder, image.Pixels,
                                     LogoTag{request.Title, request.Settings, image.FontFile, Style{}});
                encodeMs += ProcessCpuMs() - start;
            }
        });
    });
    std::vector<double> wholeTimes;
    for (size_t i = 0; i < imageTimes.CpuMs.size(); ++i) (i % 2 ? encodeTimes : wholeTimes).push_back(imageTimes.CpuMs[i]);
    std::vector<LogoImage> rendered;
    const Measurement labelTimes = MeasureInChild(runs, [&] {
        if (rendered.empty()) {
            RenderScratch scratch;
            scratch.KeepFonts(BatchWorkerFontLimits(images, 1));
            for (const LogoRequest& request : requests) {
                LogoImage image = RenderLogoImage(request, assets, scratch);
                // A label needs the frame's size, not its pixels: thousands
                // of frames would take hundreds of megabytes.
                decltype(image.Pixels.Pixels)().swap(image.Pixels.Pixels);
                rendered.push_back(std::move(image));
            }
        }
        size_t bytes = 0;
        const double ms = TimeCpu([&] {
            for (size_t i = 0; i < requests.size(); ++i) {
                const LogoRequest& request = requests[i];
                bytes += dataset::FormatLabelLine(dataset::MakeImageLabel(static_cast<int32_t>(i + 1), request.Title,
                                                                          request.Settings, scale, rendered[i]))
                             .size();
            }
        });
        // Keeps the lines' making from being optimised away.
        return bytes > 0 ? ms : -1.0;
    });
    rates.Ok = imageTimes.Ok && labelTimes.Ok;
    rates.ImageMs = Median(wholeTimes);
    rates.EncodeMs = Median(encodeTimes);
    rates.LabelMs = Median(labelTimes.CpuMs);
    return rates;
}

void PrintDatasetRates(const DatasetRates& rates, int32_t scale) {
    if (!rates.Ok) {
        std::printf("dataset images at scale %d could not be measured\n", scale);
        return;
    }
    const double images = rates.Images;
    std::printf("dataset, scale %d: %.0f images/s per core with labels (%.2f ms an image over %d images of one "
                "worker: render %.2f ms, PNG %.2f ms, labels %.3f ms = %.1f %%)",
                scale, rates.PerSecond(), rates.PerImageMs(), rates.Images, (rates.ImageMs - rates.EncodeMs) / images,
                rates.EncodeMs / images, rates.LabelMs / images, 100.0 * rates.LabelMs / rates.ImageMs);
    if (scale == 1) std::printf(", %.2fx the %.0f/s of before", rates.PerSecond() / EarlierDatasetRate, EarlierDatasetRate);
    std::printf("\n");
}

} // namespace glyphmint::bench
