// The desktop program's start-up (after the window exists) and one frame of
// its main loop, as functions of injectable state, input and host so that
// tests can run them without a window.
#pragma once

#include <string>

#include "app/app_state.h"
#include "platform/canvas.h"
#include "platform/input.h"

namespace glyphmint {

struct StartupFiles {
    std::string PanelFont = "Istok-Bold.ttf";
    std::string PaletteSheet = "colours.png";
};

// The start-up steps that follow the window's creation, in order: the
// start-up stamp, the canvas cleared and shown, the generator seeded from the
// clock, the panel fonts (nullptr when missing), the palette table, random
// settings and the first preview at scale 2. False, with `error` naming the
// file, when the palette sheet cannot be read; the program cannot colour
// anything without it.
bool StartUp(AppState& app, Canvas& canvas, const AppHost& host, const StartupFiles& files, std::string& error);

// One frame: background, preview frame and preview; one event taken; the
// mouse captured; the panel pass; the flip; the preview re-rendered on Enter
// or on the panel's request. True when the frame's quit test asks the program
// to end (Escape or F4 pressed, or a close event taken), and at once, without
// presenting or printing anything more, when Escape stopped a render
// (LogoState::EndRequested).
bool RunFrame(AppState& app, Canvas& canvas, InputState& input, const AppHost& host);

} // namespace glyphmint
