// glyphmint-bench: the same scenarios on the fast render path and on the
// straightforward one, with medians of CPU time, their ratio and each
// scenario's peak memory, then the speed and memory targets, met or not.
//
//   build/glyphmint-bench            full run (several minutes: the
//                                    straightforward HD Random batch alone
//                                    takes a few)
//   build/glyphmint-bench --quick    fewer runs, no straightforward batch
#include <CLI/CLI.hpp>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/dataset_rates.h"
#include "bench/measure.h"
#include "bench/scenarios.h"
#include "platform/process_memory.h"
#include "render/assets.h"
#include "text/unicode.h"

namespace glyphmint::bench {
namespace {

// A four-word title with the full shadow at its largest size ("epic").
constexpr const char* DefaultTitle = "Return of the Dragon";
constexpr const char* DefaultSettings = "2.4.3.5.8812003.4410927.733021.111000000000000000000";

struct Options {
    int Runs = 11;
    int StraightforwardRuns = 3;
    bool Quick = false;
    std::string SourceDir = GLYPHMINT_SOURCE_DIR;
    std::string Cli;
};

struct Row {
    const char* Name;
    Measurement Fast;
    Measurement Straightforward;
    bool StraightforwardSkipped = false;
};

std::string ThisProgramsFolder() {
    char path[4096];
    const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0) return ".";
    path[size] = '\0';
    return std::filesystem::path(path).parent_path().string();
}

void PrintRow(const Row& row) {
    const double fast = Median(row.Fast.CpuMs);
    std::printf("%-34s %10.1f %5zu", row.Name, fast, row.Fast.CpuMs.size());
    if (row.StraightforwardSkipped) {
        std::printf(" %18s %5s %8s   %6.1f / %s\n", "skipped", "", "", row.Fast.PeakRssMb, "-");
        return;
    }
    const double plain = Median(row.Straightforward.CpuMs);
    std::printf(" %18.1f %5zu %7.0fx   %6.1f / %.1f\n", plain, row.Straightforward.CpuMs.size(),
                fast > 0 ? plain / fast : 0.0, row.Fast.PeakRssMb, row.Straightforward.PeakRssMb);
}

void PrintTarget(const char* name, bool met, const std::string& measured, const char* limit) {
    std::printf("  %-58s %-9s %s\n", name, met ? "met" : "NOT MET", measured.c_str());
    if (!met) std::printf("  %-58s           limited by: %s\n", "", limit);
}

std::string Format(const char* format, double a, double b = 0) {
    char text[240];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

int Run(const Options& options) {
    char scratch[] = "/tmp/glyphmint-bench-XXXXXX";
    if (!mkdtemp(scratch)) {
        std::perror("glyphmint-bench: cannot make a scratch folder");
        return 1;
    }
    BenchSetup setup;
    setup.FontsDir = options.SourceDir + "/fonts/";
    setup.PalettePath = options.SourceDir + "/colours.png";
    setup.OutputDir = std::string(scratch) + "/";
    setup.Title = Utf8ToUtf16(DefaultTitle);
    setup.SettingsCode = DefaultSettings;
    const std::string font = SelectFontFile(setup.FontsDir, (*ParseSettingsCode(DefaultSettings).Settings)[FontIndex]);
    const int fastRuns = options.Quick ? 5 : options.Runs;
    const int plainRuns = options.Quick ? 1 : options.StraightforwardRuns;

    std::printf("glyphmint-bench: title \"%s\", settings %s, font %s\n", DefaultTitle, DefaultSettings,
                font.empty() ? "(built-in: fonts/ holds no .ttf)" : font.c_str());
    std::printf("CPU time per run in ms, median of the runs; each scenario runs in a process of its own\n\n");
    std::fflush(stdout);

    // The programs first, while this process is small (see measure.h).
    const std::string cli = options.Cli.empty() ? ThisProgramsFolder() + "/glyphmint-cli" : options.Cli;
    const std::string cliOut = setup.OutputDir + "cli";
    const Measurement cliHdLogo =
        MeasureProgram(fastRuns, {cli, "render", "--title", DefaultTitle, "--settings", DefaultSettings, "--fonts",
                                  setup.FontsDir, "--palette", setup.PalettePath, "--scale", "8", "--scale", "4",
                                  "--scale", "1", "--out-dir", cliOut});
    // What a glyphmint-cli process costs before it renders anything.
    const Measurement cliStartup = MeasureProgram(fastRuns, {cli, "--version"});
    const Measurement cliHdRandom =
        MeasureProgram(1, {cli, "render", "--title", DefaultTitle, "--seed", "2024", "--count", "10", "--fonts",
                           setup.FontsDir, "--palette", setup.PalettePath, "--scale", "8", "--scale", "4", "--scale",
                           "1", "--out-dir", cliOut});

    std::printf("%-34s %10s %5s %18s %5s %8s   %s\n", "scenario", "fast", "runs", "straightforward", "runs", "ratio",
                "peak RSS MB fast / straightforward");
    const auto measure = [&setup](RenderPath path, int runs, void (*scenario)(BenchState&, RenderScratch&)) {
        return MeasureInChild(runs, [&setup, path, scenario] {
            // Everything a click costs, the program's state included.
            return TimeCpu([&] {
                BenchState state = MakeBenchState(setup, path);
                RenderScratch scratch;
                scenario(state, scratch);
            });
        });
    };
    // The straightforward runs are long and steady; fewer of them do.
    Row preview{"preview (scale 2, no save)", measure(RenderPath::Fast, fastRuns * 3, RenderPreview),
                measure(RenderPath::Straightforward, plainRuns + 2, RenderPreview)};
    PrintRow(preview);
    std::fflush(stdout);
    Row hdLogo{"HD Logo (scales 8, 4, 1, saved)", measure(RenderPath::Fast, fastRuns, RenderHdLogo),
               measure(RenderPath::Straightforward, plainRuns, RenderHdLogo)};
    PrintRow(hdLogo);
    std::fflush(stdout);
    Row hdRandom{"HD Random (10 logos, saved)", measure(RenderPath::Fast, std::max(1, fastRuns / 3), RenderHdRandom),
                 {}};
    hdRandom.StraightforwardSkipped = options.Quick;
    if (!options.Quick) hdRandom.Straightforward = measure(RenderPath::Straightforward, 1, RenderHdRandom);
    PrintRow(hdRandom);

    // The preview as a click in the running program renders it: state and
    // canvas made once, before the first (untimed) run.
    std::unique_ptr<BenchState> warmState;
    std::unique_ptr<RenderScratch> warmScratch;
    const Measurement warmPreview = MeasureInChild(fastRuns * 3, [&] {
        if (!warmState) {
            warmState = std::make_unique<BenchState>(MakeBenchState(setup, RenderPath::Fast));
            warmScratch = std::make_unique<RenderScratch>();
            RenderPreview(*warmState, *warmScratch);
        }
        return TimeCpu([&] { RenderPreview(*warmState, *warmScratch); });
    });
    // The encoding part of HD Logo, on the logos of one untimed sequence.
    std::vector<Pixmap> logos;
    const Measurement encoding = MeasureInChild(fastRuns, [&] {
        if (logos.empty()) logos = RenderHdLogoPixmaps(setup);
        return TimeCpu([&] { EncodeLogos(logos); });
    });
    // Datasets: images a second on one core with their labels.
    const DatasetRates dataset1 = MeasureDatasetRates(setup, 1, 200, fastRuns);
    const DatasetRates dataset2 = MeasureDatasetRates(setup, 2, 100, fastRuns);
    std::filesystem::remove_all(scratch);

    const double encodingMs = Median(encoding.CpuMs);
    std::printf("\npreview in a running program (state and canvas kept): %.2f ms median of %zu\n",
                Median(warmPreview.CpuMs), warmPreview.CpuMs.size());
    std::printf("HD Logo, in process: PNG encoding %.1f ms of %.1f ms, everything else %.1f ms\n", encodingMs,
                Median(hdLogo.Fast.CpuMs), Median(hdLogo.Fast.CpuMs) - encodingMs);
    if (cliHdLogo.Ok) {
        std::printf("glyphmint-cli render, HD Logo (3 files): %.1f ms CPU (user + sys) median of %zu, "
                    "peak RSS %.1f MB\n",
                    Median(cliHdLogo.CpuMs), cliHdLogo.CpuMs.size(), cliHdLogo.PeakRssMb);
    } else {
        std::printf("glyphmint-cli render could not be run from %s (use --cli)\n", cli.c_str());
    }
    if (cliStartup.Ok) {
        std::printf("glyphmint-cli --version (process start-up alone): %.1f ms CPU median of %zu\n",
                    Median(cliStartup.CpuMs), cliStartup.CpuMs.size());
    }
    if (cliHdRandom.Ok) {
        std::printf("glyphmint-cli render, HD Random (10 logos, 30 files): %.1f ms CPU, peak RSS %.1f MB\n",
                    Median(cliHdRandom.CpuMs), cliHdRandom.PeakRssMb);
    }
    for (const DatasetRates* rates : {&dataset1, &dataset2}) {
        if (!rates->Ok) {
            std::printf("dataset images could not be measured\n");
            continue;
        }
        const double perImage = (rates->ImageMs + rates->LabelMs) / rates->Images;
        std::printf("dataset, scale %d: %.0f images/s per core with labels (%.2f ms an image: render and PNG "
                    "%.2f ms, labels %.3f ms = %.1f %%)\n",
                    rates == &dataset1 ? 1 : 2, 1000.0 / perImage, perImage, rates->ImageMs / rates->Images,
                    rates->LabelMs / rates->Images, 100.0 * rates->LabelMs / rates->ImageMs);
    }

    std::printf("\ntargets\n");
    const double cliCpu = Median(cliHdLogo.CpuMs);
    const double startup = Median(cliStartup.CpuMs);
    const double inProcessRest = Median(hdLogo.Fast.CpuMs) - encodingMs;
    PrintTarget("HD Logo as a glyphmint-cli process under 150 ms CPU", cliHdLogo.Ok && cliCpu < 150,
                cliHdLogo.Ok ? Format("%.1f ms", cliCpu) : "not run",
                Format("PNG encoding (%.1f ms at zlib level 5) and process start-up (%.1f ms)", encodingMs, startup)
                    .c_str());
    PrintTarget("  everything but PNG encoding below the encoding", cliHdLogo.Ok && cliCpu - encodingMs < encodingMs,
                Format("%.1f < %.1f ms", cliCpu - encodingMs, encodingMs),
                Format("process start-up (%.1f ms) and first touches of fresh memory; inside the process "
                       "everything but encoding takes %.1f ms",
                       startup, inProcessRest)
                    .c_str());
    const double hdRatio = Median(hdLogo.Straightforward.CpuMs) / Median(hdLogo.Fast.CpuMs);
    PrintTarget("HD Logo at least 100 times faster than straightforward", hdRatio >= 100, Format("%.0fx", hdRatio),
                "PNG encoding, which both paths share apart from the row filters");
    const double warmPreviewMs = Median(warmPreview.CpuMs);
    PrintTarget("preview render under 5 ms", warmPreviewMs < 5, Format("%.2f ms", warmPreviewMs),
                "glyph loading and rasterising for the fit loop");
    const double batchPeak = std::max(hdRandom.Fast.PeakRssMb, cliHdRandom.PeakRssMb);
    PrintTarget("HD Random batch peak memory under 64 MB", batchPeak < 64, Format("%.1f MB", batchPeak),
                "the canvas and the scale-8 logo, 8 MB each");
    const double labelShare = dataset1.Ok ? 100.0 * dataset1.LabelMs / dataset1.ImageMs : 0;
    PrintTarget("dataset labels under 10 % of the image time at scale 1", dataset1.Ok && labelShare < 10,
                dataset1.Ok ? Format("%.1f %%", labelShare) : "not run", "turning the geometry into JSON lines");
    return 0;
}

} // namespace
} // namespace glyphmint::bench

int main(int argc, char** argv) {
    // As glyphmint-cli does; the measured children inherit it.
    glyphmint::ReuseFreedMemory();
    glyphmint::bench::Options options;
    CLI::App app{"Times the fast render path against the straightforward one and checks the targets.",
                 "glyphmint-bench"};
    app.add_option("--runs", options.Runs, "runs of each fast scenario (default 11)")->check(CLI::Range(1, 1000));
    app.add_option("--straightforward-runs", options.StraightforwardRuns,
                   "runs of the straightforward HD Logo (default 3; the preview gets 2 more, HD Random 1)")
        ->check(CLI::Range(1, 100));
    app.add_flag("--quick", options.Quick, "5 fast runs, 1 straightforward run, no straightforward HD Random");
    app.add_option("--source", options.SourceDir, "folder holding fonts/ and colours.png (default: this source tree)");
    app.add_option("--cli", options.Cli, "glyphmint-cli to time (default: the one beside this program)");
    CLI11_PARSE(app, argc, argv);
    return glyphmint::bench::Run(options);
}
