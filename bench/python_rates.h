// The Python module's dataset speed for the benchmark: glyphmint.Dataset
// items a second on one core (bench/python_dataset.py, run with the
// system's Python against the module beside this program), the same renders
// and labels in C++, glyphmint-cli dataset images a second on one core, and
// DataLoader with one and two workers.
#pragma once

#include <cstdint>
#include <string>

namespace glyphmint::bench {

struct PythonRates {
    int32_t Items = 0;               // images a run, of --seed 2024 at scale 1
    double ItemsPerSecond = 0;       // glyphmint.Dataset, CPU time, one core
    double CoreItemsPerSecond = 0;   // RenderDatasetImage alone, CPU time
    double CliImagesPerSecond = 0;   // glyphmint-cli dataset --jobs 1 on one core, wall clock, files written
    double LoaderOneWorker = 0;      // DataLoader(num_workers=1), items a second, wall clock, workers started
    double LoaderTwoWorkers = 0;     // num_workers=2
    bool Ok = false;
    std::string Why; // when not Ok, or the DataLoader figures are missing
};

// `pythonDir` is the folder holding the package glyphmint (build/python).
PythonRates MeasurePythonRates(const std::string& sourceDir, const std::string& pythonDir, const std::string& cli,
                               const std::string& scratch, int runs);

// The figures and, per item, what Python adds to the C++ work.
void PrintPythonRates(const PythonRates& rates);

} // namespace glyphmint::bench
