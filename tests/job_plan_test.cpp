#include <gtest/gtest.h>

#include <vector>

#include "render/job_plan.h"
#include "render/renderer.h"
#include "state/variation.h"
#include "text/title.h"
#include "text/unicode.h"

namespace glyphmint {
namespace {

// The shipped palette sheet: random styles are drawn to be legible on it.
const PaletteTable& ShippedPalette() {
    static const PaletteTable palette = [] {
        const Result<PaletteTable> loaded = LoadPaletteTable(std::string(GLYPHMINT_SOURCE_DIR) + "/colours.png");
        EXPECT_TRUE(loaded) << loaded.Error();
        return loaded ? *loaded : PaletteTable{};
    }();
    return palette;
}

Style DrawnStyle(RandomGenerator& styleRandom, const std::u16string& title, const SettingsVector& settings) {
    return RandomStyle(styleRandom, StyleColoursFor(title, settings, ShippedPalette()));
}

// The jobs as the commands drew them before there was a plan: one settings
// generator and one style generator drawn on in job order, a title
// generator reseeded for every title. A plan must give exactly these.
struct Drawn {
    std::u16string Title;
    SettingsVector Settings{};
    Style Look;
};

// render --count K [--titles] [--random-title] [--random-style], and sheet.
std::vector<Drawn> RenderBatchDrawnInOrder(uint32_t seed, int32_t perTitle, const std::vector<std::u16string>& titles,
                                           bool randomTitle, bool randomStyle) {
    RandomGenerator settingsRandom;
    settingsRandom.SeedRandomFromClock(seed);
    RandomGenerator titleRandom;
    RandomGenerator styleRandom = StyleRandomFor(seed);
    const int32_t total = (titles.empty() ? 1 : static_cast<int32_t>(titles.size())) * perTitle;
    std::vector<Drawn> jobs(static_cast<size_t>(total));
    for (int32_t i = 0; i < total; ++i) {
        Drawn& job = jobs[static_cast<size_t>(i)];
        RandomiseSettings(job.Settings, settingsRandom);
        job.Title = !titles.empty() ? titles[static_cast<size_t>(i / perTitle)]
                    : randomTitle   ? GenerateTitle(titleRandom, seed + static_cast<uint32_t>(i))
                                    : u"Fixed";
        if (randomStyle) job.Look = DrawnStyle(styleRandom, job.Title, job.Settings);
    }
    return jobs;
}

// dataset --count N [--titles] [--random-style]: titles round again.
std::vector<Drawn> DatasetDrawnInOrder(uint32_t seed, int32_t count, const std::vector<std::u16string>& titles,
                                       bool randomStyle) {
    RandomGenerator settingsRandom;
    settingsRandom.SeedRandomFromClock(seed);
    RandomGenerator titleRandom;
    RandomGenerator styleRandom = StyleRandomFor(seed);
    std::vector<Drawn> jobs;
    for (int32_t number = 1; number <= count; ++number) {
        Drawn job;
        RandomiseSettings(job.Settings, settingsRandom);
        job.Title = titles.empty() ? GenerateTitle(titleRandom, seed + static_cast<uint32_t>(number - 1))
                                   : titles[static_cast<size_t>(number - 1) % titles.size()];
        if (randomStyle) job.Look = DrawnStyle(styleRandom, job.Title, job.Settings);
        jobs.push_back(job);
    }
    return jobs;
}

void ExpectPlanGives(const JobPlan& plan, const std::vector<Drawn>& expected) {
    ASSERT_EQ(plan.Size(), static_cast<int64_t>(expected.size()));
    // Backwards, so that no job can lean on the one made before it.
    for (int32_t number = static_cast<int32_t>(expected.size()); number >= 1; --number) {
        const PlannedJob job = plan.Job(number);
        const Drawn& want = expected[static_cast<size_t>(number - 1)];
        ASSERT_EQ(job.Number, number);
        ASSERT_EQ(Utf16ToUtf8(job.Title), Utf16ToUtf8(want.Title)) << "job " << number;
        ASSERT_TRUE(job.Settings == want.Settings) << "job " << number;
        ASSERT_TRUE(job.Look == want.Look) << "job " << number;
    }
}

TEST(JobPlan, RenderAndSheetJobsAreThoseDrawnInOrder) {
    const std::vector<std::u16string> list = {u"Alpha", u"Beta Gamma", u"Delta"};
    struct Case {
        const char* Name;
        int32_t PerTitle;
        bool List, RandomTitle, RandomStyle;
    };
    const Case cases[] = {
        {"fixed title", 40, false, false, false},
        {"random titles and styles", 40, false, true, true},
        {"list, several a title", 7, true, false, true},
        {"list, one a title", 1, true, false, false},
    };
    for (uint32_t seed : {0u, 7u, 4294967295u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + ", seed " + std::to_string(seed));
            JobPlanChoices choices;
            choices.Seed = seed;
            choices.Count = c.PerTitle;
            if (c.List) choices.Titles = list;
            choices.GeneratedTitles = c.RandomTitle;
            choices.FixedTitle = u"Fixed";
            choices.RandomStyle = c.RandomStyle;
            choices.Palette = ShippedPalette();
            ExpectPlanGives(JobPlan(choices), RenderBatchDrawnInOrder(seed, c.PerTitle, c.List ? list : std::vector<std::u16string>{},
                                                                   c.RandomTitle, c.RandomStyle));
        }
    }
}

TEST(JobPlan, DatasetJobsAreThoseDrawnInOrder) {
    const std::vector<std::u16string> list = {u"One", u"Two", u"Three", u"Four"};
    for (bool withList : {false, true}) {
        for (bool randomStyle : {false, true}) {
            SCOPED_TRACE(std::string(withList ? "list" : "generated") + (randomStyle ? ", random style" : ""));
            JobPlanChoices choices;
            choices.Seed = 4242;
            choices.Count = 75;
            choices.Order = TitleOrder::RoundRobin;
            if (withList) choices.Titles = list;
            choices.GeneratedTitles = true; // only without a list
            choices.RandomStyle = randomStyle;
            choices.Palette = ShippedPalette();
            ExpectPlanGives(JobPlan(choices),
                            DatasetDrawnInOrder(4242, 75, withList ? list : std::vector<std::u16string>{}, randomStyle));
        }
    }
}

TEST(JobPlan, VaryJobsAreTheOriginalThenItsVariationsForEveryTitle) {
    SettingsVector original;
    original.Slots.fill(-7);
    Style originalLook;
    originalLook.Canvas = CanvasLook{300, 100};
    const std::vector<std::u16string> titles = {u"First", u"Second"};
    for (uint32_t parts : {uint32_t{VaryFont}, VaryAllParts | VaryStyle, uint32_t{VaryColours | VaryStyle}}) {
        SCOPED_TRACE(parts);
        constexpr int32_t Count = 9;
        // As vary made them: the variations of one generator, styles of
        // another, the same for every title.
        const std::vector<SettingsVector> variations = MakeVariations(original, parts, Count, 99);
        std::vector<Drawn> expected;
        for (const std::u16string& title : titles) {
            RandomGenerator styleRandom = StyleRandomFor(99);
            for (int32_t v = 0; v <= Count; ++v) {
                Drawn job{title, v == 0 ? original : variations[static_cast<size_t>(v - 1)], originalLook};
                if (v > 0 && (parts & VaryStyle) != 0) {
                    job.Look = DrawnStyle(styleRandom, title, job.Settings);
                    job.Look.Canvas = originalLook.Canvas;
                }
                expected.push_back(job);
            }
        }
        JobPlanChoices choices;
        choices.Seed = 99;
        choices.Count = Count;
        choices.Titles = titles;
        choices.FixedSettings = original;
        choices.NamedFont = "Named.ttf";
        choices.FixedStyle = originalLook;
        choices.Vary = true;
        choices.Parts = parts;
        choices.Palette = ShippedPalette();
        const JobPlan plan(choices);
        ExpectPlanGives(plan, expected);
        // The named font stays, but for variations whose font is drawn.
        for (int32_t number : {1, 2, Count + 1, Count + 2, Count + 3}) {
            const bool variation = (number - 1) % (Count + 1) != 0;
            EXPECT_EQ(plan.Job(number).NamedFont, variation && (parts & VaryFont) != 0 ? "" : "Named.ttf")
                << "job " << number;
        }
    }
}

TEST(JobPlan, AJobFarIntoALargeBatchIsMadeOnItsOwn) {
    // Job 300,000 of a render batch: the settings a generator stepped
    // through all the draws before it gives.
    JobPlanChoices choices;
    choices.Seed = 12345;
    choices.Count = 300000;
    choices.RandomStyle = true;
    choices.Palette = ShippedPalette();
    const PlannedJob job = JobPlan(choices).Job(300000);
    RandomGenerator settingsRandom;
    settingsRandom.SeedRandomFromClock(12345);
    RandomGenerator styleRandom = StyleRandomFor(12345);
    SettingsVector settings;
    Style look;
    for (int32_t i = 0; i < 300000; ++i) {
        RandomiseSettings(settings, settingsRandom);
        // The colours change what is kept, never how many draws are made.
        look = i + 1 < 300000 ? RandomStyle(styleRandom, StyleColours{}) : DrawnStyle(styleRandom, u"", settings);
    }
    EXPECT_TRUE(job.Settings == settings);
    EXPECT_TRUE(job.Look == look);
}

} // namespace
} // namespace glyphmint
