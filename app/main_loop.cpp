#include "app/main_loop.h"

#include "app/panel.h"
#include "render/assets.h"
#include "app/desktop_render.h"
#include "render/output.h"

namespace glyphmint {

namespace {

// Every preview is told to the host, so that what was shown, random
// variations included, can be made again.
void RenderPreview(AppState& app, Canvas& canvas, const AppHost& host, RenderMode mode) {
    RenderLogo(app.Logo, canvas, host.Render, 2, Saving::Preview, mode);
    if (host.Previewed && !app.Logo.EndRequested) host.Previewed(app.Logo);
}

} // namespace

bool StartUp(AppState& app, Canvas& canvas, const AppHost& host, const StartupFiles& files, std::string& error) {
    app.Logo.StartupStamp = MakeStartupStamp();
    canvas.Clear();
    if (host.Flip) host.Flip(canvas);
    app.Logo.Random.SeedRandomFromClock(host.Render.Clock());
    // A missing panel font is not an error: the canvas draws with its
    // built-in font instead.
    app.UiFontLarge = Font::Load(files.PanelFont, 24);
    app.UiFontSmall = Font::Load(files.PanelFont, 14);
    // Every text of the panel falls back to the built-in font; without it
    // there is nothing to show.
    if (const Status builtIn = Font::BuiltInStatus(); !builtIn) {
        error = builtIn.Error();
        return false;
    }
    const Result<PaletteTable> palette = LoadPaletteTable(files.PaletteSheet);
    if (!palette) {
        error = palette.Error();
        return false;
    }
    app.Logo.Palette = *palette;
    // Nothing between the clock seeding and this draws from the generator, so
    // the first settings depend on the clock alone.
    RandomiseCurrentSettings(app.Logo.CurrentSettings, app.Logo.WorkingSettings, app.Logo.Random);
    RenderPreview(app, canvas, host, RenderMode::Current);
    return true;
}

namespace {

ShownFrameKey ShownFrameOf(const AppState& app) {
    return {app.Logo.Title, app.Logo.CurrentSettings, app.Logo.RenderCounter,
            app.Logo.PreviewImage.Pixels.data(), app.Logo.PreviewImage.Width, app.Logo.PreviewImage.Height};
}

} // namespace

bool RunFrame(AppState& app, Canvas& canvas, InputState& input, const AppHost& host) {
    // An idle frame would draw and present the same pixels again, which costs
    // a third of a core at the refresh rate. Such a frame keeps only what the
    // drawn one changes with no input (the captured mouse, the clock seeding
    // of the panel pass) and still waits for the refresh, so the loop's pace
    // and the next input's frame stay the same.
    const bool quiet = input.Quiet();
    const ShownFrameKey key = ShownFrameOf(app);
    if (quiet && app.Shown && *app.Shown == key) {
        app.CloseRequested = 0;
        app.PanelMouseX = input.MouseX();
        app.PanelMouseY = input.MouseY();
        app.PanelClick = 0;
        app.Logo.Random.SeedRandomFromClock(host.Render.Clock());
        app.RedrawRequest = Redraw::None;
        if (host.WaitForRefresh) host.WaitForRefresh();
        return false;
    }
    app.Shown.reset();

    canvas.Clear();
    canvas.SetColour(128, 128, 128);
    canvas.FillRect(0, 0, WindowWidth, WindowHeight + 32);
    canvas.SetColour(80, 80, 80);
    canvas.FillRect(16, 128, 512, 256);
    canvas.SetColour(255, 255, 255);
    canvas.DrawImage(app.Logo.PreviewImage, 16, 128);

    app.CloseRequested = 0;
    const InputEvent event = input.TakeEvent();
    if (event.Kind == InputEventKind::Close) app.CloseRequested = 1;
    if (event.Kind == InputEventKind::KeyDown && (event.Code == KeyEscape || event.Code == KeyF4))
        app.CloseRequested = 1;

    app.PanelMouseX = input.MouseX();
    app.PanelMouseY = input.MouseY();
    app.PanelClick = input.TakeMousePresses(MouseLeft);

    RunPanel(app, canvas, input, host);
    // Escape stopped a render of the panel's: the program ends now, before
    // this frame is presented.
    if (app.Logo.EndRequested) return true;

    if (host.Flip) host.Flip(canvas);

    // The second Enter query sees only presses made after the first one
    // (for instance while its render ran), so one press gives one render.
    bool rendered = false;
    if (input.TakeKeyPresses(KeyEnter) != 0 || app.RedrawRequest == Redraw::Current) {
        RenderPreview(app, canvas, host, RenderMode::Current);
        rendered = true;
    }
    if (!app.Logo.EndRequested && (input.TakeKeyPresses(KeyEnter) != 0 || app.RedrawRequest == Redraw::Random)) {
        RenderPreview(app, canvas, host, RenderMode::Random);
        rendered = true;
    }
    app.RedrawRequest = Redraw::None;
    if (app.Logo.EndRequested) return true;
    // A render draws its progress over the canvas after the flip, and any
    // input may have changed what the panel shows: the next frame is drawn.
    if (quiet && !rendered && ShownFrameOf(app) == key) app.Shown = key;

    if (input.TakeKeyPresses(KeyEscape) != 0) return true;
    if (input.TakeKeyPresses(KeyF4) != 0) return true;
    return app.CloseRequested == 1;
}

} // namespace glyphmint
