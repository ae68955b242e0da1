#include "bench/scenarios.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/png_io.h"
#include "render/output.h"

namespace glyphmint::bench {

namespace {

// No window: nothing to present and no pause, as in glyphmint-cli. The clock
// only seeds the random settings of "HD Random", so it just counts.
RenderHost QuietHost() {
    RenderHost host;
    host.Clock = [] {
        static uint32_t reading = 1000;
        return reading += 7919;
    };
    return host;
}

} // namespace

LogoState MakeBenchState(const BenchSetup& setup, RenderPath path) {
    LogoState state;
    std::string error;
    if (!LoadPaletteTable(setup.PalettePath, state.Palette, error)) {
        std::fprintf(stderr, "glyphmint-bench: %s\n", error.c_str());
        std::exit(1);
    }
    const SettingsCodeResult parsed = ParseSettingsCode(setup.SettingsCode);
    if (!parsed.Settings) {
        std::fprintf(stderr, "glyphmint-bench: bad settings code: %s\n", parsed.Error.c_str());
        std::exit(2);
    }
    state.CurrentSettings = *parsed.Settings;
    state.Title = setup.Title;
    state.FontsDir = setup.FontsDir;
    state.OutputDir = setup.OutputDir;
    state.StartupStamp = "bench";
    state.Path = path;
    state.MakePreview = true;
    return state;
}

void RenderPreview(LogoState& state, Canvas& canvas) { RenderLogo(state, canvas, QuietHost(), 2, 0, 0); }

void RenderHdLogo(LogoState& state, Canvas& canvas) {
    const RenderHost host = QuietHost();
    for (int32_t scale : {8, 4, 1}) RenderLogo(state, canvas, host, scale, 1, 0);
    ++state.RenderCounter;
}

void RenderHdRandom(LogoState& state, Canvas& canvas) {
    const RenderHost host = QuietHost();
    for (int logo = 0; logo < 10; ++logo) {
        RenderLogo(state, canvas, host, 8, 1, 1);
        RenderLogo(state, canvas, host, 4, 1, 2);
        RenderLogo(state, canvas, host, 1, 1, 2);
        ++state.RenderCounter;
    }
}

std::vector<Pixmap> RenderHdLogoPixmaps(const BenchSetup& setup) {
    LogoState state = MakeBenchState(setup, RenderPath::Fast);
    Canvas canvas;
    std::vector<Pixmap> logos;
    for (int32_t scale : {8, 4, 1}) {
        RenderLogo(state, canvas, QuietHost(), scale, 0, 0);
        logos.push_back(state.LogoPixmap);
    }
    return logos;
}

void EncodeLogos(const std::vector<Pixmap>& logos) {
    for (const Pixmap& logo : logos) {
        std::vector<uint8_t> bytes;
        std::string error;
        WritePngMemory(logo, bytes, error, LogoPngOptions());
    }
}

} // namespace glyphmint::bench
