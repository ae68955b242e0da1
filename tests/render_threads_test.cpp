// Renders side by side: each thread with its own scratch gives exactly the
// pixels and geometry that the same renders give one after the other.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "render/effects/shadow.h"
#include "render/renderer.h"
#include "render_test_support.h"

namespace glyphmint {
namespace {

struct Job {
    LogoRequest Request;
    const LogoAssets* Assets = nullptr;
};

std::vector<LogoImage> RenderAll(const std::vector<Job>& jobs, bool keepFonts = false) {
    RenderScratch scratch;
    if (keepFonts) scratch.KeepFonts();
    std::vector<LogoImage> images;
    for (const Job& job : jobs) images.push_back(RenderLogoImage(job.Request, *job.Assets, scratch));
    return images;
}

TEST(RenderThreads, TwoThreadsGiveTheSerialPixels) {
    testing::ScratchDir dir;
    testing::CopyDejaVuFonts(dir.Path() / "fonts", {"DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf"});
    LogoAssets withFonts;
    withFonts.FontsDir = dir.Slash() + "fonts/";
    withFonts.Palette = testing::BrightPalette();
    LogoAssets builtInOnly = withFonts; // both threads draw with the one built-in font
    builtInOnly.FontsDir = dir.Slash() + "none/";
    // Shared by both threads, which keep their fonts over its bytes.
    const LogoAssets catalogued = WithFontCatalogue(withFonts);

    std::vector<Job> lanes[2];
    for (int i = 0; i < 6; ++i) {
        for (int lane = 0; lane < 2; ++lane) {
            Job job;
            job.Request.Title = lane == 0 ? u"Side By Side" : u"Two Threads Here";
            job.Request.Settings[ShadowKind] = i % 3;
            job.Request.Settings[ShadowSize] = 1 + i % 2;
            job.Request.Settings[FontIndex] = 1 + i % 2;
            job.Request.Settings[LayoutSeed] = 1000 * i + lane;
            job.Request.Settings[ColourSeed] = i;
            job.Request.Settings[FirstGapFlag + 1] = 1;
            job.Request.Scale = 1 + (i + lane) % 2;
            job.Request.Path = i == 5 ? RenderPath::Straightforward : RenderPath::Fast;
            job.Assets = i % 2 == lane ? &builtInOnly : i % 3 == 0 ? &withFonts : &catalogued;
            lanes[lane].push_back(job);
        }
    }
    const std::vector<LogoImage> serial[2] = {RenderAll(lanes[0]), RenderAll(lanes[1])};

    // Each thread with fonts made per render, then with its own kept fonts.
    for (const bool keepFonts : {false, true}) {
        SCOPED_TRACE(keepFonts ? "kept fonts" : "fonts per render");
        std::vector<LogoImage> parallel[2];
        std::thread other([&] { parallel[1] = RenderAll(lanes[1], keepFonts); });
        parallel[0] = RenderAll(lanes[0], keepFonts);
        other.join();

        for (int lane = 0; lane < 2; ++lane) {
            ASSERT_EQ(parallel[lane].size(), serial[lane].size());
            for (size_t i = 0; i < serial[lane].size(); ++i) {
                EXPECT_GT(testing::CountNonZero(serial[lane][i].Pixels), 100u) << lane << "/" << i;
                EXPECT_EQ(parallel[lane][i].Pixels, serial[lane][i].Pixels) << lane << "/" << i;
                ASSERT_EQ(parallel[lane][i].Words.size(), serial[lane][i].Words.size());
                for (size_t k = 0; k < serial[lane][i].Words.size(); ++k) {
                    EXPECT_EQ(parallel[lane][i].Words[k].ShadowBox, serial[lane][i].Words[k].ShadowBox);
                }
            }
        }
    }
}

} // namespace
} // namespace glyphmint
