// glyphmint-bench: the same scenarios on the fast render path and on the
// straightforward one, with medians of CPU time, their ratio and each
// scenario's peak memory; glyphmint-cli as a whole process against the same
// job done with Pillow (bench/pillow_hd_logo.py) and its start-up; the PNG
// encoders per logo size; the desktop program's idle CPU use
// (bench/desktop_idle.sh); then the targets, met or not.
//
//   build/glyphmint-bench            full run (several minutes: the
//                                    straightforward HD Random batch alone
//                                    takes a few)
//   build/glyphmint-bench --quick    fewer runs, no straightforward batch
//   build/glyphmint-bench --encoder-levels N
//                                    only the PNG encoders' variants, on the
//                                    HD Logo's files and N random logos
//   build/glyphmint-bench --batch    only the batch rates (--jobs 1 and all cores)
//   build/glyphmint-bench --batch-memory
//                                    only the peak memory of 1,000- and
//                                    100,000-logo batches and datasets
//                                    (tens of minutes on two cores)
//   build/glyphmint-bench --python   only the Python module's dataset rates
//                                    (bench/python_dataset.py)
#include <CLI/CLI.hpp>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/comparisons.h"
#include "bench/encoders.h"
#include "bench/dataset_rates.h"
#include "bench/measure.h"
#include "bench/python_rates.h"
#include "bench/scenarios.h"
#include "platform/process_memory.h"
#include "render/assets.h"
#include "render/output.h"
#include "text/unicode.h"

namespace glyphmint::bench {
namespace {

// A four-word title with the full shadow at its largest size ("epic").
constexpr const char* DefaultTitle = "Return of the Dragon";
constexpr const char* DefaultSettings = "2.4.3.5.8812003.4410927.733021.111000000000000000000";
// A title in five scripts and an emoji: fallback faces, right-to-left order
// and shaping, with the default settings (whose font lacks most of it).
constexpr const char* ShapedTitle = "Café Ωmega 東京 😀 שלום";
// The workers of the HD Random batch whose peak memory is a target.
constexpr int HdRandomJobs = 2;

struct Options {
    int Runs = 11;
    int StraightforwardRuns = 3;
    bool Quick = false;
    bool BatchOnly = false;
    bool BatchMemory = false;
    bool PythonOnly = false;
    int32_t LargeBatch = 100000;
    std::string SourceDir = GLYPHMINT_SOURCE_DIR;
    std::string Cli;
    int EncoderLevelLogos = 0;
    std::vector<int> EncoderLevels = {4, 7};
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

// Logos a second of `glyphmint-cli render` batches saved at each scale, on
// one core, on two and on every core, as whole processes (wall-clock time,
// the median of the runs), and the scale-4 speed-up target, which was set on
// a two-core machine: two cores are --jobs 2 held to two processors, so the
// figure means the same on a larger machine. One core is --jobs 1 held to
// one processor: unheld, --jobs 1 compresses on a second thread.
int RunBatchRates(const Options& options, const std::string& cli, const std::string& scratch) {
    struct Scale {
        int32_t Value;
        int32_t Logos;
    };
    // Enough logos that start-up (word lists, palette, fonts folder) is a small
    // part of the run, or the serial start hides what the second core adds.
    static constexpr Scale Scales[] = {{1, 96}, {4, 48}, {8, 16}};
    const int runs = options.Quick ? 1 : 3;
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const std::string fonts = options.SourceDir + "/fonts/";
    const std::string palette = options.SourceDir + "/colours.png";
    std::printf("batch rate: glyphmint-cli render --random-title --seed 2024, files saved; logos per second "
                "(wall clock, median of %d), peak RSS\n",
                runs);
    std::printf("%-10s %8s %18s %18s %18s %9s %9s\n", "scale", "logos", "one core", "two cores", "--jobs all",
                "2 / 1", "all / 1");
    double scale4SpeedUp = 0;
    for (const Scale& scale : Scales) {
        double rates[3] = {0, 0, 0};
        double peaks[3] = {0, 0, 0};
        const std::string jobCounts[3] = {"1", "2", std::to_string(cores)};
        const int heldTo[3] = {1, 2, 0};
        for (int j = 0; j < 3; ++j) {
            const Measurement m = MeasureProgram(
                runs, {cli, "render", "--random-title", "--seed", "2024", "--count", std::to_string(scale.Logos),
                       "--scale", std::to_string(scale.Value), "--fonts", fonts, "--palette", palette, "--out-dir",
                       scratch + "batch", "--jobs", jobCounts[j], "--force"},
                heldTo[j]);
            if (!m.Ok) {
                std::printf("glyphmint-cli render could not be run from %s (use --cli)\n", cli.c_str());
                return 1;
            }
            rates[j] = scale.Logos / (Median(m.WallMs) / 1000.0);
            peaks[j] = m.PeakRssMb;
            std::filesystem::remove_all(scratch + "batch");
        }
        const double speedUp = rates[1] / rates[0];
        if (scale.Value == 4) scale4SpeedUp = speedUp;
        std::printf("%-10d %8d %8.2f/s %5.1f MB %8.2f/s %5.1f MB %8.2f/s %5.1f MB %8.2fx %8.2fx\n", scale.Value,
                    scale.Logos, rates[0], peaks[0], rates[1], peaks[1], rates[2], peaks[2], speedUp,
                    rates[2] / rates[0]);
        std::fflush(stdout);
    }
    std::printf("(two cores: --jobs 2 held to two processors; all cores: --jobs %ld; other load on the machine "
                "shows up in these figures)\n",
                cores);
    PrintTarget("scale-4 batch on 2 cores at least 1.8x one core", cores < 2 || scale4SpeedUp >= 1.8,
                Format("%.2fx", scale4SpeedUp),
                "other load on the machine: a busy machine has no free core for the second thread");
    return 0;
}

// Peak memory of glyphmint-cli render and dataset batches at scale 1, a
// small one and a large one: nothing of a finished logo is kept but the
// fonts each worker keeps within its share of BatchFontBytes, so the large
// batch's peak must stay within 10 MB of the small one's. Each batch
// is one process on every core; its files are removed after it.
int RunBatchMemory(const Options& options, const std::string& cli, const std::string& scratch) {
    const std::string fonts = options.SourceDir + "/fonts/";
    const std::string palette = options.SourceDir + "/colours.png";
    const std::string out = scratch + "memory";
    struct Command {
        const char* Name;
        std::vector<std::string> Argv; // without the count
        const char* CountOption;
    };
    const Command commands[] = {
        {"render", {cli, "render", "--random-title", "--seed", "7", "--scale", "1", "--fonts", fonts, "--palette",
                    palette, "--out-dir", out, "--manifest", out + ".jsonl"}, "--count"},
        {"dataset", {cli, "dataset", "--seed", "7", "--scale", "1", "--fonts", fonts, "--palette", palette, "--out", out},
         "--count"},
    };
    const int32_t sizes[2] = {1000, options.LargeBatch};
    std::printf("batch memory: peak RSS of one glyphmint-cli process at scale 1, every core\n");
    std::printf("%-10s %12s %12s %12s\n", "command", "1000 logos", (std::to_string(sizes[1]) + " logos").c_str(),
                "difference");
    bool allMet = true;
    for (const Command& command : commands) {
        double peaks[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            std::vector<std::string> argv = command.Argv;
            argv.push_back(command.CountOption);
            argv.push_back(std::to_string(sizes[i]));
            const Measurement m = MeasureProgram(1, argv);
            std::filesystem::remove_all(out);
            std::filesystem::remove(out + ".jsonl");
            if (!m.Ok) {
                std::printf("glyphmint-cli %s could not be run from %s (use --cli)\n", command.Name, cli.c_str());
                return 1;
            }
            peaks[i] = m.PeakRssMb;
        }
        const double difference = peaks[1] - peaks[0];
        allMet = allMet && difference <= 10;
        std::printf("%-10s %9.1f MB %9.1f MB %9.1f MB\n", command.Name, peaks[0], peaks[1], difference);
        std::fflush(stdout);
    }
    PrintTarget("a large batch's peak within 10 MB of a 1,000-logo one's", allMet, allMet ? "yes" : "no",
                "the workers' kept fonts, which a large batch fills (at most 32 MB together), or something kept "
                "for every finished logo");
    return 0;
}

// The Python module's targets: what Python adds to each dataset item, and
// what a second DataLoader worker adds.
void PrintPythonTargets(const PythonRates& python) {
    const double overhead = python.Ok ? 100.0 * (python.CoreItemsPerSecond / python.ItemsPerSecond - 1) : 0;
    PrintTarget("Python's per-item overhead under 10 % of the render", python.Ok && overhead < 10,
                python.Ok ? Format("%.1f %%", overhead) : "not run",
                python.Ok ? "converting the pixels to RGBA and the label into dicts and lists" : python.Why.c_str());
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const bool loaders = python.LoaderOneWorker > 0 && python.LoaderTwoWorkers > 0;
    const double speedUp = loaders ? python.LoaderTwoWorkers / python.LoaderOneWorker : 0;
    // Two forked processes rendering with nothing passed back show how far
    // the module itself scales, apart from the loader's transport.
    const std::string loaderLimit =
        python.ProcessesOne > 0 && python.ProcessesTwo > 0
            ? Format("PyTorch passing the items between processes (each batch's pixels through shared memory, its "
                     "labels pickled): two processes rendering alone made %.2fx one",
                     python.ProcessesTwo / python.ProcessesOne)
            : std::string("PyTorch passing the items between processes, or other load on the machine");
    PrintTarget("DataLoader with 2 workers at least 1.7x one worker", loaders && (cores < 2 || speedUp >= 1.7),
                loaders ? Format("%.2fx", speedUp) : "not run", loaders ? loaderLimit.c_str() : python.Why.c_str());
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
    setup.FallbackDir = options.SourceDir + "/fallback/";
    const std::string font = SelectFontFile(setup.FontsDir, ParseSettingsCode(DefaultSettings)->Settings[FontIndex]);
    const int fastRuns = options.Quick ? 5 : options.Runs;
    const int plainRuns = options.Quick ? 1 : options.StraightforwardRuns;

    std::printf("glyphmint-bench: title \"%s\", settings %s, font %s\n", DefaultTitle, DefaultSettings,
                font.empty() ? "(built-in: fonts/ holds no .ttf)" : font.c_str());
    std::printf("CPU time per run in ms, median of the runs; each scenario runs in a process of its own\n\n");
    std::fflush(stdout);

    // The programs first, while this process is small (see measure.h).
    const std::string cli = options.Cli.empty() ? ThisProgramsFolder() + "/glyphmint-cli" : options.Cli;
    if (options.BatchMemory) {
        const int status = RunBatchMemory(options, cli, setup.OutputDir);
        std::filesystem::remove_all(scratch);
        return status;
    }
    if (options.PythonOnly) {
        const PythonRates python =
            MeasurePythonRates(options.SourceDir, ThisProgramsFolder() + "/python", cli, setup.OutputDir, 3);
        PrintPythonRates(python);
        std::printf("\ntargets\n");
        PrintPythonTargets(python);
        std::filesystem::remove_all(scratch);
        return 0;
    }
    const int batchStatus = RunBatchRates(options, cli, setup.OutputDir);
    if (options.BatchOnly || batchStatus != 0) {
        std::filesystem::remove_all(scratch);
        return batchStatus;
    }
    std::printf("\n");
    // Every run writes the same names: --force lets it replace the last run's files.
    const std::string cliOut = setup.OutputDir + "cli";
    const Measurement cliHdLogo =
        MeasureProgram(fastRuns, {cli, "render", "--title", DefaultTitle, "--settings", DefaultSettings, "--fonts",
                                  setup.FontsDir, "--palette", setup.PalettePath, "--scale", "8", "--scale", "4",
                                  "--scale", "1", "--out-dir", cliOut, "--force"});
    // What a glyphmint-cli process costs before it renders anything, and
    // with the cheapest work there is, against what any process costs here.
    // Each is about a millisecond, so many rounds make the medians steady.
    const int startupRounds = options.Quick ? 200 : 500;
    const StartupFigures startupFigures = MeasureStartup(startupRounds, cli);
    // The comparable job in Pillow, with the same font file.
    std::string pillowWhy;
    const Measurement pillow =
        MeasurePillowHdLogo(std::max(3, fastRuns / 2), options.SourceDir, DefaultTitle,
                            font.empty() ? GLYPHMINT_BUILTIN_FONT_FILE : setup.FontsDir + font, cliOut, pillowWhy);
    // Every worker holds buffers of its own, so a batch's peak grows with
    // the workers; two, as on the two-core machine the target was set on,
    // make the figure the same on any machine.
    const Measurement cliHdRandom =
        MeasureProgram(1, {cli, "render", "--title", DefaultTitle, "--seed", "2024", "--count", "10", "--fonts",
                           setup.FontsDir, "--palette", setup.PalettePath, "--scale", "8", "--scale", "4", "--scale",
                           "1", "--out-dir", cliOut, "--force", "--jobs", std::to_string(HdRandomJobs)});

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
    BenchSetup shapedSetup = setup;
    shapedSetup.Title = Utf8ToUtf16(ShapedTitle);
    shapedSetup.FallbackSearch = true;
    const auto measureShaped = [&shapedSetup](RenderPath path, int runs) {
        return MeasureInChild(runs, [&shapedSetup, path] {
            return TimeCpu([&] {
                BenchState state = MakeBenchState(shapedSetup, path);
                RenderScratch scratch;
                RenderPreview(state, scratch);
            });
        });
    };
    Row shapedPreview{"shaped title preview (scale 2)", measureShaped(RenderPath::Fast, fastRuns * 3),
                      measureShaped(RenderPath::Straightforward, plainRuns + 2)};
    PrintRow(shapedPreview);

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
    // The same for the shaped title, once its faces and libraries are loaded.
    std::unique_ptr<BenchState> warmShapedState;
    std::unique_ptr<RenderScratch> warmShapedScratch;
    const Measurement warmShapedPreview = MeasureInChild(fastRuns * 3, [&] {
        if (!warmShapedState) {
            warmShapedState = std::make_unique<BenchState>(MakeBenchState(shapedSetup, RenderPath::Fast));
            warmShapedScratch = std::make_unique<RenderScratch>();
            RenderPreview(*warmShapedState, *warmShapedScratch);
        }
        return TimeCpu([&] { RenderPreview(*warmShapedState, *warmShapedScratch); });
    });
    // The encoding part of HD Logo, on the logos of one untimed sequence.
    std::vector<Pixmap> logos;
    const Measurement encoding = MeasureInChild(fastRuns, [&] {
        if (logos.empty()) logos = RenderHdLogoPixmaps(setup);
        return TimeCpu([&] { EncodeLogos(logos); });
    });
    // Datasets: images a second on one core with their labels.
    const DatasetRates dataset1 = MeasureDatasetRates(setup, 1, 2000, std::max(3, fastRuns / 2));
    const DatasetRates dataset2 = MeasureDatasetRates(setup, 2, 500, std::max(3, fastRuns / 2));
    const PythonRates python = MeasurePythonRates(options.SourceDir, ThisProgramsFolder() + "/python", cli,
                                                  setup.OutputDir, options.Quick ? 2 : 3);
    std::filesystem::remove_all(scratch);

    const double encodingMs = Median(encoding.CpuMs);
    std::printf("\npreview in a running program (state and canvas kept): %.2f ms median of %zu\n",
                Median(warmPreview.CpuMs), warmPreview.CpuMs.size());
    std::printf("shaped title \"%s\" preview in a running program: %.2f ms median of %zu\n", ShapedTitle,
                Median(warmShapedPreview.CpuMs), warmShapedPreview.CpuMs.size());
    // Two separate measurements (the encoding one into memory, in a child of
    // its own), so their difference is no figure: near-equal medians could
    // even make it negative.
    std::printf("HD Logo, in process: %.1f ms; PNG encoding of its three logos, measured on its own: %.1f ms\n",
                Median(hdLogo.Fast.CpuMs), encodingMs);
    if (cliHdLogo.Ok) {
        std::printf("glyphmint-cli render, HD Logo (3 files): %.1f ms CPU (user + sys) median of %zu, "
                    "peak RSS %.1f MB\n",
                    Median(cliHdLogo.CpuMs), cliHdLogo.CpuMs.size(), cliHdLogo.PeakRssMb);
    } else {
        std::printf("glyphmint-cli render could not be run from %s (use --cli)\n", cli.c_str());
    }
    if (cliHdRandom.Ok) {
        std::printf("glyphmint-cli render, HD Random (10 logos, 30 files, --jobs %d): %.1f ms CPU, peak RSS %.1f MB\n",
                    HdRandomJobs, Median(cliHdRandom.CpuMs), cliHdRandom.PeakRssMb);
    }
    PrintDatasetRates(dataset1, 1);
    PrintDatasetRates(dataset2, 2);
    PrintPythonRates(python);

    if (startupFigures.Ok) {
        std::printf("start-up, each in turn in %d rounds: /bin/true %.2f ms CPU, glyphmint-cli --version %.2f ms "
                    "(%.2fx), title --seed 1 %.2f ms (%.2fx); medians\n",
                    startupRounds, Median(startupFigures.EmptyProcess.CpuMs), Median(startupFigures.Version.CpuMs),
                    startupFigures.VersionRatio, Median(startupFigures.Title.CpuMs), startupFigures.TitleRatio);
    } else {
        std::printf("start-up: /bin/true, glyphmint-cli --version or title could not be run (use --cli)\n");
    }
    const double pillowMs = Median(pillow.CpuMs);
    if (pillow.Ok) {
        std::printf("Pillow's HD Logo job (bench/pillow_hd_logo.py, 3 files): %.1f ms CPU median of %zu, "
                    "%.1f times glyphmint-cli's\n",
                    pillowMs, pillow.CpuMs.size(), Median(cliHdLogo.CpuMs) > 0 ? pillowMs / Median(cliHdLogo.CpuMs) : 0);
    } else {
        std::printf("Pillow's HD Logo job could not be run: %s\n", pillowWhy.c_str());
    }
    std::string idleWhy;
    const int idleSeconds = options.Quick ? 5 : 10;
    const double idle = MeasureDesktopIdle(ThisProgramsFolder() + "/glyphmint", options.SourceDir, idleSeconds, idleWhy);
    if (idle >= 0) {
        std::printf("desktop program idle under Xvfb, nothing clicked: %.1f %% of one core over %d s\n", idle,
                    idleSeconds);
    } else {
        std::printf("desktop program idle: not measured: %s\n", idleWhy.c_str());
    }
    std::printf("\nPNG encoders on the HD Logo's logos, median of %d (time and size: saved logos' against 0.1.0's):\n",
                fastRuns);
    PrintEncoderRows(RenderHdLogoPixmaps(setup), fastRuns);

    std::printf("\ntargets\n");
    const double cliCpu = Median(cliHdLogo.CpuMs);
    const double startup = Median(startupFigures.Version.CpuMs);
    const double inProcessRest = Median(hdLogo.Fast.CpuMs) - encodingMs;
    PrintTarget("HD Logo as a glyphmint-cli process under 50 ms CPU", cliHdLogo.Ok && cliCpu < 50,
                cliHdLogo.Ok ? Format("%.1f ms", cliCpu) : "not run",
                Format("PNG encoding (%.1f ms) and process start-up (%.1f ms)", encodingMs, startup).c_str());
    const double pillowRatio = cliCpu > 0 ? pillowMs / cliCpu : 0;
    PrintTarget("HD Logo at least 15 times faster than Pillow's job", cliHdLogo.Ok && pillow.Ok && pillowRatio >= 15,
                pillow.Ok ? Format("%.1fx", pillowRatio) : "not run",
                pillow.Ok ? Format("glyphmint-cli's %.1f ms against Pillow's %.1f ms", cliCpu, pillowMs).c_str()
                          : pillowWhy.c_str());
    const double emptyMs = Median(startupFigures.EmptyProcess.CpuMs);
    PrintTarget("glyphmint-cli --version and title within 2x of /bin/true",
                startupFigures.Ok && startupFigures.VersionRatio <= 2 && startupFigures.TitleRatio <= 2,
                startupFigures.Ok
                    ? Format("%.2fx and %.2fx ", startupFigures.VersionRatio, startupFigures.TitleRatio) +
                          Format("(%.2f and %.2f ms ", startup, Median(startupFigures.Title.CpuMs)) +
                          Format("against %.2f ms)", emptyMs)
                    : "not run",
                Format("what runs before main() (the loader, static constructors) and CLI11's set-up; "
                       "/bin/true takes %.2f ms here",
                       emptyMs)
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
    PrintTarget("preview render under 2 ms", warmPreviewMs < 2, Format("%.2f ms", warmPreviewMs),
                "glyph loading and rasterising for the fit loop");
    PrintTarget("desktop program idle under 3 % of a core", idle >= 0 && idle < 3,
                idle >= 0 ? Format("%.1f %%", idle) : "not measured",
                idle >= 0 ? "redrawing and presenting an unchanged frame at the refresh rate" : idleWhy.c_str());
    const double batchPeak = std::max(hdRandom.Fast.PeakRssMb, cliHdRandom.PeakRssMb);
    PrintTarget("HD Random batch peak memory under 64 MB (--jobs 2)", batchPeak < 64, Format("%.1f MB", batchPeak),
                "each worker's scale-8 logo and the encoder's filtered rows of it, 8 MB each");
    const double datasetRatio = dataset1.PerSecond() / EarlierDatasetRate;
    PrintTarget("dataset at scale 1 at least 2x 361 images/s per core", dataset1.Ok && datasetRatio >= 2,
                dataset1.Ok ? Format("%.2fx (%.0f/s)", datasetRatio, dataset1.PerSecond()) : "not run",
                Format("PNG encoding, %.2f of the %.2f ms an image",
                       dataset1.EncodeMs / std::max(1, dataset1.Images), dataset1.PerImageMs())
                    .c_str());
    const double labelShare = dataset1.Ok ? 100.0 * dataset1.LabelMs / dataset1.ImageMs : 0;
    PrintTarget("dataset labels under 10 % of the image time at scale 1", dataset1.Ok && labelShare < 10,
                dataset1.Ok ? Format("%.1f %%", labelShare) : "not run", "turning the geometry into JSON lines");
    PrintPythonTargets(python);
    return 0;
}

int RunEncoderLevels(const Options& options) {
    BenchSetup setup;
    setup.FontsDir = options.SourceDir + "/fonts/";
    setup.PalettePath = options.SourceDir + "/colours.png";
    setup.FallbackDir = options.SourceDir + "/fallback/";
    setup.Title = Utf8ToUtf16(DefaultTitle);
    setup.SettingsCode = DefaultSettings;
    const int runs = options.Quick ? 1 : 3;
    const std::vector<EncoderVariant> variants =
        EncoderVariants(options.EncoderLevels.front(), options.EncoderLevels.back());
    std::printf("PNG encoders, %d runs each, the variants in turn; CPU ms in total, time and size as fractions\n"
                "of 0.1.0's (Up, libdeflate 6); larger: files larger than 0.1.0's, largest: the largest ratio\n",
                runs);
    std::printf("\nthe HD Logo's three files:\n");
    const std::string hdChosen = PrintVariantTable(RenderHdLogoPixmaps(setup), variants, runs);
    std::printf("\n%d logos of random settings, each at scales 1, 4 and 8:\n", options.EncoderLevelLogos);
    const std::string randomChosen =
        PrintVariantTable(RenderRandomLogos(setup, options.EncoderLevelLogos, 2024), variants, runs);
    std::printf("\nfastest with no file larger than 0.1.0's: %s on the HD Logo, %s on the random logos\n",
                hdChosen.c_str(), randomChosen.c_str());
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
    app.add_flag("--batch", options.BatchOnly, "only the batch rates of glyphmint-cli render (--jobs 1 and all cores)");
    app.add_flag("--batch-memory", options.BatchMemory,
                 "only the peak memory of render and dataset batches of 1,000 and --large-batch logos at scale 1");
    app.add_flag("--python", options.PythonOnly,
                 "only the Python module's Dataset against glyphmint-cli dataset, and DataLoader with 1 and 2 workers");
    app.add_option("--large-batch", options.LargeBatch, "the large batch of --batch-memory (default 100000)")
        ->check(CLI::Range(1000, 10000000));
    app.add_option("--source", options.SourceDir, "folder holding fonts/ and colours.png (default: this source tree)");
    app.add_option("--cli", options.Cli, "glyphmint-cli to time (default: the one beside this program)");
    app.add_option("--encoder-levels", options.EncoderLevelLogos,
                   "only compare the PNG encoders' variants on the HD Logo's files and on N random logos at scales "
                   "1, 4 and 8")
        ->check(CLI::Range(1, 1000));
    app.add_option("--levels", options.EncoderLevels, "first and last libdeflate level --encoder-levels tries with "
                                                      "transparent rows apart (default 4 7)")
        ->expected(2)
        ->check(CLI::Range(1, 12));
    CLI11_PARSE(app, argc, argv);
    if (options.EncoderLevelLogos > 0) return glyphmint::bench::RunEncoderLevels(options);
    return glyphmint::bench::Run(options);
}
