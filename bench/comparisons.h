// What the benchmark sets Glyphmint against: the HD Logo job done by a
// Pillow script of ours (bench/pillow_hd_logo.py), glyphmint-cli's start-up
// against the cheapest process there is, and the encoders per logo size.
#pragma once

#include <string>
#include <vector>

#include "bench/measure.h"
#include "platform/pixmap.h"

namespace glyphmint::bench {

// Debian's Pillow is a module of the system's Python, whatever other
// Python comes first on PATH.
constexpr const char* SystemPython = "/usr/bin/python3";

// The Pillow job as a whole process, `runs` times: the four words of
// `title` in `fontFile` (a TrueType file), saved into `outDir`. Not Ok when
// Python or Pillow is missing or the script fails; `why` says which.
Measurement MeasurePillowHdLogo(int runs, const std::string& sourceDir, const std::string& title,
                                const std::string& fontFile, const std::string& outDir, std::string& why);

// `glyphmint-cli --version` and `title --seed 1` against /bin/true, the
// floor under any process, measured in turn in the same rounds.
struct StartupFigures {
    Measurement EmptyProcess; // /bin/true
    Measurement Version;
    Measurement Title;
    double VersionRatio = 0; // median against /bin/true's median
    double TitleRatio = 0;
    bool Ok = false; // all three ran
};
StartupFigures MeasureStartup(int rounds, const std::string& cli);

// The desktop program's idle CPU use in percent of one core over `seconds`
// (bench/desktop_idle.sh: a virtual display, nothing clicked), or a
// negative number with `why` set when it could not be measured.
double MeasureDesktopIdle(const std::string& program, const std::string& sourceDir, int seconds, std::string& why);

// One row a logo: its size; the median time and bytes of zlib 5 (Up), of
// 0.1.0's encoder (Up, libdeflate 6) and of saved logos' encoder; saved
// logos' time and size as a fraction of 0.1.0's.
void PrintEncoderRows(const std::vector<Pixmap>& logos, int runs);

} // namespace glyphmint::bench
