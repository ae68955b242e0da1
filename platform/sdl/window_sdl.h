// The one program window, on SDL2: the only place besides app/main.cpp that
// knows SDL.
//
// The window is captioned "Glyphmint", its outer rectangle (frame and title
// bar included, where the window system draws them) at (8, 8) with the given
// size, not resizable. Its client area shows the top-left part of the
// canvas's 2048 x 1024 buffer. The close box only posts a Close event into
// the input state; the window stays until the program ends.
//
// Flip presents and waits for the display refresh. Where the driver cannot
// wait (a software renderer, a virtual display) the window paces the calls to
// the refresh rate itself, so that an idle program sleeps between frames.
// PresentNow presents without waiting, for render progress. WaitForRefresh
// keeps Flip's pace for a frame that has nothing new to show.
//
// Every query of Input() first fetches the pending SDL events into it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/canvas.h"
#include "platform/input.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace glyphmint {

class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Starts SDL's video and event parts and opens the window; false with
    // `error` set when SDL cannot.
    bool Open(const char* caption, int32_t x, int32_t y, int32_t outerWidth, int32_t outerHeight,
              std::string& error);
    // Closes the window and shuts SDL down; safe to call twice.
    void Close();

    void Flip(const Canvas& canvas);
    void PresentNow(const Canvas& canvas);
    // Waits for the refresh as Flip does, leaving the screen as it is.
    void WaitForRefresh();

    InputState& Input() { return input_; }

private:
    void PumpEvents();
    void HandleEvent(const SDL_Event& event);
    void CopyToScreen(const Canvas& canvas);
    void PaceToRefresh();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int32_t clientWidth_ = 0;
    int32_t clientHeight_ = 0;
    bool vsync_ = false;
    bool sdlStarted_ = false;
    uint64_t framePeriod_ = 0; // performance-counter ticks per display refresh
    uint64_t nextFrame_ = 0;
    InputState input_;
};

} // namespace glyphmint
