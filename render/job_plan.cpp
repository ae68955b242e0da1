#include "render/job_plan.h"

#include <utility>

#include "render/renderer.h"
#include "state/variation.h"
#include "text/title.h"

namespace glyphmint {

RandomGenerator StyleRandomFor(uint32_t seed) {
    // An odd constant (2^32 / golden ratio) moves the style generator's seed
    // away from the settings': seeded alike, the two would draw the same
    // sequence of states.
    RandomGenerator styleRandom;
    styleRandom.SeedRandomFromClock(seed + 0x9E3779B9u);
    return styleRandom;
}

JobPlan::JobPlan(JobPlanChoices choices) : choices_(std::move(choices)) {
    RandomGenerator settingsRandom;
    settingsRandom.SeedRandomFromClock(choices_.Seed);
    settingsStart_ = settingsRandom.State;
    styleStart_ = StyleRandomFor(choices_.Seed).State;
}

int64_t JobPlan::PerTitle() const { return choices_.Vary ? int64_t{choices_.Count} + 1 : choices_.Count; }

int64_t JobPlan::Size() const {
    if (choices_.Order == TitleOrder::RoundRobin) return choices_.Count;
    const int64_t titles = choices_.Titles.empty() ? 1 : static_cast<int64_t>(choices_.Titles.size());
    return titles * PerTitle();
}

PlannedJob JobPlan::Job(int32_t number) const {
    const int64_t index = int64_t{number} - 1;
    // Draw d (from 0) of a generator whose draws take `steps` steps each.
    const auto generatorAt = [](int32_t start, int64_t draw, uint64_t steps) {
        RandomGenerator rng;
        rng.State = RandomGenerator::Advanced(start, static_cast<uint64_t>(draw) * steps);
        return rng;
    };

    PlannedJob job;
    job.Number = number;
    if (!choices_.Titles.empty()) {
        const int64_t t = choices_.Order == TitleOrder::InRuns ? index / PerTitle()
                                                            : index % static_cast<int64_t>(choices_.Titles.size());
        job.Title = choices_.Titles[static_cast<size_t>(t)];
    } else if (choices_.GeneratedTitles) {
        // GenerateTitle seeds the generator afresh from the clock reading,
        // so title n depends on nothing drawn before it.
        RandomGenerator titleRandom;
        job.Title = GenerateTitle(titleRandom, choices_.Seed + static_cast<uint32_t>(index));
    } else {
        job.Title = choices_.FixedTitle;
    }
    job.NamedFont = choices_.NamedFont;
    job.Look = choices_.FixedStyle;

    if (choices_.Vary) {
        // Every title's run holds the same original and variations: their
        // draws count from the start of the run.
        const int64_t v = index % PerTitle();
        job.Settings = choices_.FixedSettings.value_or(SettingsVector{});
        if (v == 0) return job;
        RandomGenerator settingsRandom = generatorAt(settingsStart_, v - 1, SettingsDrawSteps);
        job.Settings = MakeVariation(job.Settings, choices_.Parts, settingsRandom);
        if ((choices_.Parts & VaryStyle) != 0) {
            RandomGenerator styleRandom = generatorAt(styleStart_, v - 1, StyleDrawSteps);
            job.Look = RandomStyle(styleRandom, StyleColoursFor(job.Title, job.Settings, choices_.Palette));
            // The canvas, being what the logo is for, stays the original's.
            job.Look.Canvas = choices_.FixedStyle.Canvas;
        }
        // A font the code named stays unless the font is varied: then the
        // variations pick theirs by the index drawn.
        if ((choices_.Parts & VaryFont) != 0) job.NamedFont.clear();
        return job;
    }

    if (choices_.FixedSettings) {
        job.Settings = *choices_.FixedSettings;
    } else {
        RandomGenerator settingsRandom = generatorAt(settingsStart_, index, SettingsDrawSteps);
        RandomiseSettings(job.Settings, settingsRandom);
    }
    if (choices_.RandomStyle) {
        RandomGenerator styleRandom = generatorAt(styleStart_, index, StyleDrawSteps);
        job.Look = RandomStyle(styleRandom, StyleColoursFor(job.Title, job.Settings, choices_.Palette));
    }
    return job;
}

} // namespace glyphmint
