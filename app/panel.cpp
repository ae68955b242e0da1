#include "app/panel.h"

#include <span>

#include "render/effects/shadow.h"
#include "text/title.h"

namespace glyphmint {

namespace {

// Settings slots can hold any int32 (a test, or a future code paste, may put
// one there), so the +1 and -1 steps wrap in unsigned arithmetic instead of
// overflowing.
int32_t AddWrapping(int32_t value, int32_t delta) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
}

// A character outside the 16-bit range is held in the title as a high
// surrogate followed by a low one; removing only the low half would leave a
// lone half that no font draws and that UTF-8 cannot carry into the log
// line, so the pair goes as a whole. Lone or reversed halves go one by one.
void RemoveLastCharacter(std::u16string& title) {
    const auto isHigh = [](char16_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; };
    const auto isLow = [](char16_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; };
    const size_t size = title.size();
    const bool pair = size >= 2 && isLow(title[size - 1]) && isHigh(title[size - 2]);
    if (size != 0) title.resize(size - (pair ? 2 : 1));
}

bool Pressed(AppState& app, Canvas& canvas, int32_t x, int32_t y, std::u16string_view label) {
    return DrawButton(app, canvas, x, y, label);
}

// The three buttons of one seed row and the row's fixed step. Prev steps
// below 0 and the fixed step turns that into the top value, so the range is
// 0..SeedLimit inclusive; Next wraps SeedLimit - 1 to 0.
void SeedRow(AppState& app, Canvas& canvas, int32_t y, int slot, std::u16string_view randomLabel,
             std::u16string_view nextLabel, std::u16string_view prevLabel) {
    SettingsVector& settings = app.Logo.CurrentSettings;
    if (Pressed(app, canvas, WindowWidth - 150, y, randomLabel)) {
        settings[slot] = app.Logo.Random.RandomInt(0, SeedLimit);
        app.RedrawRequest = Redraw::Current;
    }
    if (Pressed(app, canvas, WindowWidth - 300, y, nextLabel)) {
        settings[slot] = AddWrapping(settings[slot], 1) % SeedLimit;
        app.RedrawRequest = Redraw::Current;
    }
    if (Pressed(app, canvas, WindowWidth - 450, y, prevLabel)) {
        settings[slot] = AddWrapping(settings[slot], -1);
        app.RedrawRequest = Redraw::Current;
    }
    if (settings[slot] < 0) settings[slot] = SeedLimit;
    if (settings[slot] > SeedLimit) settings[slot] = 0;
}

void DrawPaletteSwatches(const AppState& app, Canvas& canvas) {
    const int32_t palette = app.Logo.CurrentSettings[PaletteIndex];
    for (int32_t i = 0; i < 8; ++i) {
        // The fixed steps keep PaletteIndex in 0..31, inside the 256 loaded
        // entries; the alpha bits of the entry are not shown.
        const uint32_t colour = static_cast<uint32_t>(app.Logo.Palette[static_cast<size_t>(palette * 8 + i)]);
        canvas.SetColour(RedOf(colour), GreenOf(colour), BlueOf(colour));
        canvas.FillRect(WindowWidth - 450 + 32 * i, WindowHeight - 136, 32, 8);
    }
}

void RunButtons(AppState& app, Canvas& canvas, const AppHost& host) {
    SettingsVector& settings = app.Logo.CurrentSettings;
    RandomGenerator& rng = app.Logo.Random;
    constexpr int32_t W = WindowWidth;
    constexpr int32_t H = WindowHeight;

    if (Pressed(app, canvas, 16, 50, u"Random Gaps")) {
        for (int slot = FirstGapFlag; slot <= LastGapFlag; ++slot) settings[slot] = rng.RandomInt(0, 1);
        app.RedrawRequest = Redraw::Current;
    }
    if (Pressed(app, canvas, 166, 50, u"Random Title")) {
        app.Logo.Title = GenerateTitle(rng, host.Render.Clock());
        RandomiseCurrentSettings(settings, app.Logo.WorkingSettings, rng);
        app.RedrawRequest = Redraw::Current;
    }
    if (Pressed(app, canvas, W - 300, 10, u"Redraw")) app.RedrawRequest = Redraw::Current;
    if (Pressed(app, canvas, W - 150, 10, u"Draw Random")) app.RedrawRequest = Redraw::Random;
    if (Pressed(app, canvas, W - 150, H - 40, u"Randomise All")) {
        RandomiseCurrentSettings(settings, app.Logo.WorkingSettings, rng);
        app.RedrawRequest = Redraw::Current;
    }

    if (Pressed(app, canvas, W - 150, H - 80, u"Random Font")) {
        settings[FontIndex] = rng.RandomInt(1024, FontIndexWrap);
        app.RedrawRequest = Redraw::Current;
    }
    if (Pressed(app, canvas, W - 300, H - 80, u"Next Font")) {
        settings[FontIndex] = AddWrapping(settings[FontIndex], 1) % FontIndexWrap;
        app.RedrawRequest = Redraw::Current;
    }
    if (Pressed(app, canvas, W - 450, H - 80, u"Prev Font")) {
        settings[FontIndex] = AddWrapping(settings[FontIndex], -1) % FontIndexWrap;
        app.RedrawRequest = Redraw::Current;
    }
    if (settings[FontIndex] < 0) settings[FontIndex] = AddWrapping(settings[FontIndex], FontIndexWrap);

    if (Pressed(app, canvas, W - 150, H - 120, u"Random Shadow")) {
        settings[ShadowKind] = rng.RandomInt(0, 2);
        settings[ShadowSize] = rng.RandomInt(1, 4);
        app.RedrawRequest = Redraw::Current;
    }
    // Both labels come from the value before the click, so in the frame of a
    // click the button still shows the old setting.
    if (Pressed(app, canvas, W - 300, H - 120, ShadowSizeLabel(settings[ShadowSize]))) {
        settings[ShadowSize] = AddWrapping(settings[ShadowSize], 1);
        if (settings[ShadowSize] > 4) settings[ShadowSize] = 1;
        app.RedrawRequest = Redraw::Current;
    }
    if (Pressed(app, canvas, W - 450, H - 120, ShadowKindLabel(settings[ShadowKind]))) {
        settings[ShadowKind] = AddWrapping(settings[ShadowKind], 1) % 3;
        app.RedrawRequest = Redraw::Current;
    }

    if (Pressed(app, canvas, W - 150, H - 160, u"Random Palette")) {
        settings[PaletteIndex] = rng.RandomInt(0, PaletteCount - 1);
        app.RedrawRequest = Redraw::Current;
    }
    if (Pressed(app, canvas, W - 300, H - 160, u"Next Palette")) {
        settings[PaletteIndex] = AddWrapping(settings[PaletteIndex], 1) % PaletteCount;
        app.RedrawRequest = Redraw::Current;
    }
    if (Pressed(app, canvas, W - 450, H - 160, u"Prev Palette")) {
        settings[PaletteIndex] = AddWrapping(settings[PaletteIndex], -1);
        app.RedrawRequest = Redraw::Current;
    }
    if (settings[PaletteIndex] < 0) settings[PaletteIndex] = PaletteCount - 1;
    if (settings[PaletteIndex] > PaletteCount - 1) settings[PaletteIndex] = 0;
    DrawPaletteSwatches(app, canvas);

    SeedRow(app, canvas, H - 200, ColourSeed, u"Random Colours", u"Next Colours", u"Prev Colours");
    SeedRow(app, canvas, H - 240, LayoutSeed, u"Random Layout", u"Next Layout", u"Prev Layout");
    SeedRow(app, canvas, H - 280, LayerSeed, u"Random Layers", u"Next Layers", u"Prev Layers");

    struct RenderButton {
        int32_t X, Y;
        std::u16string_view Label;
        RenderSequence Sequence;
    };
    static constexpr RenderButton RenderButtons[] = {
        {16, H - 40, u"Render Logo", RenderSequence::Logo},
        {166, H - 40, u"Render Random", RenderSequence::Random},
        {366, H - 40, u"Render Insane", RenderSequence::Insane},
        {16, H - 80, u"HD Logo", RenderSequence::HdLogo},
        {166, H - 80, u"HD Random", RenderSequence::HdRandom},
        {366, H - 80, u"HD Insane", RenderSequence::HdInsane},
    };
    for (const RenderButton& button : RenderButtons) {
        if (Pressed(app, canvas, button.X, button.Y, button.Label)) {
            RunRenderSequence(app, canvas, host, button.Sequence);
            if (app.Logo.EndRequested) return;
            // The renders drew over the back buffer; the panel goes on drawing
            // its remaining buttons, and the loop's next frame redraws all.
            canvas.SelectFont(app.UiFontSmall.get());
            app.RedrawRequest = Redraw::Current;
        }
    }
}

} // namespace

bool ButtonContains(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY) {
    return x < mouseX && mouseX < x + ButtonWidth && y < mouseY && mouseY < y + ButtonHeight;
}

bool DrawButton(AppState& app, Canvas& canvas, int32_t x, int32_t y, std::u16string_view label) {
    canvas.SetColour(0, 0, 0);
    canvas.FillRect(x, y, ButtonWidth, ButtonHeight);
    canvas.SetColour(255, 255, 255);
    canvas.FillRect(x, y, ButtonWidth - 1, ButtonHeight - 1);
    canvas.SetColour(130, 130, 130);
    canvas.FillRect(x + 1, y + 1, ButtonWidth - 2, ButtonHeight - 2);
    canvas.SetColour(255, 255, 255);
    canvas.DrawText(label, x + 70 - canvas.TextWidth(label) / 2, y + 12 - canvas.TextHeight() / 2);

    if (app.PanelClick != 0 && ButtonContains(x, y, app.PanelMouseX, app.PanelMouseY)) {
        app.PanelClick = 0;
        return true;
    }
    return false;
}

std::u16string_view ShadowSizeLabel(int32_t shadowSize) {
    switch (shadowSize) {
    case 2: return u"Medium Shadow";
    case 3: return u"Large Shadow";
    case 4: return u"Epic Shadow";
    default: return u"Thin Shadow";
    }
}

std::u16string_view ShadowKindLabel(int32_t shadowKind) {
    switch (ShadowFromSetting(shadowKind)) {
    case Shadow::Drop: return u"Drop Shadow";
    case Shadow::Full: return u"Full Shadow";
    case Shadow::None: break;
    }
    return u"No Shadow";
}

void RunRenderSequence(AppState& app, Canvas& canvas, const AppHost& host, RenderSequence sequence) {
    const bool hd = sequence == RenderSequence::HdLogo || sequence == RenderSequence::HdRandom ||
                    sequence == RenderSequence::HdInsane;
    const bool insane = sequence == RenderSequence::Insane || sequence == RenderSequence::HdInsane;
    const bool single = sequence == RenderSequence::Logo || sequence == RenderSequence::HdLogo;
    static constexpr int32_t HdScales[] = {8, 4, 1};
    static constexpr int32_t Scales[] = {4, 1};
    const std::span<const int32_t> scales = hd ? std::span<const int32_t>(HdScales) : std::span<const int32_t>(Scales);

    const std::u16string rememberedTitle = app.Logo.Title;
    canvas.Clear();
    if (host.Flip) host.Flip(canvas);
    const int logos = single ? 1 : 10;
    for (int logo = 0; logo < logos; ++logo) {
        if (insane) app.Logo.Title = GenerateTitle(app.Logo.Random, host.Render.Clock());
        bool first = true;
        for (int32_t scale : scales) {
            // The single sequences render every size from CurrentSettings; the
            // batches draw fresh settings for the largest size and reuse them
            // for the smaller ones, so all files of one logo match.
            const RenderMode mode = single ? RenderMode::Current : (first ? RenderMode::Random : RenderMode::Working);
            RenderLogo(app.Logo, canvas, host.Render, scale, Saving::SaveWithProgress, mode);
            if (app.Logo.EndRequested) return; // the program ends: nothing more of the batch
            first = false;
        }
        // One counter value for all files of a logo.
        app.Logo.RenderCounter = AddWrapping(app.Logo.RenderCounter, 1);
    }
    if (insane) app.Logo.Title = rememberedTitle;
}

void DrawTitleLine(AppState& app, Canvas& canvas) {
    canvas.SelectFont(app.UiFontLarge.get());
    canvas.SetColour(0, 0, 0);
    canvas.DrawText(u"Title: ", 10, 10);

    SettingsVector& settings = app.Logo.CurrentSettings;
    const std::u16string& title = app.Logo.Title;
    const int32_t spaceWidth = canvas.TextWidth(u" ");
    const int32_t textHeight = canvas.TextHeight();
    int32_t x = 120;
    int gapSlot = FirstGapFlag;
    for (const char16_t ch : title) {
        std::u16string_view shown(&ch, 1);
        if (ch == u' ') {
            if (settings[gapSlot] == 1) {
                shown = u"|";
            } else {
                shown = u"-";
                settings[gapSlot] = 0; // any value but 1 does not split, so show and store it as 0
            }
            // The gap test leaves the click in place for the buttons.
            if (app.PanelClick != 0 && x < app.PanelMouseX && app.PanelMouseX < x + spaceWidth && 10 < app.PanelMouseY &&
                app.PanelMouseY < 10 + textHeight) {
                settings[gapSlot] = 1 - settings[gapSlot];
                app.RedrawRequest = Redraw::Current;
            }
            // The 21st and every later space share the last flag.
            if (gapSlot < LastGapFlag) ++gapSlot;
        }
        canvas.DrawText(shown, x, 10);
        // Advance by the character itself, not by its marker, so the markers
        // stand where the spaces are.
        x = AddWrapping(x, canvas.TextWidth(std::u16string_view(&ch, 1)));
    }
}

void EditTitle(AppState& app, InputState& input) {
    std::u16string& title = app.Logo.Title;
    const char16_t typed = input.TakeCharacter();
    if (typed > 31) title.push_back(typed);

    // Delete is only asked when Backspace had nothing, so a Delete press in
    // the same frame waits for the next one.
    int32_t presses = input.TakeKeyPresses(KeyBackspace);
    if (presses == 0) presses = input.TakeKeyPresses(KeyDelete);
    if (presses != 0) {
        if (title.size() < 2 || input.KeyHeld(KeyLeftShift) || input.KeyHeld(KeyRightShift)) title.clear();
        if (title.size() > 1) RemoveLastCharacter(title);
    }
}

void RunPanel(AppState& app, Canvas& canvas, InputState& input, const AppHost& host) {
    DrawTitleLine(app, canvas);
    app.Logo.Random.SeedRandomFromClock(host.Render.Clock());
    canvas.SelectFont(app.UiFontSmall.get());
    RunButtons(app, canvas, host);
    EditTitle(app, input);
}

} // namespace glyphmint
