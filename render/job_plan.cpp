/*
 * Turns a batch's description into numbered logos, each computed without making the ones before
 * it. The plan builders fill a JobPlanChoices, and Job reads it to settle first the title, then
 * the settings, then the style, since a random style depends on the other two. Job keeps no state
 * between calls: its generators are local and seeded from the batch seed and a draw number. A
 * finished job then becomes either a render request or a settings code.
 */
#include "render/job_plan.h"

#include <utility>

#include "render/font_catalogue.h"
#include "render/renderer.h"
#include "state/logo_code.h"
#include "state/variation.h"
#include "text/title.h"

namespace glyphmint {

// The same generator Job uses for the style of job 1, or of variation 1 when varying.
RandomGenerator StyleRandomFor(uint32_t seed) { return DrawGenerator(seed, 1, DrawStream::Style); }

// NoFallback wins over Fallback: with both set, the named faces are dropped and nothing is
// searched. CoveringFonts is passed on regardless of either.
FaceChoices ChooseFaces(const FaceOptions& options, bool codeGiven, std::vector<std::string> named) {
    FaceChoices faces;
    if (!options.NoFallback) faces.FallbackFaces = std::move(named);
    faces.FallbackSearch = !options.NoFallback && (options.Fallback || !codeGiven);
    faces.CoveringFonts = options.CoveringFonts;
    return faces;
}

void UseFaces(LogoRequest& request, const std::string& namedFont, const FaceChoices& faces) {
    request.FontFile = namedFont;
    request.FallbackFaces = faces.FallbackFaces;
    request.FallbackSearch = faces.FallbackSearch;
    request.CoveringFonts = faces.CoveringFonts;
}

// Fields not set here keep LogoRequest's defaults.
LogoRequest RequestForJob(const PlannedJob& job, int32_t scale) {
    LogoRequest request;
    request.Title = job.Title;
    request.Settings = job.Settings;
    request.Scale = scale;
    request.Look = job.Look;
    UseFaces(request, job.NamedFont, job.Faces);
    return request;
}

// FixedSettings and NamedFont stay unset, which is what makes Job draw settings for each number
// and leave the font to their index.
JobPlanChoices RandomLogoPlanChoices(uint32_t seed, int32_t count, std::vector<std::u16string> titles,
                                     bool generatedTitles, std::u16string fixedTitle, const Style& look,
                                     bool randomStyle, const FaceOptions& faces, const PaletteTable& palette) {
    JobPlanChoices choices;
    choices.Seed = seed;
    choices.Count = count;
    choices.Titles = std::move(titles);
    choices.GeneratedTitles = generatedTitles;
    choices.FixedTitle = std::move(fixedTitle);
    choices.Faces = ChooseFaces(faces, false, {});
    choices.FixedStyle = look;
    choices.RandomStyle = randomStyle;
    choices.Palette = palette;
    return choices;
}

// RandomStyle stays false because Job's varying branch returns before reading it; VaryStyle in
// `parts` decides instead.
JobPlanChoices VariationPlanChoices(uint32_t seed, int32_t count, std::vector<std::u16string> titles,
                                    const LogoCode& code, uint32_t parts, const FaceOptions& faces,
                                    const PaletteTable& palette) {
    JobPlanChoices choices;
    choices.Seed = seed;
    choices.Count = count;
    choices.Titles = std::move(titles);
    choices.FixedSettings = code.Settings;
    choices.NamedFont = code.FontFile;
    choices.Faces = ChooseFaces(faces, true, code.FallbackFaces);
    choices.FixedStyle = code.Look;
    choices.Vary = true;
    choices.Parts = parts;
    choices.Palette = palette;
    return choices;
}

// With fixed settings, a fixed look and no varying, Job draws nothing, so the default seed and
// palette have no effect.
PlannedJob CodeJob(std::u16string title, const LogoCode& code, const FaceOptions& faces) {
    JobPlanChoices choices;
    choices.FixedTitle = std::move(title);
    choices.FixedSettings = code.Settings;
    choices.NamedFont = code.FontFile;
    choices.Faces = ChooseFaces(faces, true, code.FallbackFaces);
    choices.FixedStyle = code.Look;
    return JobPlan(std::move(choices)).Job(1);
}

std::string PlannedCode(const PlannedJob& job, const FontCatalogue& fonts) {
    LogoCode code;
    code.Settings = job.Settings;
    code.FontFile = fonts.Choose(job.Settings[FontIndex], job.NamedFont);
    code.FallbackFaces = job.Faces.FallbackFaces;
    code.Look = job.Look;
    return FormatLogoCode(code);
}

JobPlan::JobPlan(JobPlanChoices choices) : choices_(std::move(choices)) {}

// Widened before adding 1, so the largest int32_t Count does not overflow.
int64_t JobPlan::PerTitle() const { return choices_.Vary ? int64_t{choices_.Count} + 1 : choices_.Count; }

// Three titles with Count 4 give 3 * 5 = 15 jobs when varying and 12 when not; in RoundRobin order
// the list's length does not matter and the size is 4.
int64_t JobPlan::Size() const {
    if (choices_.Order == TitleOrder::RoundRobin) return choices_.Count;
    const int64_t titles = choices_.Titles.empty() ? 1 : static_cast<int64_t>(choices_.Titles.size());
    return titles * PerTitle();
}

// A number past Size() would, in InRuns order, index beyond the end of Titles.
PlannedJob JobPlan::Job(int32_t number) const {
    const int64_t index = int64_t{number} - 1;
    const uint32_t seed = choices_.Seed;

    PlannedJob job;
    job.Number = number;
    if (!choices_.Titles.empty()) {
        // With three titles and runs of 3, job 7 has index 6: InRuns takes title 6 / 3 = 2, the
        // third, while RoundRobin takes 6 mod 3 = 0, the first.
        const int64_t t = choices_.Order == TitleOrder::InRuns ? index / PerTitle()
                                                            : index % static_cast<int64_t>(choices_.Titles.size());
        job.Title = choices_.Titles[static_cast<size_t>(t)];
    } else if (choices_.GeneratedTitles) {
        RandomGenerator titleRandom;
        job.Title = GenerateTitle(titleRandom, DrawReading(seed, static_cast<uint32_t>(number), DrawStream::Title));
    } else {
        job.Title = choices_.FixedTitle;
    }
    job.NamedFont = choices_.NamedFont;
    job.Faces = choices_.Faces;
    job.Look = choices_.FixedStyle;

    if (choices_.Vary) {
        // Every title's run holds the same original and variations: their
        // draws count from the start of the run, variation v being draw v.
        const int64_t v = index % PerTitle();
        job.Settings = choices_.FixedSettings.value_or(SettingsVector{});
        // With Count 4, jobs 1, 6 and 11 have v = 0 and return the original untouched.
        if (v == 0) return job;
        const auto draw = static_cast<uint32_t>(v);
        RandomGenerator settingsRandom = DrawGenerator(seed, draw, DrawStream::Settings);
        job.Settings = MakeVariation(job.Settings, choices_.Parts, settingsRandom);
        if ((choices_.Parts & VaryStyle) != 0) {
            RandomGenerator styleRandom = DrawGenerator(seed, draw, DrawStream::Style);
            // Must follow MakeVariation, as the colours come from the varied settings. They also
            // depend on the title, so one variation's style can differ between titles although its
            // generator starts the same.
            job.Look = RandomStyle(styleRandom, StyleColoursFor(job.Title, job.Settings, choices_.Palette));
            // The canvas, being what the logo is for, stays the original's.
            job.Look.Canvas = choices_.FixedStyle.Canvas;
        }
        // A font the code named stays unless the font is varied: then the
        // variations pick theirs by the index drawn. Its fallback faces stay
        // either way: they only stand in for characters a font lacks.
        if ((choices_.Parts & VaryFont) != 0) job.NamedFont.clear();
        return job;
    }

    if (choices_.FixedSettings) {
        job.Settings = *choices_.FixedSettings;
    } else {
        // Keyed by the job's number, not its place in a title's run, so logos sharing a title
        // still get draws of their own.
        RandomGenerator settingsRandom = DrawGenerator(seed, static_cast<uint32_t>(number), DrawStream::Settings);
        RandomiseSettings(job.Settings, settingsRandom);
    }
    if (choices_.RandomStyle) {
        RandomGenerator styleRandom = DrawGenerator(seed, static_cast<uint32_t>(number), DrawStream::Style);
        job.Look = RandomStyle(styleRandom, StyleColoursFor(job.Title, job.Settings, choices_.Palette));
    }
    return job;
}

} // namespace glyphmint
