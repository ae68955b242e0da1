// The Python module's dataset speed for the benchmark: glyphmint.Dataset
// items a second on one core (bench/python_dataset.py, run with the
// system's Python against the module beside this program), over the first
// items of a fresh process against glyphmint-cli dataset making as many,
// and over later items against the same renders and labels in C++; and
// DataLoader with one and two workers.
#pragma once

#include <cstdint>
#include <string>

namespace glyphmint::bench {

struct PythonRates {
    int32_t Items = 0;                 // the dataset's count: First, then Blocks x Block
    int32_t First = 0;                 // the items a fresh worker meets first, of --seed 2024 at scale 1
    int32_t Block = 0;                 // the items of each timed block after those
    int32_t Blocks = 0;                // timed blocks
    double FirstItemsPerSecond = 0;    // glyphmint.Dataset, CPU time, one core, the first items in turn
    double ItemsPerSecond = 0;         // glyphmint.Dataset, CPU time, one core, blocks of new items after the first
    double CoreItemsPerSecond = 0;     // the same blocks in C++: rendered, and their label lines printed
    double RenderItemsPerSecond = 0;   // the same blocks in C++: rendered only (pixels and ImageLabel)
    double CliImagesPerSecond = 0;     // glyphmint-cli dataset --count First --jobs 1 on one core, files written
    double ProcessesOne = 0;           // one forked process rendering every item, wall clock
    double ProcessesTwo = 0;           // two sharing them, nothing passed between processes
    double LoaderOneWorker = 0;        // DataLoader(num_workers=1), items a second, wall clock, workers started
    double LoaderTwoWorkers = 0;       // num_workers=2
    bool Ok = false;
    std::string Why; // when not Ok, or the DataLoader figures are missing
};

// `pythonDir` is the folder holding the package glyphmint (build/python).
PythonRates MeasurePythonRates(const std::string& sourceDir, const std::string& pythonDir, const std::string& cli,
                               const std::string& scratch, int runs);

// The figures and, per item, what Python adds to the C++ work.
void PrintPythonRates(const PythonRates& rates);

} // namespace glyphmint::bench
