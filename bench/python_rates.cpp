#include "bench/python_rates.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "bench/comparisons.h"
#include "bench/measure.h"
#include "dataset/dataset_image.h"
#include "render/asset_paths.h"

namespace glyphmint::bench {

namespace {

constexpr uint32_t Seed = 2024;

// The output of a command run through the shell, "" when it failed.
std::string Output(const std::string& command) {
    std::fflush(nullptr);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    return pclose(pipe) == 0 ? output : "";
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

} // namespace

PythonRates MeasurePythonRates(const std::string& sourceDir, const std::string& pythonDir, const std::string& cli,
                               const std::string& scratch, int runs) {
    PythonRates rates;
    rates.Items = 300;
    const std::string fonts = sourceDir + "/fonts/", palette = sourceDir + "/colours.png";
    if (access(SystemPython, X_OK) != 0) {
        rates.Why = std::string(SystemPython) + " is missing";
        return rates;
    }
    if (!std::filesystem::exists(pythonDir + "/glyphmint/__init__.py")) {
        rates.Why = "the module is not built in " + pythonDir + " (cmake --build build --target glyphmint-python)";
        return rates;
    }

    // The same images and labels in C++: what an item costs before Python
    // sees it.
    // The assets and the scratch, with the fonts it keeps, last from pass
    // to pass, as the Python process's do: the script times passes over
    // the same items in one process.
    std::optional<Result<LogoAssets>> assets;
    std::unique_ptr<RenderScratch> kept;
    const Measurement core = MeasureInChild(runs, [&] {
        if (!assets) {
            assets.emplace(LoadLogoAssets({fonts, sourceDir + "/fallback/", palette}));
            kept = std::make_unique<RenderScratch>();
            kept->KeepFonts(); // as the module's thread keeps them
        }
        if (!*assets) return -1.0;
        const LogoAssets& loaded = **assets;
        const JobPlan plan(dataset::DatasetPlanChoices(Seed, rates.Items, {}, false, FaceOptions{}, loaded.Palette));
        size_t bytes = 0;
        const double ms = TimeCpu([&] {
            for (int32_t n = 1; n <= rates.Items; ++n) {
                dataset::DatasetImage made = dataset::RenderDatasetImage(plan.Job(n), 1, loaded, *kept);
                bytes += FormatLabelLine(made.Label).size();
                kept->Recycle(std::move(made.Image.Pixels), made.Image.PaintedArea); // as the module does
            }
        });
        return bytes > 0 ? ms : -1.0;
    });
    // The CLI writing the same dataset as files, one process on one core;
    // the shell only silences its warnings about the images' losses, then
    // becomes the CLI.
    const Measurement files =
        MeasureProgram(runs, {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null", cli, "dataset", "--seed",
                              std::to_string(Seed), "--count", std::to_string(rates.Items), "--jobs", "1", "--fonts",
                              fonts, "--palette", palette, "--out", scratch + "python-dataset", "--force"},
                       /*heldToCores=*/1);
    std::filesystem::remove_all(scratch + "python-dataset");
    const std::string output =
        Output("PYTHONPATH=" + Quoted(pythonDir) + " " + SystemPython + " " + Quoted(sourceDir + "/bench/python_dataset.py") +
               " --seed " + std::to_string(Seed) + " --count " + std::to_string(rates.Items) + " --runs " +
               std::to_string(runs) + " --fonts " + Quoted(fonts) + " --palette " + Quoted(palette) + " 2>&1");
    std::istringstream lines(output);
    for (std::string key; lines >> key;) {
        if (key == "items_per_cpu_second") lines >> rates.ItemsPerSecond;
        else if (key == "loader_items_per_second_1") lines >> rates.LoaderOneWorker;
        else if (key == "loader_items_per_second_2") lines >> rates.LoaderTwoWorkers;
        else if (key == "loader_unavailable") std::getline(lines, rates.Why);
    }
    if (!core.Ok || !files.Ok || rates.ItemsPerSecond <= 0) {
        rates.Why = !core.Ok ? "the C++ renders failed"
                    : !files.Ok ? "glyphmint-cli dataset could not be run from " + cli
                                : "bench/python_dataset.py failed: " + output.substr(0, output.find('\n'));
        return rates;
    }
    rates.CoreItemsPerSecond = rates.Items / (Median(core.CpuMs) / 1000.0);
    rates.CliImagesPerSecond = rates.Items / (Median(files.WallMs) / 1000.0);
    rates.Ok = true;
    return rates;
}

void PrintPythonRates(const PythonRates& rates) {
    std::printf("Python module (bench/python_dataset.py): glyphmint.Dataset(%u, %d), scale 1\n", Seed, rates.Items);
    if (!rates.Ok) {
        std::printf("  not measured: %s\n", rates.Why.c_str());
        return;
    }
    const double itemMs = 1000.0 / rates.ItemsPerSecond, coreMs = 1000.0 / rates.CoreItemsPerSecond;
    std::printf("  Dataset items, one core (CPU time):             %7.1f items/s (%.2f ms an item)\n",
                rates.ItemsPerSecond, itemMs);
    std::printf("  the same renders and label lines in C++:        %7.1f items/s (%.2f ms; Python adds %.1f %%)\n",
                rates.CoreItemsPerSecond, coreMs, 100.0 * (itemMs - coreMs) / coreMs);
    std::printf("  glyphmint-cli dataset --jobs 1, one core:       %7.1f images/s (files written; Dataset %.2fx)\n",
                rates.CliImagesPerSecond, rates.ItemsPerSecond / rates.CliImagesPerSecond);
    if (rates.LoaderOneWorker > 0 && rates.LoaderTwoWorkers > 0) {
        std::printf("  DataLoader, 1 / 2 workers (wall clock, started): %6.1f / %.1f items/s (%.2fx)\n",
                    rates.LoaderOneWorker, rates.LoaderTwoWorkers, rates.LoaderTwoWorkers / rates.LoaderOneWorker);
    } else {
        std::printf("  DataLoader: not measured:%s\n", rates.Why.c_str());
    }
}

} // namespace glyphmint::bench
