// The desktop program: opens the window, starts up and runs the main loop
// until Escape, F4 or the close box ends it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/main_loop.h"
#include "app/save_log.h"
#include "platform/clock.h"
#include "platform/sdl/window_sdl.h"

using namespace glyphmint;

namespace {

// The process ends at once and the window goes with it; nothing is saved or
// shut down first. Output already logged is flushed by exit.
[[noreturn]] void EndProcess(int status) { std::exit(status); }

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = AnswerCommandLine(argc, argv, std::cout, std::cerr)) return *status;
    // Lives for the whole run: the process ends inside main, without
    // unwinding it.
    SdlWindow window;
    std::string error;
    if (!window.Open("Glyphmint", 8, 8, WindowWidth, WindowHeight + 32, error)) {
        std::fprintf(stderr, "glyphmint: %s\n", error.c_str());
        return 1;
    }
    auto canvas = std::make_unique<Canvas>();
    auto app = std::make_unique<AppState>();
    InputState& input = window.Input();

    AppHost host;
    host.Render.Clock = MillisecondClock;
    host.Render.EscapeHeld = [&input] { return input.KeyHeld(KeyEscape); };
    host.Render.Present = [&window](const Canvas& c) { window.PresentNow(c); };
    host.Render.Sleep = SleepMilliseconds;
    // Every saved file is logged with what it takes to make it again.
    host.Render.Saved = [&app](const std::string& path) {
        std::cout << FormatSaveLogLine(path, app->Logo) << std::endl;
    };
    // GLYPHMINT_FRAME_STATS=1 prints, about once a second, how many frames
    // ran and how many of them were presented, so that a test can see the
    // idle loop keeping the refresh rate without presenting.
    const char* statsSetting = std::getenv("GLYPHMINT_FRAME_STATS");
    const bool frameStats = statsSetting != nullptr && std::string(statsSetting) == "1";
    int64_t presented = 0;
    host.Flip = [&window, &presented](const Canvas& c) {
        ++presented;
        window.Flip(c);
    };
    host.WaitForRefresh = [&window] { window.WaitForRefresh(); };
    host.Previewed = [](const LogoState& logo) { std::cout << FormatPreviewLogLine(logo) << std::endl; };

    if (!StartUp(*app, *canvas, host, StartupFiles{}, error)) {
        std::fprintf(stderr, "glyphmint: %s\n", error.c_str());
        EndProcess(1);
    }
    // Escape held during the first render ends the program before any frame.
    if (app->Logo.EndRequested) EndProcess(0);
    int64_t frames = 0;
    uint32_t statsStart = MillisecondClock(); // wraps after 49 days: differences stay right
    while (!RunFrame(*app, *canvas, input, host)) {
        if (!frameStats) continue;
        ++frames;
        const uint32_t now = MillisecondClock();
        if (now - statsStart >= 1000u) {
            std::fprintf(stderr, "frames %lld presented %lld in %u ms\n", static_cast<long long>(frames),
                         static_cast<long long>(presented), static_cast<unsigned>(now - statsStart));
            frames = 0;
            presented = 0;
            statsStart = now;
        }
    }
    EndProcess(0);
}
