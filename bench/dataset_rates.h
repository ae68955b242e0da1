// Dataset throughput for the benchmark: images a second on one core, and
// what the labels add to each image.
#pragma once

#include <cstdint>
#include <cstdio>

#include "bench/scenarios.h"

namespace glyphmint::bench {

struct DatasetRates {
    int32_t Images = 0;   // images per run
    double ImageMs = 0;   // median CPU time of a run's renders and PNG encodings
    double EncodeMs = 0;  // of that, the median run's PNG encoding
    double LabelMs = 0;   // median CPU time of a run's labels (geometry to JSON lines)
    bool Ok = false;

    // CPU time of one image with its label.
    double PerImageMs() const { return Images > 0 ? (ImageMs + LabelMs) / Images : 0; }
    double PerSecond() const { return PerImageMs() > 0 ? 1000.0 / PerImageMs() : 0; }
};

// Images a second on one core at scale 1 (2.77 ms an image) as this
// benchmark measured them on an idle machine before a worker kept its fonts
// from one image to the next; the target is twice that.
constexpr double EarlierDatasetRate = 361;

// The first `images` images of a dataset of random titles and settings at
// `scale`, each run in a child process: rendered and encoded as one worker
// of the dataset command makes them (fonts kept from image to image, files
// to memory), and separately their labels made from the renders' geometry.
// The boxes themselves come with every render. A run starts with nothing
// kept, so the first images pay for loading what later ones reuse: a run
// of a few thousand images is what a dataset's worker sees.
DatasetRates MeasureDatasetRates(const BenchSetup& setup, int32_t scale, int32_t images, int runs);

// The report's line for `rates` at `scale`; at scale 1 with the ratio to
// EarlierDatasetRate.
void PrintDatasetRates(const DatasetRates& rates, int32_t scale);

} // namespace glyphmint::bench
