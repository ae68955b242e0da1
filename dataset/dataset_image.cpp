#include "dataset/dataset_image.h"

#include <utility>

#include "dataset/image_labels.h"
#include "dataset/labels.h"

namespace glyphmint::dataset {

JobPlanChoices DatasetPlanChoices(uint32_t seed, int32_t count, std::vector<std::u16string> titles, bool randomStyle,
                                  const FaceOptions& faces, const PaletteTable& palette) {
    JobPlanChoices choices;
    choices.Seed = seed;
    choices.Count = count;
    choices.Order = TitleOrder::RoundRobin;
    choices.Titles = std::move(titles);
    choices.GeneratedTitles = true;
    choices.RandomStyle = randomStyle;
    choices.Faces = ChooseFaces(faces, false, {});
    choices.Palette = palette;
    return choices;
}

DatasetImage RenderDatasetImage(const PlannedJob& job, int32_t scale, const LogoAssets& assets, RenderScratch& scratch) {
    const LogoRequest request = RequestForJob(job, scale);
    DatasetImage made;
    made.Image = RenderLogoImage(request, assets, scratch);
    made.Losses = LossesOf(made.Image, request.FallbackSearch);
    made.Label = MakeImageLabel(job.Number, job.Title, job.Settings, scale, made.Image);
    return made;
}

} // namespace glyphmint::dataset
