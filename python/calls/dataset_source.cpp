/*
 * Checks a dataset's description once, then renders and labels single images from a plan by their
 * index. The constructor converts the titles before it calls OpenHere, which builds the plan from
 * them. Item holds mutex_ only while it picks or reopens the assets and plan, then renders from
 * its own shared_ptr, so threads draw side by side.
 */
#include "python/calls/dataset_source.h"

#include <unistd.h>

#include <stdexcept>

#include "dataset/dataset_image.h"
#include "python/calls/call_error.h"
#include "python/calls/code_calls.h"
#include "python/calls/logo_calls.h"
#include "text/title_list.h"

namespace glyphmint::python {

// The shelf is kept by reference and must outlive the source.
DatasetSource::DatasetSource(DatasetChoices choices, AssetShelf& shelf) : choices_(std::move(choices)), shelf_(shelf) {
    CheckedCount(choices_.Count, MaxDatasetImages);
    if (choices_.Scale < 1 || choices_.Scale > 8) {
        throw CallError(CallErrorKind::BadValue,
                        "scale expects a whole number from 1 to 8, got " + std::to_string(choices_.Scale));
    }
    for (size_t i = 0; i < choices_.Titles.size(); ++i) {
        Result<std::u16string> title = TitleFromUtf8(choices_.Titles[i]);
        if (!title) throw CallError(CallErrorKind::BadValue, "titles[" + std::to_string(i) + "]: " + title.Error());
        titles_.push_back(std::move(*title));
    }
    // Opened now so that a missing folder is told by the constructor, not
    // by the first image a worker asks for.
    opened_ = OpenHere();
}

// Item calls this with mutex_ held, so it must not lock that mutex itself. If opening throws,
// opened_ is unchanged and the next call tries again.
std::shared_ptr<const DatasetSource::Opened> DatasetSource::OpenHere() {
    auto opened = std::make_shared<Opened>();
    opened->Pid = getpid();
    opened->Assets = shelf_.Open(choices_.Assets);
    opened->Plan = std::make_shared<const JobPlan>(dataset::DatasetPlanChoices(
        choices_.Seed, choices_.Count, titles_, choices_.RandomStyle, FaceOptions{}, opened->Assets->Palette));
    return opened;
}

DatasetItem DatasetSource::Item(int64_t index) {
    if (index < 0 || index >= choices_.Count) {
        throw std::out_of_range("dataset index " + std::to_string(index) + " is out of range for " +
                                std::to_string(choices_.Count) + " images");
    }
    std::shared_ptr<const Opened> opened;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only a new process reopens here; within one process the source keeps its first assets
        // even if the folder changes.
        if (opened_->Pid != getpid()) opened_ = OpenHere();
        opened = opened_;
    }
    // Jobs count from 1, so index 0 is job 1; the range check above keeps the sum within 32 bits.
    const PlannedJob job = opened->Plan->Job(static_cast<int32_t>(index + 1));
    RenderScratch& scratch = ThreadScratch();
    dataset::DatasetImage made = dataset::RenderDatasetImage(job, choices_.Scale, *opened->Assets, scratch);
    // The pixels are converted before Recycle takes the frame they are read from.
    DatasetItem item{ToRgba(made.Image.Pixels), std::move(made.Label)};
    // The frame's memory makes this thread's next item.
    scratch.Recycle(std::move(made.Image));
    return item;
}

} // namespace glyphmint::python
