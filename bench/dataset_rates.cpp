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

    const Measurement imageTimes = MeasureInChild(runs, [&] {
        RenderScratch scratch;
        LogoEncoder encoder; // as each dataset worker keeps one
        return TimeCpu([&] {
            for (const LogoRequest& request : requests) {
                const LogoImage image = RenderLogoImage(request, assets, scratch);
                (void)EncodeLogoFile(encoder, image.Pixels,
                                     LogoTag{request.Title, request.Settings, image.FontFile, Style{}});
            }
        });
    });
    std::vector<LogoImage> rendered;
    const Measurement labelTimes = MeasureInChild(runs, [&] {
        if (rendered.empty()) {
            RenderScratch scratch;
            for (const LogoRequest& request : requests) rendered.push_back(RenderLogoImage(request, assets, scratch));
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
    rates.ImageMs = Median(imageTimes.CpuMs);
    rates.LabelMs = Median(labelTimes.CpuMs);
    return rates;
}

} // namespace glyphmint::bench
