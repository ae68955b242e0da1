/*
 * Builds the state a benchmark run needs and replays the desktop program's renders on it.
 * MakeBenchState comes first; the Render functions then work on that BenchState, changing its
 * request, counter, preview and random generator, so one call's effects carry into the next. The
 * caller owns the RenderScratch and passes it to each of them. RenderHdLogoPixmaps and EncodeLogos
 * take no state, which lets rendering and encoding be timed apart.
 */
#include "bench/scenarios.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/png_io.h"
#include "render/output.h"

namespace glyphmint::bench {

namespace {

// Stands in for the clock that seeds the random settings of "HD Random": it
// just counts.
uint32_t NextClockReading() {
    // Static, so readings run on across calls: 8919, then 16838. Each process start repeats the
    // same seeds, which keeps runs comparable.
    static uint32_t reading = 1000;
    return reading += 7919;
}

// Renders and saves one file as the desktop program does.
void RenderAndSave(BenchState& state, RenderScratch& scratch, int32_t scale) {
    state.Request.Scale = scale;
    const LogoImage image = RenderLogoImage(state.Request, state.Assets, scratch);
    const std::string path = LogoFileName(state.OutputDir, "bench", state.RenderCounter, scale);
    // The encoding follows the render path: Straightforward saves as Plain, any other path as
    // Fast. A failed write is only printed, and the scenario goes on.
    const Status written =
        WriteLogoFile(path, image.Pixels, LogoTag{state.Request.Title, state.Request.Settings, image.FontFile, Style{}},
                      true, state.Request.Path == RenderPath::Straightforward ? LogoEncoding::Plain : LogoEncoding::Fast);
    if (!written) std::fprintf(stderr, "glyphmint-bench: %s\n", written.Error().c_str());
}

} // namespace

// Ends the process on bad input: status 1 for an unreadable palette, 2 for a settings code that
// does not parse.
BenchState MakeBenchState(const BenchSetup& setup, RenderPath path) {
    BenchState state;
    const Result<PaletteTable> palette = LoadPaletteTable(setup.PalettePath);
    if (!palette) {
        std::fprintf(stderr, "glyphmint-bench: %s\n", palette.Error().c_str());
        std::exit(1);
    }
    state.Assets.Palette = *palette;
    const Result<SettingsCode> parsed = ParseSettingsCode(setup.SettingsCode);
    if (!parsed) {
        std::fprintf(stderr, "glyphmint-bench: bad settings code: %s\n", parsed.Error().c_str());
        std::exit(2);
    }
    state.Assets.FontsDir = setup.FontsDir;
    state.Assets.FallbackDir = setup.FallbackDir;
    state.Request.FallbackSearch = setup.FallbackSearch;
    state.Request.Settings = parsed->Settings;
    state.Request.Title = setup.Title;
    state.Request.Path = path;
    state.OutputDir = setup.OutputDir;
    return state;
}

void RenderPreview(BenchState& state, RenderScratch& scratch) {
    state.Request.Scale = 2;
    state.Preview = RenderLogoImage(state.Request, state.Assets, scratch).Pixels;
}

void RenderHdLogo(BenchState& state, RenderScratch& scratch) {
    for (int32_t scale : {8, 4, 1}) RenderAndSave(state, scratch, scale);
    // Raised after all three scales, so the files of one logo share a number.
    ++state.RenderCounter;
}

void RenderHdRandom(BenchState& state, RenderScratch& scratch) {
    for (int logo = 0; logo < 10; ++logo) {
        state.Random.SeedRandomFromClock(NextClockReading());
        // Drawn once per logo, outside the scale loop, and written into the request: the setup's
        // settings are not restored afterwards.
        RandomiseSettings(state.Request.Settings, state.Random);
        for (int32_t scale : {8, 4, 1}) RenderAndSave(state, scratch, scale);
        ++state.RenderCounter;
    }
}

std::vector<Pixmap> RenderHdLogoPixmaps(const BenchSetup& setup) {
    BenchState state = MakeBenchState(setup, RenderPath::Fast);
    RenderScratch scratch;
    std::vector<Pixmap> logos;
    for (int32_t scale : {8, 4, 1}) {
        state.Request.Scale = scale;
        logos.push_back(RenderLogoImage(state.Request, state.Assets, scratch).Pixels);
    }
    return logos;
}

void EncodeLogos(const std::vector<Pixmap>& logos) {
    // One encoder for the files of a job, as glyphmint-cli keeps one.
    PngEncoder encoder;
    for (const Pixmap& logo : logos) {
        (void)encoder.Write(logo, LogoPngOptions());
    }
}

} // namespace glyphmint::bench
