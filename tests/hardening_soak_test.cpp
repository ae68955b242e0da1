// A long run: many renders of random titles and settings at scales 1 and 2,
// every tenth one saved, the way a session of batch renders goes. The live
// heap must stay flat once the first renders have warmed up (a render
// releases everything it made), and under LeakSanitizer nothing may be left
// at exit. The peak resident size is printed for the record.
//
// GLYPHMINT_SOAK_RENDERS sets the number of renders (default 60, so the
// ordinary suite stays quick); the CI runs it with 1000.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/canvas.h"
#include "render/output.h"
#include "app/desktop_render.h"
#include "render/renderer.h"
#include "render_test_support.h"
#include "text/title.h"

#if defined(__SANITIZE_ADDRESS__)
#define GLYPHMINT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLYPHMINT_ASAN 1
#endif
#endif
#ifdef GLYPHMINT_ASAN
// From the sanitizer runtime; g++ ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace glyphmint {
namespace {

namespace fs = std::filesystem;

// Bytes the program holds on the heap right now.
size_t LiveHeapBytes() {
#ifdef GLYPHMINT_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

long PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int RenderCount() {
    const char* text = std::getenv("GLYPHMINT_SOAK_RENDERS");
    const int count = text ? std::atoi(text) : 60;
    return std::max(count, 20);
}

TEST(Soak, ManyRandomRendersKeepTheHeapFlat) {
    const int renders = RenderCount();
    testing::ScratchDir dir;
    // The repository's fonts when they are installed, so every face gets its
    // turn; otherwise two DejaVu faces.
    std::string fonts = std::string(GLYPHMINT_SOURCE_DIR) + "/fonts/";
    if (SelectFontFile(fonts, 1).empty()) {
        testing::CopyDejaVuFonts(dir.Path() / "fonts", {"DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf"});
        fonts = dir.Slash() + "fonts/";
    }
    fs::create_directory(dir.Path() / "Output");

    LogoState state;
    std::string error;
    ASSERT_TRUE(testing::Unpack(LoadPaletteTable(std::string(GLYPHMINT_SOURCE_DIR) + "/colours.png"), state.Palette, error)) << error;
    state.FontsDir = fonts;
    state.OutputDir = dir.Slash() + "Output/";
    state.StartupStamp = "01 Jan 200000 00 00";
    Canvas canvas;
    RenderHost host;
    uint32_t clock = 1;
    host.Clock = [&clock] { return clock; };

    RandomGenerator titles;
    RandomGenerator settings;
    settings.SeedRandom(20240501);
    const int warmUp = std::max(10, renders / 10);
    size_t baseline = 0;
    size_t highest = 0;
    for (int i = 0; i < renders; ++i) {
        state.Title = GenerateTitle(titles, static_cast<uint32_t>(i) * 7919u);
        RandomiseSettings(state.WorkingSettings, settings);
        const int32_t scale = 1 + i % 2;
        const bool save = i % 10 == 9;
        clock += 17;
        RenderLogo(state, canvas, host, scale, save ? Saving::SaveWithProgress : Saving::Preview, RenderMode::Working);
        if (save) {
            ASSERT_FALSE(state.LastSavedPath.empty()) << state.LastSaveError;
            fs::remove(state.LastSavedPath);
            ++state.RenderCounter;
        }
        ASSERT_EQ(state.LogoPixmap.Width, 256 * scale);
        // Measured after each scale-2 render, so the kept logo is the same size.
        if (scale == 2 && i >= warmUp) {
            const size_t live = LiveHeapBytes();
            if (baseline == 0) baseline = live;
            highest = std::max(highest, live);
        }
    }
    const size_t final = LiveHeapBytes();
    std::printf("soak: %d renders; live heap %zu KB after warm-up, %zu KB at most after it, %zu KB at the end; "
                "peak resident size %ld MB\n",
                renders, baseline / 1024, highest / 1024, final / 1024, PeakResidentKilobytes() / 1024);
    ::testing::Test::RecordProperty("PeakResidentKB", static_cast<int>(PeakResidentKilobytes()));
    ASSERT_GT(baseline, 0u);
    // Slack for allocator bookkeeping and the odd new glyph in a cache that
    // lives as long as the program; a leak of one frame per render would be
    // 128 KB to 512 KB a render.
    constexpr size_t Slack = 2u * 1024u * 1024u;
    EXPECT_LE(highest, baseline + Slack);
    EXPECT_LE(final, baseline + Slack);
}

} // namespace
} // namespace glyphmint
