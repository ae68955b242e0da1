#include "bench/comparisons.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <utility>

#include "bench/encoders.h"

namespace glyphmint::bench {

Measurement MeasurePillowHdLogo(int runs, const std::string& sourceDir, const std::string& title,
                                const std::string& fontFile, const std::string& outDir, std::string& why) {
    if (access(SystemPython, X_OK) != 0) {
        why = std::string(SystemPython) + " is missing; run scripts/setup.sh";
        return {};
    }
    std::vector<std::string> argv = {SystemPython, sourceDir + "/bench/pillow_hd_logo.py", outDir, fontFile};
    std::istringstream words(title);
    for (std::string word; words >> word;) argv.push_back(word);
    // One untimed run first: it tells a missing Pillow from a slow one.
    if (!MeasureProgram(1, argv).Ok) {
        why = "the Pillow script failed (is python3-pil installed? run scripts/setup.sh)";
        return {};
    }
    return MeasureProgram(runs, argv);
}

StartupFigures MeasureStartup(int rounds, const std::string& cli) {
    std::vector<Measurement> runs =
        MeasureProgramsInTurn(rounds, {{"/bin/true"}, {cli, "--version"}, {cli, "title", "--seed", "1"}});
    StartupFigures figures;
    if (runs.size() != 3) return figures;
    figures.EmptyProcess = std::move(runs[0]);
    figures.Version = std::move(runs[1]);
    figures.Title = std::move(runs[2]);
    figures.Ok = figures.EmptyProcess.Ok && figures.Version.Ok && figures.Title.Ok;
    const double floor = Median(figures.EmptyProcess.CpuMs);
    if (figures.Ok && floor > 0) {
        figures.VersionRatio = Median(figures.Version.CpuMs) / floor;
        figures.TitleRatio = Median(figures.Title.CpuMs) / floor;
    }
    return figures;
}

double MeasureDesktopIdle(const std::string& program, const std::string& sourceDir, int seconds, std::string& why) {
    if (access(program.c_str(), X_OK) != 0) {
        why = program + " is not built";
        return -1;
    }
    const std::string command = "bash '" + sourceDir + "/bench/desktop_idle.sh' '" + program + "' '" + sourceDir +
                                "' " + std::to_string(seconds) + " 2>&1";
    std::fflush(nullptr);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        why = "cannot run bench/desktop_idle.sh";
        return -1;
    }
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    double percent = -1;
    if (status != 0 || std::sscanf(output.c_str(), "idle-cpu-percent %lf", &percent) != 1) {
        why = output.empty() ? "bench/desktop_idle.sh failed" : output.substr(0, output.find('\n'));
        return -1;
    }
    return percent;
}

void PrintEncoderRows(const std::vector<Pixmap>& logos, int runs) {
    std::printf("%-12s %10s %10s %12s %10s %10s %10s %8s %8s\n", "logo", "zlib 5 ms", "bytes", "0.1.0 ms", "bytes",
                "saved ms", "bytes", "time", "size");
    for (const Pixmap& logo : logos) {
        const EncoderFigures figures = CompareEncoders(logo, runs);
        char size[32];
        std::snprintf(size, sizeof size, "%d x %d", logo.Width, logo.Height);
        std::printf("%-12s %10.2f %10zu %12.2f %10zu %10.2f %10zu %7.2fx %7.3fx\n", size, figures.ZlibMs,
                    figures.ZlibBytes, figures.BeforeMs, figures.BeforeBytes, figures.SavedMs, figures.SavedBytes,
                    figures.BeforeMs > 0 ? figures.SavedMs / figures.BeforeMs : 0.0,
                    static_cast<double>(figures.SavedBytes) / static_cast<double>(figures.BeforeBytes));
    }
}

} // namespace glyphmint::bench
