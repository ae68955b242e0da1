// Image n of a dataset: its job, its render and its label line, worked out
// from the dataset's description and n alone.
//
// `glyphmint-cli dataset` writes these images and lines; the Python module's
// Dataset hands them out as arrays and parsed labels without touching the
// disk. Both go through here, so image n is the same logo with the same
// label whichever of them makes it, on whichever thread or worker process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataset/labels.h"
#include "render/job_plan.h"
#include "render/losses.h"
#include "render/renderer.h"

namespace glyphmint::dataset {

// The plan of a dataset of `count` images of `seed`: image n has the title
// and settings of draw n of the seed (or title (n - 1) mod T of `titles`),
// a random style of its own with `randomStyle`, drawn to be legible on
// `palette`, and the faces `faces` say.
JobPlanChoices DatasetPlanChoices(uint32_t seed, int32_t count, std::vector<std::u16string> titles, bool randomStyle,
                                  const FaceOptions& faces, const PaletteTable& palette);

struct DatasetImage {
    LogoImage Image;
    LogoLosses Losses;
    ImageLabel Label; // FormatLabelLine gives its labels.jsonl line
};

// Renders job `job` of a dataset's plan at `scale` and labels it.
DatasetImage RenderDatasetImage(const PlannedJob& job, int32_t scale, const LogoAssets& assets, RenderScratch& scratch);

} // namespace glyphmint::dataset
