// The images of a dataset for the Python module's Dataset: image n of a
// seed rendered and labelled in memory, exactly as `glyphmint-cli dataset`
// writes image n and its labels.jsonl line (dataset/dataset_image.h), from
// the dataset's description and n alone.
//
// A source serves any number of threads at once, each rendering with a
// scratch of its own thread. It opens its assets again in a process made by
// fork() (a DataLoader worker), on that process's first image, so that
// workers share no fonts with the parent or each other.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dataset/labels.h"
#include "python/calls/asset_shelf.h"
#include "python/calls/rgba_image.h"
#include "render/job_plan.h"

namespace glyphmint::python {

constexpr int64_t MaxDatasetImages = 9999999; // as `glyphmint-cli dataset --count` takes it

struct DatasetChoices {
    uint32_t Seed = 0;
    int32_t Count = 1;
    int32_t Scale = 1;
    std::vector<std::string> Titles; // UTF-8, each one title; empty: generated titles
    bool RandomStyle = false;
    AssetChoice Assets;
};

struct DatasetItem {
    RgbaImage Pixels;
    // What the labels.jsonl line holds (dataset::FormatLabelLine writes
    // it), for the binding to turn into a dict without text in between.
    dataset::ImageLabel Label;
};

class DatasetSource {
public:
    // Throws CallError: BadValue for a count (1 to MaxDatasetImages), scale
    // (1 to 8) or title that cannot be; the errors of AssetShelf::Open.
    DatasetSource(DatasetChoices choices, AssetShelf& shelf);

    const DatasetChoices& Choices() const { return choices_; }
    int32_t Size() const { return choices_.Count; }

    // Image index + 1; 0 <= index < Size() (std::out_of_range otherwise).
    DatasetItem Item(int64_t index);

private:
    struct Opened {
        pid_t Pid = 0;
        std::shared_ptr<const LogoAssets> Assets;
        std::shared_ptr<const JobPlan> Plan;
    };
    std::shared_ptr<const Opened> OpenHere();

    DatasetChoices choices_;
    std::vector<std::u16string> titles_;
    AssetShelf& shelf_;
    std::mutex mutex_;
    std::shared_ptr<const Opened> opened_;
};

} // namespace glyphmint::python
