#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <vector>

#include "render/font_catalogue.h"
#include "render/job_plan.h"
#include "render_test_support.h"
#include "state/logo_code.h"
#include "render/renderer.h"
#include "state/batch_seeds.h"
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

// The jobs as a single logo of each seed draws them: the title the
// generator gives for the clock reading, the settings of one draw from it,
// the style of one draw from the style generator. Logo 1 of every batch of
// a seed is exactly this, and logo n of a batch is this for the readings of
// draw n, whatever came before it.
struct Drawn {
    std::u16string Title;
    SettingsVector Settings{};
    Style Look;
};

// A title not generated (from a list, or fixed) replaces the generated one
// before the style is drawn for it.
Drawn DrawnFromReadings(uint32_t titleReading, uint32_t settingsReading, RandomGenerator styleRandom,
                        bool randomStyle, const std::u16string* title = nullptr) {
    Drawn drawn;
    RandomGenerator titleRandom;
    drawn.Title = title ? *title : GenerateTitle(titleRandom, titleReading);
    RandomGenerator settingsRandom;
    settingsRandom.SeedRandomFromClock(settingsReading);
    RandomiseSettings(drawn.Settings, settingsRandom);
    if (randomStyle) drawn.Look = DrawnStyle(styleRandom, drawn.Title, drawn.Settings);
    return drawn;
}

// Draw n of a seed; n = 1 is the single logo of that clock reading.
Drawn DrawnJob(uint32_t seed, uint32_t n, bool randomStyle, const std::u16string* title = nullptr) {
    return DrawnFromReadings(DrawReading(seed, n, DrawStream::Title), DrawReading(seed, n, DrawStream::Settings),
                             DrawGenerator(seed, n, DrawStream::Style), randomStyle, title);
}

// render --count K [--titles] [--random-title] [--random-style], and sheet.
std::vector<Drawn> RenderBatchDrawn(uint32_t seed, int32_t perTitle, const std::vector<std::u16string>& titles,
                                    bool randomTitle, bool randomStyle) {
    const int32_t total = (titles.empty() ? 1 : static_cast<int32_t>(titles.size())) * perTitle;
    std::vector<Drawn> jobs;
    for (int32_t i = 0; i < total; ++i) {
        const std::u16string fixed = u"Fixed";
        const std::u16string* title = !titles.empty() ? &titles[static_cast<size_t>(i / perTitle)]
                                      : randomTitle   ? nullptr
                                                      : &fixed;
        jobs.push_back(DrawnJob(seed, static_cast<uint32_t>(i + 1), randomStyle, title));
    }
    return jobs;
}

// dataset --count N [--titles] [--random-style]: titles round again.
std::vector<Drawn> DatasetDrawn(uint32_t seed, int32_t count, const std::vector<std::u16string>& titles,
                                bool randomStyle) {
    std::vector<Drawn> jobs;
    for (int32_t number = 1; number <= count; ++number) {
        const std::u16string* title =
            titles.empty() ? nullptr : &titles[static_cast<size_t>(number - 1) % titles.size()];
        jobs.push_back(DrawnJob(seed, static_cast<uint32_t>(number), randomStyle, title));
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

TEST(JobPlan, RenderAndSheetJobsTakeTheirTitlesInRuns) {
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
            ExpectPlanGives(JobPlan(choices), RenderBatchDrawn(seed, c.PerTitle, c.List ? list : std::vector<std::u16string>{},
                                                                   c.RandomTitle, c.RandomStyle));
        }
    }
}

TEST(JobPlan, DatasetJobsTakeTheirTitlesRoundRobin) {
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
                            DatasetDrawn(4242, 75, withList ? list : std::vector<std::u16string>{}, randomStyle));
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
        // Variation v is draw v of the seed, the same settings for every
        // title; a drawn style is drawn for the title it goes with.
        const std::vector<SettingsVector> variations = MakeVariations(original, parts, Count, 99);
        std::vector<Drawn> expected;
        for (const std::u16string& title : titles) {
            for (int32_t v = 0; v <= Count; ++v) {
                Drawn job{title, v == 0 ? original : variations[static_cast<size_t>(v - 1)], originalLook};
                if (v > 0 && (parts & VaryStyle) != 0) {
                    RandomGenerator styleRandom = DrawGenerator(99, static_cast<uint32_t>(v), DrawStream::Style);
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

TEST(JobPlan, TheFirstLogoOfEveryBatchIsTheSingleLogoOfItsClockReading) {
    for (uint32_t seed : {0u, 26u, 2147483648u, 4294967295u}) {
        SCOPED_TRACE(seed);
        RandomGenerator titleRandom;
        RandomGenerator settingsRandom;
        settingsRandom.SeedRandomFromClock(seed);
        RandomGenerator styleRandom;
        styleRandom.SeedRandomFromClock(seed + 0x9E3779B9u);
        const Drawn single = DrawnFromReadings(seed, seed, styleRandom, true);
        EXPECT_EQ(Utf16ToUtf8(single.Title), Utf16ToUtf8(GenerateTitle(titleRandom, seed)));
        JobPlanChoices choices;
        choices.Seed = seed;
        choices.Count = 5;
        choices.Order = TitleOrder::RoundRobin;
        choices.GeneratedTitles = true;
        choices.RandomStyle = true;
        choices.Palette = ShippedPalette();
        const PlannedJob first = JobPlan(choices).Job(1);
        EXPECT_EQ(Utf16ToUtf8(first.Title), Utf16ToUtf8(single.Title));
        EXPECT_TRUE(first.Settings == single.Settings);
        EXPECT_TRUE(first.Look == single.Look);
    }
}

TEST(BatchSeeds, TheMixerIsSplitMix64) {
    // SplitMix64's first outputs from states 0 and 1 (published test values).
    EXPECT_EQ(MixBits(0), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(MixBits(0x9E3779B97F4A7C15ull), 0x6E789E6AA1B965F4ull);
}

// How many titles of `other`'s dataset are also titles of `seed`'s.
int32_t SharedTitles(uint32_t seed, uint32_t other, int32_t count) {
    JobPlanChoices choices;
    choices.Count = count;
    choices.Order = TitleOrder::RoundRobin;
    choices.GeneratedTitles = true;
    const auto titlesOf = [&](uint32_t s) {
        choices.Seed = s;
        const JobPlan plan(choices);
        std::vector<std::u16string> titles;
        for (int32_t n = 1; n <= count; ++n) titles.push_back(plan.Job(n).Title);
        return titles;
    };
    std::vector<std::u16string> mine = titlesOf(seed);
    std::sort(mine.begin(), mine.end());
    int32_t shared = 0;
    for (const std::u16string& title : titlesOf(other)) {
        if (std::binary_search(mine.begin(), mine.end(), title)) ++shared;
    }
    return shared;
}

TEST(JobPlan, NeighbouringSeedsShareTitlesOnlyByChance) {
    // Titles repeat by chance (the word lists are finite), so compare seed
    // 8 against seed 7 with a seed that was never near 7.
    constexpr int32_t Images = 10000;
    const int32_t neighbours = SharedTitles(7, 8, Images);
    const int32_t strangers = SharedTitles(7, 7 + 1000003, Images);
    // Before, seed 8's titles were seed 7's moved by one: all but one shared.
    EXPECT_LE(neighbours, strangers + strangers / 4 + 30) << neighbours << " shared with seed 8, " << strangers
                                                          << " with an unrelated seed";
    std::cout << "titles of seed 8 among seed 7's: " << neighbours << " of " << Images << "; of seed 1000010: "
              << strangers << "\n";
}

TEST(JobPlan, SeedsApartByTwoToThe31ShareOnlyTheirFirstLogo) {
    // The generator keeps 31 bits of a clock reading, so both seeds' logo 1
    // is the same logo; after it the whole 32-bit seed counts.
    JobPlanChoices choices;
    choices.Count = 2000;
    choices.Order = TitleOrder::RoundRobin;
    choices.GeneratedTitles = true;
    choices.RandomStyle = true;
    choices.Palette = ShippedPalette();
    choices.Seed = 12345;
    const JobPlan low(choices);
    choices.Seed = 12345u + 2147483648u;
    const JobPlan high(choices);
    EXPECT_TRUE(low.Job(1).Settings == high.Job(1).Settings);
    int32_t sameSettings = 0;
    for (int32_t n = 2; n <= 2000; ++n) {
        if (low.Job(n).Settings == high.Job(n).Settings) ++sameSettings;
    }
    EXPECT_EQ(sameSettings, 0);
}

TEST(JobPlan, AJobFarIntoALargeBatchIsMadeFromItsNumberAlone) {
    JobPlanChoices choices;
    choices.Seed = 12345;
    choices.Count = 300000;
    choices.RandomStyle = true;
    choices.Palette = ShippedPalette();
    choices.GeneratedTitles = true;
    const PlannedJob job = JobPlan(choices).Job(300000);
    const Drawn want = DrawnJob(12345, 300000, true);
    EXPECT_EQ(Utf16ToUtf8(job.Title), Utf16ToUtf8(want.Title));
    EXPECT_TRUE(job.Settings == want.Settings);
    EXPECT_TRUE(job.Look == want.Look);
}

// A front end that shows codes before it renders (the explorer's grid, the
// Python module's vary) hands out PlannedCode: it must draw the very logo
// its job draws, the font the index picks named.
TEST(JobPlan, APlannedCodeDrawsItsJobsLogoWithTheFontItNames) {
    testing::DejaVuRender dejaVu({"DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSansMono-Bold.ttf"});
    dejaVu.Assets = WithFontCatalogue(dejaVu.Assets);
    JobPlanChoices choices;
    choices.Seed = 4242;
    choices.Count = 6;
    choices.GeneratedTitles = true;
    choices.RandomStyle = true;
    choices.Palette = dejaVu.Assets.Palette;
    choices.Faces = ChooseFaces(FaceOptions{}, false, {});
    const JobPlan plan(choices);
    std::set<std::string> fonts;
    for (int32_t number = 1; number <= plan.Size(); ++number) {
        const PlannedJob job = plan.Job(number);
        const LogoImage drawn = RenderLogoImage(RequestForJob(job, 1), dejaVu.Assets, dejaVu.Scratch);
        const std::string code = PlannedCode(job, *dejaVu.Assets.Fonts);
        EXPECT_EQ(code, DrawnCode(job.Settings, drawn)) << "job " << number;
        fonts.insert(drawn.FontFile);

        const Result<LogoCode> parsed = ParseLogoCode(code);
        ASSERT_TRUE(parsed) << code << ": " << parsed.Error();
        PlannedJob again{number, job.Title, parsed->Settings, parsed->FontFile,
                         ChooseFaces(FaceOptions{}, true, parsed->FallbackFaces), parsed->Look};
        const LogoImage redrawn = RenderLogoImage(RequestForJob(again, 1), dejaVu.Assets, dejaVu.Scratch);
        EXPECT_TRUE(redrawn.Pixels == drawn.Pixels) << code;
    }
    EXPECT_GT(fonts.size(), 1u) << "the jobs should pick more than one font";
}

} // namespace
} // namespace glyphmint
