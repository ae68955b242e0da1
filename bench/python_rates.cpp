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
    // A worker meets most of the font sizes of scale 1 in its first two
    // thousand images; the blocks after show what the rest of a long
    // dataset costs an item.
    rates.First = 2000;
    rates.Block = 500;
    rates.Blocks = 5; // the blocks vary by a few per cent: their median is steadier
    rates.Items = rates.First + rates.Blocks * rates.Block;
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
    // sees it. Each block is timed twice over: its renders, which make each
    // image's pixels and label, and then the printing of those labels'
    // lines, the CLI's form of them (the module makes dicts instead). The
    // assets and the scratch, with the fonts it keeps, last from run to
    // run, as the Python process's do; the first run renders the first items
    // untimed.
    std::optional<Result<LogoAssets>> assets;
    std::unique_ptr<RenderScratch> kept;
    std::unique_ptr<JobPlan> plan;
    int32_t next = 1;
    std::vector<dataset::ImageLabel> labels;
    const auto make = [&](int32_t n) {
        dataset::DatasetImage made = dataset::RenderDatasetImage(plan->Job(n), 1, **assets, *kept);
        labels.push_back(std::move(made.Label));
        kept->Recycle(std::move(made.Image)); // as the module does
    };
    bool rendering = true;
    const Measurement core = MeasureInChild(2 * rates.Blocks, [&] {
        if (!assets) {
            assets.emplace(LoadLogoAssets({fonts, sourceDir + "/fallback/", palette}));
            if (!*assets) return -1.0;
            kept = std::make_unique<RenderScratch>();
            kept->KeepFonts(LongRunningThreadFontLimits(1)); // as the module's thread keeps them
            plan = std::make_unique<JobPlan>(
                dataset::DatasetPlanChoices(Seed, rates.Items, {}, false, FaceOptions{}, (*assets)->Palette));
            for (; next <= rates.First; ++next) make(next);
        }
        if (!*assets) return -1.0;
        const bool render = rendering;
        rendering = !rendering;
        if (render) {
            labels.clear();
            const int32_t end = next + rates.Block;
            return TimeCpu([&] {
                for (; next < end; ++next) make(next);
            });
        }
        size_t bytes = 0;
        const double ms = TimeCpu([&] {
            for (const dataset::ImageLabel& label : labels) bytes += FormatLabelLine(label).size();
        });
        return bytes > 0 ? ms : -1.0;
    });
    // The CLI writing the first images as files, one process on one core;
    // the shell only silences its warnings about the images' losses, then
    // becomes the CLI.
    const Measurement files =
        MeasureProgram(runs, {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null", cli, "dataset", "--seed",
                              std::to_string(Seed), "--count", std::to_string(rates.First), "--jobs", "1", "--fonts",
                              fonts, "--palette", palette, "--out", scratch + "python-dataset", "--force"},
                       /*heldToCores=*/1);
    std::filesystem::remove_all(scratch + "python-dataset");
    const std::string output =
        Output("PYTHONPATH=" + Quoted(pythonDir) + " " + SystemPython + " " + Quoted(sourceDir + "/bench/python_dataset.py") +
               " --seed " + std::to_string(Seed) + " --first " + std::to_string(rates.First) + " --block " +
               std::to_string(rates.Block) + " --blocks " + std::to_string(rates.Blocks) + " --runs " + std::to_string(runs) + " --fonts " + Quoted(fonts) +
               " --palette " + Quoted(palette) + " 2>&1");
    std::istringstream lines(output);
    for (std::string key; lines >> key;) {
        if (key == "first_items_per_cpu_second") lines >> rates.FirstItemsPerSecond;
        else if (key == "items_per_cpu_second") lines >> rates.ItemsPerSecond;
        else if (key == "process_items_per_second_1") lines >> rates.ProcessesOne;
        else if (key == "process_items_per_second_2") lines >> rates.ProcessesTwo;
        else if (key == "loader_items_per_second_1") lines >> rates.LoaderOneWorker;
        else if (key == "loader_items_per_second_2") lines >> rates.LoaderTwoWorkers;
        else if (key == "loader_unavailable") std::getline(lines, rates.Why);
    }
    if (!core.Ok || !files.Ok || rates.ItemsPerSecond <= 0 || rates.FirstItemsPerSecond <= 0) {
        rates.Why = !core.Ok ? "the C++ renders failed"
                    : !files.Ok ? "glyphmint-cli dataset could not be run from " + cli
                                : "bench/python_dataset.py failed: " + output.substr(0, output.find('\n'));
        return rates;
    }
    std::vector<double> renderMs, lineMs;
    for (size_t i = 0; i < core.CpuMs.size(); ++i) (i % 2 == 0 ? renderMs : lineMs).push_back(core.CpuMs[i]);
    rates.RenderItemsPerSecond = rates.Block / (Median(renderMs) / 1000.0);
    rates.CoreItemsPerSecond = rates.Block / ((Median(renderMs) + Median(lineMs)) / 1000.0);
    rates.CliImagesPerSecond = rates.First / (Median(files.WallMs) / 1000.0);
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
    std::printf("  first %d items of a fresh process, one core:  %7.1f items/s (CPU time)\n", rates.First,
                rates.FirstItemsPerSecond);
    std::printf("  glyphmint-cli dataset --count %d --jobs 1:   %7.1f images/s (one core, files written; Dataset %.2fx)\n",
                rates.First, rates.CliImagesPerSecond, rates.FirstItemsPerSecond / rates.CliImagesPerSecond);
    std::printf("  later items, blocks of %d, one core:           %7.1f items/s (%.3f ms an item, CPU time)\n",
                rates.Block, rates.ItemsPerSecond, itemMs);
    const double renderMs = 1000.0 / rates.RenderItemsPerSecond;
    std::printf("  the same in C++, rendered and label lines printed: %5.1f items/s (%.3f ms; Python adds %.1f %%)\n",
                rates.CoreItemsPerSecond, coreMs, 100.0 * (itemMs - coreMs) / coreMs);
    std::printf("  the same in C++, rendered (pixels and labels):     %5.1f items/s (%.3f ms; Python's RGBA bytes "
                "and dicts add %.1f %%)\n",
                rates.RenderItemsPerSecond, renderMs, 100.0 * (itemMs - renderMs) / renderMs);
    if (rates.ProcessesOne > 0 && rates.ProcessesTwo > 0) {
        std::printf("  1 / 2 forked processes, nothing passed back:    %6.1f / %.1f items/s (wall clock, fonts met; %.2fx)\n",
                    rates.ProcessesOne, rates.ProcessesTwo, rates.ProcessesTwo / rates.ProcessesOne);
    }
    if (rates.LoaderOneWorker > 0 && rates.LoaderTwoWorkers > 0) {
        std::printf("  DataLoader, shuffled, 32 a batch, 1 / 2 workers: %6.1f / %.1f items/s (wall clock, started; %.2fx)\n",
                    rates.LoaderOneWorker, rates.LoaderTwoWorkers, rates.LoaderTwoWorkers / rates.LoaderOneWorker);
    } else {
        std::printf("  DataLoader: not measured:%s\n", rates.Why.c_str());
    }
}

} // namespace glyphmint::bench
