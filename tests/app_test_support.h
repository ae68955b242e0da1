// Shared set-up of the desktop program's tests: a fresh AppState and canvas,
// input fed by hand and a host whose clock the test controls. Nothing here
// opens a window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/panel.h"
#include "platform/canvas.h"
#include "platform/input.h"
#include "render_test_support.h"

namespace glyphmint::testing {

// A button's top-left corner, as the panel lays it out.
struct ButtonSpot {
    int32_t X;
    int32_t Y;
};

constexpr ButtonSpot RandomGapsButton{16, 50};
constexpr ButtonSpot RandomTitleButton{166, 50};
constexpr ButtonSpot RedrawButton{724, 10};
constexpr ButtonSpot DrawRandomButton{874, 10};
constexpr ButtonSpot RandomiseAllButton{874, 472};
constexpr ButtonSpot RandomFontButton{874, 432};
constexpr ButtonSpot NextFontButton{724, 432};
constexpr ButtonSpot PrevFontButton{574, 432};
constexpr ButtonSpot RandomShadowButton{874, 392};
constexpr ButtonSpot ShadowSizeButton{724, 392};
constexpr ButtonSpot ShadowKindButton{574, 392};
constexpr ButtonSpot RandomPaletteButton{874, 352};
constexpr ButtonSpot NextPaletteButton{724, 352};
constexpr ButtonSpot PrevPaletteButton{574, 352};
constexpr ButtonSpot RandomColoursButton{874, 312};
constexpr ButtonSpot NextColoursButton{724, 312};
constexpr ButtonSpot PrevColoursButton{574, 312};
constexpr ButtonSpot RandomLayoutButton{874, 272};
constexpr ButtonSpot NextLayoutButton{724, 272};
constexpr ButtonSpot PrevLayoutButton{574, 272};
constexpr ButtonSpot RandomLayersButton{874, 232};
constexpr ButtonSpot NextLayersButton{724, 232};
constexpr ButtonSpot PrevLayersButton{574, 232};
constexpr ButtonSpot RenderLogoButton{16, 472};
constexpr ButtonSpot RenderRandomButton{166, 472};
constexpr ButtonSpot RenderInsaneButton{366, 472};
constexpr ButtonSpot HdLogoButton{16, 432};
constexpr ButtonSpot HdRandomButton{166, 432};
constexpr ButtonSpot HdInsaneButton{366, 432};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        app->Logo.Palette = BrightPalette();
        host.Render.Clock = [this] { return NextClockReading(); };
    }

    // Clock readings: `Clock` unchanged, or the readings of `ClockSequence`
    // in turn, over and over, when it is not empty.
    uint32_t NextClockReading() {
        ++ClockReads;
        if (ClockSequence.empty()) return Clock;
        return ClockSequence[(ClockReads - 1) % ClockSequence.size()];
    }

    // One panel pass with the mouse at (x, y) and `clicks` left presses.
    void PanelPass(int32_t x, int32_t y, int32_t clicks = 1) {
        app->PanelMouseX = x;
        app->PanelMouseY = y;
        app->PanelClick = clicks;
        app->RedrawRequest = Redraw::None;
        RunPanel(*app, *canvas, input, host);
    }
    void ClickButton(ButtonSpot button) { PanelPass(button.X + 70, button.Y + 12); }
    // A pass whose mouse is over no button and no gap.
    void IdlePass() { PanelPass(2, 500, 0); }

    std::unique_ptr<AppState> app = std::make_unique<AppState>();
    std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>();
    InputState input;
    AppHost host;
    uint32_t Clock = 5000;
    std::vector<uint32_t> ClockSequence;
    size_t ClockReads = 0;
};

} // namespace glyphmint::testing
