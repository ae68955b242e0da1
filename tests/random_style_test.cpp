// Random styles as a batch draws them, over many jobs: legible on the
// shipped palette, and their plates inside the frame once rendered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "fast_path_test_support.h"
#include "render/effects/plate.h"
#include "render/effects/styled_word.h"
#include "render/job_plan.h"
#include "render/renderer.h"

namespace glyphmint {
namespace {

constexpr int32_t Jobs = 10000;

PaletteTable ShippedPalette() {
    const Result<PaletteTable> loaded = LoadPaletteTable(testing::RepositoryDir() + "/colours.png");
    EXPECT_TRUE(loaded) << loaded.Error();
    return loaded ? *loaded : PaletteTable{};
}

JobPlan TenThousandStyledJobs(const PaletteTable& palette) {
    JobPlanChoices choices;
    choices.Seed = 31;
    choices.Count = Jobs;
    choices.Order = TitleOrder::RoundRobin;
    choices.GeneratedTitles = true;
    choices.RandomStyle = true;
    choices.Palette = palette;
    return JobPlan(choices);
}

TEST(RandomStyleDraw, EveryFillReadsOnItsPlateAndOutlinesAndGradientsShowOverTenThousandJobs) {
    const PaletteTable palette = ShippedPalette();
    const JobPlan plan = TenThousandStyledJobs(palette);
    double leastContrast = 21.0;
    int32_t plates = 0, gradients = 0, outlines = 0;
    for (int32_t number = 1; number <= Jobs; ++number) {
        const PlannedJob job = plan.Job(number);
        const StyleColours colours = StyleColoursFor(job.Title, job.Settings, palette);
        const auto colour = [&colours](int32_t column) { return colours.Row[static_cast<size_t>(column)] & 0xFFFFFFu; };
        // What the words are filled with: the gradient's ends, else their own colours.
        std::vector<uint32_t> fills;
        if (job.Look.Gradient) {
            fills = {colour(job.Look.Gradient->TopColumn), colour(job.Look.Gradient->BottomColumn)};
            ASSERT_NE(fills[0], fills[1]) << "job " << number << ": a one-colour gradient";
            ++gradients;
        } else {
            for (int32_t c = 0; c < StyleColumnCount; ++c) {
                if ((colours.WordColumns >> c & 1u) != 0) fills.push_back(colour(c));
            }
        }
        ASSERT_FALSE(fills.empty()) << "job " << number;
        if (job.Look.Plate) {
            ++plates;
            for (const uint32_t fill : fills) {
                const double contrast = ContrastRatio(fill, colour(job.Look.Plate->Column));
                ASSERT_GE(contrast, MinPlateContrast) << "job " << number;
                leastContrast = std::min(leastContrast, contrast);
            }
        }
        if (job.Look.Outline) {
            ++outlines;
            const uint32_t ring = colour(job.Look.Outline->Column);
            for (const uint32_t fill : fills) ASSERT_NE(ring, fill) << "job " << number << ": outline as the fill";
            if (job.Look.Plate) {
                ASSERT_NE(ring, colour(job.Look.Plate->Column)) << "job " << number << ": outline as the plate";
            }
        }
    }
    // Every look still turns up often enough to make a varied batch.
    for (const int32_t count : {plates, gradients, outlines}) EXPECT_GT(count, Jobs / 5);
    std::printf("random styles over %d jobs: %d plates (least fill contrast %.2f), %d gradients, %d outlines\n",
                Jobs, plates, leastContrast, gradients, outlines);
}

TEST(RandomStyleDraw, EveryPlateOfTenThousandJobsLiesInsideTheFrameUnderEveryDrawnPixel) {
    if (testing::RepositoryFonts().empty()) GTEST_SKIP() << "fonts/ is not filled; run scripts/install-fonts.sh";
    LogoAssets assets;
    assets.Palette = ShippedPalette();
    assets.FontsDir = testing::RepositoryDir() + "/fonts/";
    assets = WithFontCatalogue(assets);
    const JobPlan plan = TenThousandStyledJobs(assets.Palette);
    RenderScratch scratch;
    int32_t plates = 0, shrunk = 0, leftOut = 0;
    for (int32_t number = 1; number <= Jobs; ++number) {
        const PlannedJob job = plan.Job(number);
        if (!job.Look.Plate) continue;
        ++plates;
        // The logo at scale 1 without its plate, which the plate is then
        // fitted to as the renderer fits it.
        LogoRequest request;
        request.Title = job.Title;
        request.Settings = job.Settings;
        request.Look = job.Look;
        request.Look.Plate.reset();
        const Pixmap bare = RenderLogoImage(request, assets, scratch).Pixels;
        Pixmap plated = bare;
        const std::optional<PlateLook> drawn =
            PutStylePlate(plated, job.Look, assets.Palette, job.Settings[PaletteIndex], false).Look;
        // Every 16th plate is also rendered whole: the renderer draws that
        // plate and reports it as the style drawn.
        if (plates % 16 == 1) {
            request.Look = job.Look;
            const LogoImage image = RenderLogoImage(request, assets, scratch);
            Style expected = job.Look;
            expected.Plate = drawn;
            ASSERT_EQ(image.Look, expected) << "job " << number;
            ASSERT_EQ(image.Pixels, plated) << "job " << number;
        }
        if (!drawn) {
            ++leftOut;
            continue;
        }
        ASSERT_FALSE(drawn->FitToFrame) << "job " << number;
        ASSERT_LE(drawn->Margin, DefaultPlateMargin) << "job " << number;
        shrunk += drawn->Margin < DefaultPlateMargin;
        const PixelRect rect = PlateRect(DrawnArea(bare), drawn->Margin);
        ASSERT_TRUE(rect.X0 >= 0 && rect.Y0 >= 0 && rect.X1 <= bare.Width && rect.Y1 <= bare.Height)
            << "job " << number << ": the plate runs past the frame";
        for (int32_t y = 0; y < bare.Height; ++y) {
            for (int32_t x = 0; x < bare.Width; ++x) {
                if (bare.GetPixel(x, y) != 0) {
                    ASSERT_TRUE(InsidePlate(rect, drawn->Radius, x, y)) << "job " << number << " at " << x << "," << y;
                }
            }
        }
        // The margin is the largest that fits: one more runs past the frame
        // or rounds a drawn pixel off.
        if (drawn->Margin < DefaultPlateMargin) {
            ASSERT_FALSE(PlateFits(bare, PlateRect(DrawnArea(bare), drawn->Margin + 1), drawn->Radius)) << "job " << number;
        }
    }
    EXPECT_GT(plates - leftOut, plates / 2) << "most plates fit with some margin";
    std::printf("plates over %d jobs at scale 1: %d drawn, %d of them fitted with a smaller margin, %d left out\n", Jobs,
                plates, shrunk, leftOut);
}

} // namespace
} // namespace glyphmint
