// Dataset throughput for the benchmark: images a second on one core, and
// what the labels add to each image.
#pragma once

#include <cstdint>

#include "bench/scenarios.h"

namespace glyphmint::bench {

struct DatasetRates {
    int32_t Images = 0;   // images per run
    double ImageMs = 0;   // median CPU time of a run's renders and PNG encodings
    double LabelMs = 0;   // median CPU time of a run's labels (geometry to JSON lines)
    bool Ok = false;
};

// The first `images` images of a dataset of random titles and settings at
// `scale`, each run in a child process: rendered and encoded as the dataset
// command writes them (to memory), and separately their labels made from
// the renders' geometry. The boxes themselves come with every render.
DatasetRates MeasureDatasetRates(const BenchSetup& setup, int32_t scale, int32_t images, int runs);

} // namespace glyphmint::bench
