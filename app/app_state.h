// The desktop program's shared state and the hooks it needs from the world.
//
// AppState is everything the main loop and the panel read and write: the
// renderer's LogoState (title, settings, generator, palette, counter, preview),
// the frame's captured mouse and click, the loop's requests and the two panel
// fonts. A test makes one afresh and drives frames through it.
//
// AppHost bundles the outside: the renderer's host (clock, Escape, progress
// presenting, sleep, process end, saved-file notice) plus the flip, which
// presents a frame and waits for the display refresh. Empty members mean
// "headless".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/canvas.h"
#include "platform/font.h"
#include "app/desktop_render.h"
#include "render/renderer.h"

namespace glyphmint {

constexpr int32_t WindowWidth = 1024;
constexpr int32_t WindowHeight = 512;

// What a frame shows besides the panel's fixed parts: the frame's drawing
// reads nothing else. A quiet frame whose key equals the last drawn one's
// would draw the same pixels.
struct ShownFrameKey {
    std::u16string Title;
    SettingsVector Settings;
    int32_t RenderCounter = 0;
    const void* PreviewPixels = nullptr;
    int32_t PreviewWidth = 0;
    int32_t PreviewHeight = 0;
    bool operator==(const ShownFrameKey&) const = default;
};

// A preview the panel asks the main loop for: none, one from
// CurrentSettings, or one from fresh random settings.
enum class Redraw { None, Current, Random };

struct AppState {
    LogoState Logo;

    // Captured once per frame by the main loop; every click test of the frame
    // uses these three. The button that takes the click sets PanelClick to 0.
    int32_t PanelMouseX = 0;
    int32_t PanelMouseY = 0;
    int32_t PanelClick = 0;

    // What the main loop renders after the flip; the last assignment of a
    // frame counts.
    Redraw RedrawRequest = Redraw::None;
    int32_t CloseRequested = 0;

    // The key of the frame on screen, set only after a frame that took no
    // input and ran no render, so that the canvas still holds exactly what
    // was presented; empty when the next frame must be drawn.
    std::optional<ShownFrameKey> Shown;

    // nullptr where the font failed to load: the canvas then uses its
    // built-in font.
    std::unique_ptr<Font> UiFontLarge; // 24 pixels, the title line
    std::unique_ptr<Font> UiFontSmall; // 14 pixels, the button labels
};

struct AppHost {
    RenderHost Render;
    std::function<void(const Canvas&)> Flip; // present and wait for the refresh; empty: headless
    std::function<void()> WaitForRefresh;    // wait for the refresh without presenting; empty: headless
    // Told after each preview render (start-up, Redraw, Draw Random, Enter,
    // the re-render after a save); may be empty.
    std::function<void(const LogoState&)> Previewed;
};

} // namespace glyphmint
