// The jobs of a batch: logo n of seed S, with its title, settings, named
// font and style, worked out from the batch's description alone.
//
// Every command that makes numbered logos (render, vary, sheet, dataset)
// takes them from here, so that logo n is the same whichever command,
// thread, shard or resumed run makes it. Job n is computed from the seed and
// n alone (state/batch_seeds.h): logo 1 draws from the clock reading S
// itself, every later logo from readings mixed from S and its number, so a
// shard, a worker taking the next job, or a reader asking for image n pays
// for that job only, and neighbouring seeds do not share their logos.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/assets.h"
#include "state/batch_seeds.h"
#include "state/logo_code.h"
#include "state/random.h"
#include "state/settings.h"
#include "state/style.h"

namespace glyphmint {

// The generator that the first random style of the run seeded with `seed`
// is drawn from: a generator of its own, seeded away from the settings'
// one, so that drawing styles changes no settings a seed gives.
RandomGenerator StyleRandomFor(uint32_t seed);

// How a titles list is spread over the jobs.
enum class TitleOrder {
    // Each title for a run of logos in a row (render, vary, sheet): job n
    // has title (n - 1) / K of the list, K logos a title.
    InRuns,
    // Title after title, round again when the list is shorter than the
    // batch (dataset): job n has title (n - 1) mod T.
    RoundRobin,
};

// How a job's characters find faces beyond its font.
struct FaceChoices {
    std::vector<std::string> FallbackFaces; // the faces a code named after its font, in order
    bool FallbackSearch = false;            // also search every face for characters those lack
    bool CoveringFonts = false;             // a drawn font that lacks characters gives way to one that has them
    bool operator==(const FaceChoices&) const = default;
};

// What a user asked of the faces: search every face even for a code's
// logo (Fallback), never search and drop a code's faces (NoFallback), let a
// font that lacks characters give way (CoveringFonts).
struct FaceOptions {
    bool Fallback = false;
    bool NoFallback = false;
    bool CoveringFonts = false;
};
// The faces of a batch's jobs. A code draws what it drew before: the faces
// it named (`named`) and no search unless asked for; drawn settings
// (`codeGiven` false) have no logo to keep and may use any face.
FaceChoices ChooseFaces(const FaceOptions& options, bool codeGiven, std::vector<std::string> named);

struct JobPlanChoices {
    uint32_t Seed = 0;
    // InRuns: logos a title (for variations, the variations after the
    // original); RoundRobin: the jobs in all.
    int32_t Count = 1;
    TitleOrder Order = TitleOrder::InRuns;
    std::vector<std::u16string> Titles; // a list; empty: generated or fixed titles
    bool GeneratedTitles = false;       // without a list: title n is generated from draw n's title reading
    std::u16string FixedTitle;          // without a list or generated titles
    std::optional<SettingsVector> FixedSettings; // none: drawn afresh for each job
    std::string NamedFont;              // the font a code named ("" picks by the settings' index)
    FaceChoices Faces;                  // the same for every job
    Style FixedStyle;
    bool RandomStyle = false; // a style drawn for each job (not with Vary: its parts say)
    // The palette the logos are drawn with: a random style is drawn to be
    // legible on the colours of its job's words (StyleColoursFor).
    PaletteTable Palette{};
    // Variations of FixedSettings: in each title's run, job 1 is the
    // original and job v + 1 its variation v of `Parts` (state/variation.h).
    bool Vary = false;
    uint32_t Parts = 0;
};

struct PlannedJob {
    int32_t Number = 0; // from 1
    std::u16string Title;
    SettingsVector Settings{};
    std::string NamedFont;
    FaceChoices Faces;
    Style Look;
};

struct LogoRequest;
class FontCatalogue;

// `request` set to draw with the font `namedFont` ("" picks by the index)
// and `faces`.
void UseFaces(LogoRequest& request, const std::string& namedFont, const FaceChoices& faces);
// The render request of a planned job at `scale` (path Fast, no owner map).
LogoRequest RequestForJob(const PlannedJob& job, int32_t scale);

// The code of a planned job before it is rendered: its settings, the font
// it names or, when it names none, the one `fonts` picks by the settings'
// index (none when the folder has no font), its named fallback faces and its
// style. It draws the job's logo from any folder holding those faces. The
// render may still add faces it found by searching, and DrawnCode names them.
std::string PlannedCode(const PlannedJob& job, const FontCatalogue& fonts);

// The plans every front end asks for, so that the CLI, the Python module
// and the explorer's server give the same logos for the same inputs.
//
// Random logos (`render --random-title`, `sheet`, the explorer's grid):
// logo n has the settings of draw n of `seed`, a title from `titles` (a run
// of `count` logos a title), else generated for draw n when
// `generatedTitles`, else `fixedTitle`; a random style of its own with
// `randomStyle`, else `look`, and the faces of drawn settings.
JobPlanChoices RandomLogoPlanChoices(uint32_t seed, int32_t count, std::vector<std::u16string> titles,
                                     bool generatedTitles, std::u16string fixedTitle, const Style& look,
                                     bool randomStyle, const FaceOptions& faces, const PaletteTable& palette);
// Variations (`vary`): for each of `titles`, job 1 is the logo of `code` and
// job v + 1 its variation v of `parts` (state/variation.h), `count`
// variations a title; the code's faces are kept, searching further only as
// `faces` asks.
JobPlanChoices VariationPlanChoices(uint32_t seed, int32_t count, std::vector<std::u16string> titles,
                                    const LogoCode& code, uint32_t parts, const FaceOptions& faces,
                                    const PaletteTable& palette);
// The one job of `title` drawn with exactly `code` (`render --settings`): the
// faces it names, searching further only as `faces` asks.
PlannedJob CodeJob(std::u16string title, const LogoCode& code, const FaceOptions& faces = {});

class JobPlan {
public:
    explicit JobPlan(JobPlanChoices choices);

    // The number of jobs; not capped here, so a caller can refuse a batch
    // that is too large before anything is made.
    int64_t Size() const;
    // Job `number`, 1 <= number <= Size().
    PlannedJob Job(int32_t number) const;

private:
    int64_t PerTitle() const;

    JobPlanChoices choices_;
};

} // namespace glyphmint
