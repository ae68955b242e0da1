/*
 * Runs the logo tool's control panel one simulated frame at a time and checks what a click, a key
 * press or a quiet frame leaves behind. A test sets up the application state, runs a pass with
 * PanelPass, ClickButton or IdlePass, then compares settings, title, redraw request or canvas
 * pixels with expected values. Randomised results are predicted by seeding a second generator from
 * the same clock reading and repeating the draws in the panel's order. The render tests go
 * further: they write real PNG files into a scratch folder and record the saves and screen flips
 * through host callbacks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/panel.h"
#include "app/save_log.h"
#include "app_test_support.h"
#include "platform/png_io.h"
#include "text/title.h"

namespace glyphmint {
namespace {

using testing::AppFixture;
using testing::ButtonSpot;
namespace spots = testing;

// ---------------------------------------------------------------------------
// Buttons: hit boxes, one taker per click, drawing.

struct EdgeCase {
    // Streamed into the failure message, because the loops over the table carry on after a
    // mismatch and the bare numbers would not tell which row failed.
    const char* Name;
    int32_t MouseX;
    int32_t MouseY;
    bool Hit;
};
// "Redraw" sits at (724, 10): its pixels run x 724..863 and y 10..33.
const EdgeCase RedrawEdges[] = {
    {"left highlight line", 724, 20, false},
    {"first column inside", 725, 20, true},
    {"top highlight line", 800, 10, false},
    {"first row inside", 800, 11, true},
    {"right dark line", 863, 20, true},
    {"right of the button", 864, 20, false},
    {"bottom dark line", 800, 33, true},
    {"below the button", 800, 34, false},
    {"top-left corner", 724, 10, false},
    {"bottom-right corner", 863, 33, true},
};

// With the button at (724, 10), x hits from 725 to 863 and y from 11 to 33, so 139 by 23 pixels
// react out of the 140 by 24 that are drawn.
TEST(ButtonContains, HighlightEdgesMissDarkEdgesCount) {
    for (const EdgeCase& c : RedrawEdges) EXPECT_EQ(ButtonContains(724, 10, c.MouseX, c.MouseY), c.Hit) << c.Name;
}

using Panel = AppFixture;

// Sends the same table through a whole panel pass, so the position at which the panel places
// Redraw is checked together with the hit test.
TEST_F(Panel, RedrawReactsExactlyInsideItsEdges) {
    for (const EdgeCase& c : RedrawEdges) {
        PanelPass(c.MouseX, c.MouseY);
        // Hits and misses alternate in the table, so a request left over from the row before would
        // fail here: "first column inside" gives Current and the next row, "top highlight line",
        // expects None.
        EXPECT_EQ(app->RedrawRequest, c.Hit ? Redraw::Current : Redraw::None) << c.Name;
        // A click nobody takes stays in PanelClick until the next capture.
        EXPECT_EQ(app->PanelClick, c.Hit ? 0 : 1) << c.Name;
    }
}

// Calls DrawButton directly instead of running a pass, so the mouse position and the click count
// are filled in by hand. Both buttons cover (100, 20), which leaves drawing order to decide who
// gets the click.
TEST_F(Panel, AClickIsTakenByOneButtonOnly) {
    app->PanelMouseX = 100;
    app->PanelMouseY = 20;
    app->PanelClick = 3; // several presses since the last frame still make one click
    // DrawButton both paints and reports the press. Taking the click sets PanelClick to 0, and
    // that is what makes the second call at the same spot return false.
    EXPECT_TRUE(DrawButton(*app, *canvas, 50, 10, u"First"));
    EXPECT_EQ(app->PanelClick, 0);
    EXPECT_FALSE(DrawButton(*app, *canvas, 50, 10, u"Second"));
}

TEST_F(Panel, ButtonHasHighlightFaceAndDarkEdges) {
    // The empty label keeps text off the face, so the pixels sampled below show only the frame and
    // the fill.
    DrawButton(*app, *canvas, 50, 10, u"");
    const uint32_t white = 0xFFFFFFFFu, black = 0xFF000000u, face = MakeArgb(255, 130, 130, 130);
    const Pixmap& buffer = canvas->Buffer();
    EXPECT_EQ(buffer.GetPixel(50, 10), white);
    EXPECT_EQ(buffer.GetPixel(188, 10), white);  // top line runs to x + 138
    EXPECT_EQ(buffer.GetPixel(50, 32), white);   // left line runs to y + 22
    // The top line stops at 50 + 138 = 188, so the upper right corner at x 189 belongs to the dark
    // right edge. In the same way the lower left corner at y 33 belongs to the dark bottom edge.
    EXPECT_EQ(buffer.GetPixel(189, 10), black);  // right edge
    EXPECT_EQ(buffer.GetPixel(50, 33), black);   // bottom edge
    EXPECT_EQ(buffer.GetPixel(189, 33), black);
    EXPECT_EQ(buffer.GetPixel(51, 11), face);
    EXPECT_EQ(buffer.GetPixel(188, 32), face);
    EXPECT_EQ(buffer.GetPixel(190, 20), black); // untouched canvas beyond it
}

// ---------------------------------------------------------------------------
// The title line's gaps.

// The mouse x that lies strictly inside the space that follows `prefix` on
// the title line, measured in the title font the panel uses.
int32_t GapMouseX(Canvas& canvas, const AppState& app, const std::u16string& prefix) {
    // Widths depend on the selected font, so this has to come before both measurements. The font
    // stays selected on the canvas afterwards.
    canvas.SelectFont(app.UiFontLarge.get());
    const int32_t space = canvas.TextWidth(u" ");
    EXPECT_GE(space, 2) << "the space must have inner pixels to click";
    // The title text starts at x 120. With a prefix 40 pixels wide and a space 8 wide this gives
    // 120 + 40 + 4 = 164, inside the space that begins at 160. A space 1 pixel wide would halve to
    // 0 and land on its left edge, hence the check above.
    return 120 + canvas.TextWidth(prefix) + space / 2;
}

// The gap reads the click without taking it, so PanelClick is still 1 after the pass. A second
// click on the same gap sets the flag back to 0.
TEST_F(Panel, GapClickTogglesItsFlagAndLeavesTheClickForTheButtons) {
    app->Logo.Title = u"Text Goes Here";
    const int32_t mouseX = GapMouseX(*canvas, *app, u"Text");
    PanelPass(mouseX, 20);
    EXPECT_EQ(app->Logo.CurrentSettings[FirstGapFlag], 1);
    EXPECT_EQ(app->Logo.CurrentSettings[FirstGapFlag + 1], 0);
    EXPECT_EQ(app->RedrawRequest, Redraw::Current);
    EXPECT_EQ(app->PanelClick, 1);
    PanelPass(mouseX, 20);
    EXPECT_EQ(app->Logo.CurrentSettings[FirstGapFlag], 0);
    // The line's top edge is outside, as with the buttons.
    PanelPass(mouseX, 10);
    EXPECT_EQ(app->Logo.CurrentSettings[FirstGapFlag], 0);
    EXPECT_EQ(app->RedrawRequest, Redraw::None);
}

// The title line shares its rows with the top buttons, so a long title can put a space beneath one
// of them. One click must then do both jobs: toggle the gap and press the button.
TEST_F(Panel, GapUnderAButtonTogglesAndPressesIt) {
    struct Case {
        const char* Name;
        ButtonSpot Button;
        Redraw Request;
    };
    const Case cases[] = {{"Redraw", spots::RedrawButton, Redraw::Current},
                          {"Draw Random", spots::DrawRandomButton, Redraw::Random}};
    for (const Case& c : cases) {
        // Grow a prefix of narrow letters until its following space lies
        // inside the button's reacting area.
        std::u16string prefix;
        int32_t mouseX = GapMouseX(*canvas, *app, prefix);
        // Stops at the first position at least 2 pixels right of the button's left edge, for
        // Redraw at x 726 or beyond. The limit of 500 letters ends the loop even if the letter had
        // no width.
        while (mouseX <= c.Button.X + 1 && prefix.size() < 500) {
            prefix += u'i';
            mouseX = GapMouseX(*canvas, *app, prefix);
        }
        // Confirms that the last letter did not carry the position past the button, and that the
        // loop did not end on its length limit. Without this the checks below would test the wrong
        // spot.
        ASSERT_TRUE(ButtonContains(c.Button.X, c.Button.Y, mouseX, 20)) << c.Name;
        // The prefix holds no space, so the measured gap is the title's first one and maps to
        // FirstGapFlag.
        app->Logo.Title = prefix + u" tail";
        // The previous case leaves this flag at 1, and another toggle would bring it to 0 instead
        // of the expected 1.
        app->Logo.CurrentSettings[FirstGapFlag] = 0;
        PanelPass(mouseX, 20);
        EXPECT_EQ(app->Logo.CurrentSettings[FirstGapFlag], 1) << c.Name;
        EXPECT_EQ(app->RedrawRequest, c.Request) << c.Name;
        EXPECT_EQ(app->PanelClick, 0) << c.Name;
    }
}

TEST_F(Panel, SpacesFromTheTwentyFirstShareTheLastFlag) {
    // Letters sit at even indices and the 25 spaces at odd ones, so space number n is at index 2n
    // - 1.
    std::u16string title = u"w";
    for (int i = 0; i < 25; ++i) title += u" w";
    app->Logo.Title = title;
    // Set beforehand so that a click wrongly counted for the neighbouring flag would show as a
    // change from 1 to 0.
    app->Logo.CurrentSettings[LastGapFlag - 1] = 1;
    // Click the 23rd space.
    size_t position = 0;
    // The first search starts at index 0 and later ones just past the space already found; without
    // that step the same space would be found again. The 23rd space ends up at index 45.
    for (int i = 0; i < 23; ++i) position = title.find(u' ', position + (i ? 1 : 0));
    PanelPass(GapMouseX(*canvas, *app, title.substr(0, position)), 20);
    EXPECT_EQ(app->Logo.CurrentSettings[LastGapFlag], 1);
    EXPECT_EQ(app->Logo.CurrentSettings[LastGapFlag - 1], 1);
    // The 25th space belongs to the same flag: clicking it turns it off again.
    const size_t last = title.rfind(u' ');
    PanelPass(GapMouseX(*canvas, *app, title.substr(0, last)), 20);
    EXPECT_EQ(app->Logo.CurrentSettings[LastGapFlag], 0);
}

// No click is involved: showing the title is enough to normalise the flag of a space that is
// present. A flag without a space keeps whatever value it holds, even a negative one.
TEST_F(Panel, FlagsOtherThanOneBecomeZeroWhenTheirSpaceIsShown) {
    SettingsVector& settings = app->Logo.CurrentSettings;
    app->Logo.Title = u"Text Goes Here";
    settings[FirstGapFlag] = 1;
    settings[FirstGapFlag + 1] = 2;
    settings[FirstGapFlag + 2] = 7; // no third space: not reached, not touched
    IdlePass();
    EXPECT_EQ(settings[FirstGapFlag], 1);
    EXPECT_EQ(settings[FirstGapFlag + 1], 0);
    EXPECT_EQ(settings[FirstGapFlag + 2], 7);

    app->Logo.Title = u"NoSpacesAtAll";
    settings[FirstGapFlag] = -4;
    IdlePass();
    EXPECT_EQ(settings[FirstGapFlag], -4);
}

TEST_F(Panel, GapMarkersShowTheFlags) {
    // "|" for a split space, "-" for the other, each drawn where its space is.
    app->Logo.Title = u"a b c";
    // The first space is split and shows "|", while the second flag keeps 0 and shows "-", so both
    // markers appear in one title.
    app->Logo.CurrentSettings[FirstGapFlag] = 1;
    auto expected = std::make_unique<Canvas>();
    // Both canvases get the same grey, since black text on a black canvas would make the
    // comparison pass whatever was drawn.
    for (Canvas* c : {canvas.get(), expected.get()}) {
        // The title line is black: give it a background to stand on.
        c->SetColour(128, 128, 128);
        c->FillRect(0, 0, WindowWidth, WindowHeight + 32);
    }
    IdlePass();
    // The reference is drawn with no font object selected, so the pictures match only while the
    // panel's title font renders the same way.
    expected->SelectFont(nullptr);
    expected->SetColour(0, 0, 0);
    expected->DrawText(u"Title: ", 10, 10);
    const std::pair<std::u16string_view, std::u16string_view> pieces[] = {
        {u"", u"a"}, {u"a", u"|"}, {u"a ", u"b"}, {u"a b", u"-"}, {u"a b ", u"c"}};
    // A piece is placed by the width of the real title text before it, spaces included. A marker
    // therefore takes the place of its space and does not shift the letters after it, however wide
    // it is itself.
    for (const auto& [before, shown] : pieces) expected->DrawText(shown, 120 + expected->TextWidth(before), 10);
    // The 700 columns end before the Redraw button at x 724, so the comparison covers the title
    // line without that button.
    EXPECT_EQ(canvas->Grab(0, 0, 700, 50), expected->Grab(0, 0, 700, 50));
}

// ---------------------------------------------------------------------------
// The stepping buttons and the fixed steps.

TEST_F(Panel, SteppingButtonsAndFixedStepsWrap) {
    struct Case {
        const char* Name;
        std::optional<ButtonSpot> Button; // none: a frame without a click, fixed steps only
        int Slot;
        int32_t Before;
        int32_t After;
    };
    // The slots wrap in different ways. Fonts run round a ring of 5012, so -3 becomes 5009 and a
    // step from 5012 gives 1. Palettes snap to the far end: 40 becomes 0 and -5 becomes 31. Seeds
    // below 0 become 100000000, while Next goes from 99999999 to 0 and from 100000000 to 1. Shadow
    // size returns to 1 once it passes 4, and shadow kind takes the remainder by 3, so 4 steps to
    // 5 and gives 2.
    const Case cases[] = {
        {"Prev Font at 0", spots::PrevFontButton, FontIndex, 0, 5011},
        {"Prev Font at 1", spots::PrevFontButton, FontIndex, 1, 0},
        {"Next Font at 5011", spots::NextFontButton, FontIndex, 5011, 0},
        {"Next Font at 5012", spots::NextFontButton, FontIndex, 5012, 1},
        {"font below 0 without click", std::nullopt, FontIndex, -3, 5009},
        {"Prev Palette at 0", spots::PrevPaletteButton, PaletteIndex, 0, 31},
        {"Next Palette at 31", spots::NextPaletteButton, PaletteIndex, 31, 0},
        {"Next Palette at 5", spots::NextPaletteButton, PaletteIndex, 5, 6},
        {"palette above 31 without click", std::nullopt, PaletteIndex, 40, 0},
        {"palette below 0 without click", std::nullopt, PaletteIndex, -5, 31},
        {"Prev Colours at 0", spots::PrevColoursButton, ColourSeed, 0, 100000000},
        {"Next Colours at 99999999", spots::NextColoursButton, ColourSeed, 99999999, 0},
        {"Next Colours at 100000000", spots::NextColoursButton, ColourSeed, 100000000, 1},
        {"Prev Layout at 0", spots::PrevLayoutButton, LayoutSeed, 0, 100000000},
        {"Next Layout at 99999999", spots::NextLayoutButton, LayoutSeed, 99999999, 0},
        {"Next Layout at 100000000", spots::NextLayoutButton, LayoutSeed, 100000000, 1},
        {"Prev Layers at 0", spots::PrevLayersButton, LayerSeed, 0, 100000000},
        {"Next Layers at 99999999", spots::NextLayersButton, LayerSeed, 99999999, 0},
        {"Next Layers at 100000000", spots::NextLayersButton, LayerSeed, 100000000, 1},
        {"seed above the limit without click", std::nullopt, LayerSeed, 100000001, 0},
        {"seed below 0 without click", std::nullopt, ColourSeed, -1, 100000000},
        {"Next Layers at int32 max", spots::NextLayersButton, LayerSeed, INT32_MAX, 100000000},
        {"shadow size 1 steps to 2", spots::ShadowSizeButton, ShadowSize, 1, 2},
        {"shadow size 4 steps to 1", spots::ShadowSizeButton, ShadowSize, 4, 1},
        {"shadow size 0 steps to 1", spots::ShadowSizeButton, ShadowSize, 0, 1},
        {"shadow size 9 steps to 1", spots::ShadowSizeButton, ShadowSize, 9, 1},
        {"shadow kind 0 steps to 1", spots::ShadowKindButton, ShadowKind, 0, 1},
        {"shadow kind 2 steps to 0", spots::ShadowKindButton, ShadowKind, 2, 0},
        {"shadow kind 4 steps to 2", spots::ShadowKindButton, ShadowKind, 4, 2},
    };
    for (const Case& c : cases) {
        // A new state for each case keeps an earlier slot value or redraw request from leaking
        // into the next one.
        app = std::make_unique<AppState>();
        app->Logo.CurrentSettings[c.Slot] = c.Before;
        if (c.Button)
            ClickButton(*c.Button);
        else
            IdlePass();
        EXPECT_EQ(app->Logo.CurrentSettings[c.Slot], c.After) << c.Name;
        // Bringing a value back into range during a quiet frame changes the slot without asking
        // for a redraw; only the button press does that.
        EXPECT_EQ(app->RedrawRequest, c.Button ? Redraw::Current : Redraw::None) << c.Name;
    }
}

TEST_F(Panel, RandomButtonsDrawFromTheGeneratorSeededByTheFrameClock) {
    struct Case {
        const char* Name;
        ButtonSpot Button;
        int Slot;
        // Both ends are inclusive and must be the exact bounds the panel uses. A different range
        // would make the replayed draw disagree even when the seed is right.
        int32_t Low;
        int32_t High;
    };
    const Case cases[] = {
        {"Random Font", spots::RandomFontButton, FontIndex, 1024, 5012},
        {"Random Palette", spots::RandomPaletteButton, PaletteIndex, 0, 31},
        {"Random Colours", spots::RandomColoursButton, ColourSeed, 0, 100000000},
        {"Random Layout", spots::RandomLayoutButton, LayoutSeed, 0, 100000000},
        {"Random Layers", spots::RandomLayersButton, LayerSeed, 0, 100000000},
    };
    for (const Case& c : cases) {
        // The readings include 0, the first value above the signed 32-bit range and the largest
        // unsigned one, so a seed mangled by a signed conversion would show.
        for (uint32_t reading : {0u, 1u, 77u, 5000u, 2147483648u, 4294967295u}) {
            Clock = reading;
            ClickButton(c.Button);
            RandomGenerator replay;
            replay.SeedRandomFromClock(reading);
            const int32_t value = app->Logo.CurrentSettings[c.Slot];
            // The replay makes just one draw after seeding, so this also demands that the panel
            // draws nothing else from the generator before the button does.
            EXPECT_EQ(value, replay.RandomInt(c.Low, c.High)) << c.Name << " at " << reading;
            EXPECT_GE(value, c.Low) << c.Name;
            EXPECT_LE(value, c.High) << c.Name;
            EXPECT_EQ(app->RedrawRequest, Redraw::Current) << c.Name;
        }
    }
}

TEST_F(Panel, RandomShadowAndRandomGapsDrawInSlotOrder) {
    Clock = 123456;
    RandomGenerator replay;
    replay.SeedRandomFromClock(Clock);
    ClickButton(spots::RandomShadowButton);
    // The kind is drawn first and the size second. Swapping these two lines, or the matching draws
    // in the panel, would pair each slot with the wrong number of the sequence.
    EXPECT_EQ(app->Logo.CurrentSettings[ShadowKind], replay.RandomInt(0, 2));
    EXPECT_EQ(app->Logo.CurrentSettings[ShadowSize], replay.RandomInt(1, 4));

    // The clock has not moved, so the second click seeds from 123456 again. The replay has to
    // start over too, or it would continue from its third draw.
    replay.SeedRandomFromClock(Clock);
    ClickButton(spots::RandomGapsButton);
    for (int slot = FirstGapFlag; slot <= LastGapFlag; ++slot)
        EXPECT_EQ(app->Logo.CurrentSettings[slot], replay.RandomInt(0, 1)) << slot;
}

TEST_F(Panel, RandomTitleThenRandomisesBothSettingVectors) {
    Clock = 98765;
    app->Logo.WorkingSettings[31] = 5; // copied over by RandomiseCurrentSettings
    ClickButton(spots::RandomTitleButton);
    RandomGenerator replay;
    replay.SeedRandomFromClock(Clock);
    // The frame seeds once; GenerateTitle reseeds from the same reading and
    // the settings continue from where its nine draws left the generator.
    EXPECT_EQ(app->Logo.Title, GenerateTitle(replay, Clock));
    SettingsVector expected;
    // The value 5 was put into WorkingSettings only, so CurrentSettings can match this vector only
    // if slots beyond the randomised ones are carried across as well.
    expected[31] = 5;
    RandomiseSettings(expected, replay);
    EXPECT_EQ(app->Logo.CurrentSettings, expected);
    EXPECT_EQ(app->Logo.WorkingSettings, expected);
    EXPECT_EQ(app->RedrawRequest, Redraw::Current);

    // "Randomise All" keeps the title.
    const std::u16string title = app->Logo.Title;
    Clock = 4242;
    ClickButton(spots::RandomiseAllButton);
    replay.SeedRandomFromClock(Clock);
    // Reuses the vector from the first press: the slots that RandomiseSettings draws are
    // overwritten and the others stay, just as in the panel's own settings.
    RandomiseSettings(expected, replay);
    EXPECT_EQ(app->Logo.CurrentSettings, expected);
    EXPECT_EQ(app->Logo.Title, title);
}

// The two buttons differ only in the request they leave for the renderer. The nonzero layout seed
// makes an accidental reset or randomising of the settings visible in the last check.
TEST_F(Panel, DrawRandomAndRedrawOnlyRequest) {
    app->Logo.CurrentSettings[LayoutSeed] = 17;
    const SettingsVector before = app->Logo.CurrentSettings;
    ClickButton(spots::DrawRandomButton);
    EXPECT_EQ(app->RedrawRequest, Redraw::Random);
    ClickButton(spots::RedrawButton);
    EXPECT_EQ(app->RedrawRequest, Redraw::Current);
    EXPECT_EQ(app->Logo.CurrentSettings, before);
}

// ---------------------------------------------------------------------------
// Labels and swatches.

TEST(ShadowLabels, FollowTheSlotValues) {
    // Values outside 1 to 4 fall back to the first label, so 0, 5 and -2 all read "Thin Shadow".
    // The kinds below do the same outside 0 to 2, with "No Shadow".
    const std::pair<int32_t, std::u16string_view> sizes[] = {
        {1, u"Thin Shadow"}, {2, u"Medium Shadow"}, {3, u"Large Shadow"}, {4, u"Epic Shadow"},
        {0, u"Thin Shadow"}, {5, u"Thin Shadow"},   {-2, u"Thin Shadow"},
    };
    for (const auto& [value, label] : sizes) EXPECT_EQ(ShadowSizeLabel(value), label) << value;
    const std::pair<int32_t, std::u16string_view> kinds[] = {
        {0, u"No Shadow"}, {1, u"Drop Shadow"}, {2, u"Full Shadow"}, {3, u"No Shadow"}, {-1, u"No Shadow"},
    };
    for (const auto& [value, label] : kinds) EXPECT_EQ(ShadowKindLabel(value), label) << value;
}

// Checks labels by comparing pixels: the same label is drawn alone on a clean canvas and must
// equal the rectangle cut from the panel. Both sides need the same font for that to work.
class PanelLabels : public AppFixture {
protected:
    // What a button with this label looks like, drawn alone.
    Pixmap ButtonImage(std::u16string_view label) {
        auto reference = std::make_unique<Canvas>();
        // A separate state with no pending click, so drawing the reference cannot take a click
        // from the state under test or change it.
        AppState idle;
        reference->SelectFont(app->UiFontSmall.get());
        DrawButton(idle, *reference, 0, 0, label);
        return reference->Grab(0, 0, ButtonWidth, ButtonHeight);
    }
    Pixmap Shown(ButtonSpot button) { return canvas->Grab(button.X, button.Y, ButtonWidth, ButtonHeight); }
};

// A button paints its label before its click changes the slot, so the frame of the click still
// shows the old value and the following quiet frame shows the new one.
TEST_F(PanelLabels, ShadowButtonsShowTheValueFromBeforeTheClick) {
    app->Logo.CurrentSettings[ShadowSize] = 2;
    app->Logo.CurrentSettings[ShadowKind] = 2;
    // If these two labels produced the same pixels, the comparisons below would pass with either
    // of them and prove nothing.
    ASSERT_NE(ButtonImage(u"Medium Shadow"), ButtonImage(u"Large Shadow"));

    ClickButton(spots::ShadowSizeButton);
    EXPECT_EQ(app->Logo.CurrentSettings[ShadowSize], 3);
    EXPECT_EQ(Shown(spots::ShadowSizeButton), ButtonImage(u"Medium Shadow"));
    IdlePass();
    EXPECT_EQ(Shown(spots::ShadowSizeButton), ButtonImage(u"Large Shadow"));

    ClickButton(spots::ShadowKindButton);
    EXPECT_EQ(app->Logo.CurrentSettings[ShadowKind], 0);
    EXPECT_EQ(Shown(spots::ShadowKindButton), ButtonImage(u"Full Shadow"));
    IdlePass();
    EXPECT_EQ(Shown(spots::ShadowKindButton), ButtonImage(u"No Shadow"));
    EXPECT_EQ(Shown(spots::RenderInsaneButton), ButtonImage(u"Render Insane"));
}

TEST_F(Panel, SwatchesShowTheCurrentPaletteWithoutItsAlpha) {
    // The entry number goes into the green channel, which makes all 256 colours distinct, so a
    // swatch taken from a wrong index cannot match by chance.
    for (int32_t entry = 0; entry < 256; ++entry) {
        // Alpha 0 in the table: the panel shows red, green and blue only.
        app->Logo.Palette[static_cast<size_t>(entry)] = static_cast<int32_t>(MakeArgb(0, 255 - entry / 8, entry, 3));
    }
    // The second number is the palette whose colours must appear. For 40 that is 0, so the value
    // is brought into range before the strip is painted in the same frame.
    for (const auto& [palette, shown] : {std::pair{3, 3}, std::pair{40, 0}}) {
        app->Logo.CurrentSettings[PaletteIndex] = palette;
        IdlePass();
        for (int32_t i = 0; i < 8; ++i) {
            // A palette is eight consecutive entries: number 3 uses entries 24 to 31. The alpha
            // bits are forced on because the canvas pixels are opaque while the table holds alpha
            // 0.
            const uint32_t expected = static_cast<uint32_t>(app->Logo.Palette[static_cast<size_t>(shown * 8 + i)]) |
                                      0xFF000000u;
            // Swatches are 32 pixels wide and follow one another without a gap, the first covering
            // x 574 to 605 and the last 798 to 829. Testing two opposite corners fixes both width
            // and height.
            const int32_t left = 574 + 32 * i;
            EXPECT_EQ(canvas->Buffer().GetPixel(left, 376), expected) << palette << " " << i;
            EXPECT_EQ(canvas->Buffer().GetPixel(left + 31, 383), expected) << palette << " " << i;
        }
        // Directly under the strip the panel draws nothing.
        EXPECT_EQ(canvas->Buffer().GetPixel(574, 384), 0xFF000000u);
    }
}

// ---------------------------------------------------------------------------
// Keyboard editing.

TEST_F(Panel, KeyboardEditsTheTitle) {
    struct Case {
        const char* Name;
        std::u16string Before;
        std::u16string Typed;
        int BackspacePresses;
        int DeletePresses;
        int32_t ShiftHeld; // 0 none, else the key code held
        std::u16string After;
    };
    // Removal takes two units only when the title ends in a high half followed by a low half; a
    // lone or reversed half counts as one character. The literals that continue with letters after
    // a pair are split in two, because a and b are hex digits and would otherwise be read as part
    // of the escape before them.
    const Case cases[] = {
        {"printable character appended", u"Logo", u"s", 0, 0, 0, u"Logos"},
        {"control codes add nothing", u"Logo", u"\b", 0, 0, 0, u"Logo"},
        {"code 31 adds nothing", u"Logo", u"\x1f", 0, 0, 0, u"Logo"},
        {"non-ASCII character appended", u"Caf", u"\u00e9", 0, 0, 0, u"Caf\u00e9"},
        {"backspace removes the last character", u"Logo", u"", 1, 0, 0, u"Log"},
        {"delete removes the last character", u"Logo", u"", 0, 1, 0, u"Log"},
        {"many presses still remove one", u"Logo", u"", 3, 0, 0, u"Log"},
        {"left shift clears", u"A long title", u"", 1, 0, KeyLeftShift, u""},
        {"right shift with delete clears", u"A long title", u"", 0, 1, KeyRightShift, u""},
        {"one character empties", u"L", u"", 1, 0, 0, u""},
        {"empty stays empty", u"", u"", 1, 0, 0, u""},
        {"typed then removed in one frame", u"Logo", u"x", 1, 0, 0, u"Logo"},
        // U+1F600 is held as the pair D83D DE00 and goes as one character.
        {"backspace removes a whole pair", u"Smile\xD83D\xDE00", u"", 1, 0, 0, u"Smile"},
        {"delete removes a whole pair", u"Smile\xD83D\xDE00", u"", 0, 1, 0, u"Smile"},
        {"a title of one pair empties", u"\xD83D\xDE00", u"", 1, 0, 0, u""},
        {"plain text after a pair loses one", u"\xD83D\xDE00" u"ab", u"", 1, 0, 0, u"\xD83D\xDE00" u"a"},
        {"a lone high half goes alone", u"Ab\xD83D", u"", 1, 0, 0, u"Ab"},
        {"a lone low half goes alone", u"Ab\xDE00", u"", 1, 0, 0, u"Ab"},
        {"a reversed pair loses its last half", u"A\xDE00\xD83D", u"", 1, 0, 0, u"A\xDE00"},
        {"two pairs lose the last", u"\xD83D\xDE00\xD83D\xDE01", u"", 1, 0, 0, u"\xD83D\xDE00"},
    };
    for (const Case& c : cases) {
        // Starts with no keys held and nothing queued. The Shift cases do not release their key,
        // so without this the next removal would clear the whole title.
        input = InputState{};
        app->Logo.Title = c.Before;
        for (char16_t ch : c.Typed) input.TypeCharacter(ch);
        for (int i = 0; i < c.BackspacePresses; ++i) {
            input.KeyDown(KeyBackspace);
            input.KeyUp(KeyBackspace);
        }
        for (int i = 0; i < c.DeletePresses; ++i) {
            input.KeyDown(KeyDelete);
            input.KeyUp(KeyDelete);
        }
        // Pressed after Backspace or Delete has already been released, so the title is cleared
        // according to whether Shift is down when the frame runs, not when the other key was
        // struck.
        if (c.ShiftHeld) input.KeyDown(c.ShiftHeld);
        IdlePass();
        EXPECT_EQ(app->Logo.Title, c.After) << c.Name;
        EXPECT_EQ(app->RedrawRequest, Redraw::None) << c.Name; // typing alone does not re-render
    }
}

TEST_F(Panel, OneCharacterAndOneRemovalPerFrame) {
    app->Logo.Title = u"Logo";
    for (char16_t ch : std::u16string(u"abc")) input.TypeCharacter(ch);
    input.KeyDown(KeyBackspace);
    input.KeyDown(KeyDelete); // same frame as Backspace: waits for the next frame
    IdlePass();
    EXPECT_EQ(app->Logo.Title, u"Logo"); // "a" appended, then removed
    IdlePass();
    EXPECT_EQ(app->Logo.Title, u"Logo"); // "b" appended, the Delete press removes it
    IdlePass();
    EXPECT_EQ(app->Logo.Title, u"Logoc");
    // The queue is empty by now, while Backspace and Delete were not released. The title stays as
    // it is, so a held key counts as one press and does not repeat every frame.
    IdlePass();
    EXPECT_EQ(app->Logo.Title, u"Logoc");
}

// ---------------------------------------------------------------------------
// The render sequences, with real renders into a scratch folder.

// Clock readings whose random settings have no shadow, so that the batch
// renders stay quick; successive readings still give different settings.
std::vector<uint32_t> ShadowlessClockReadings(size_t count) {
    std::vector<uint32_t> readings;
    for (uint32_t reading = 1; readings.size() < count; ++reading) {
        // A new generator for each candidate reading, seeded as a frame seeds its own, so the
        // settings tested here are those the reading itself produces.
        RandomGenerator rng;
        rng.SeedRandomFromClock(reading);
        SettingsVector settings;
        RandomiseSettings(settings, rng);
        if (settings[ShadowKind] == 0) readings.push_back(reading);
    }
    return readings;
}

// Gives the render tests real fonts, an output folder and a fixed name stamp, and records what the
// renderer reports. Flip counts the frames shown, and Saved adds a log line for each file written.
class RenderButtons : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        testing::CopyDejaVuFonts(dir.Path() / "fonts", {"DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"});
        std::filesystem::create_directories(dir.Path() / "Output");
        // The trailing slash matters, as file names are appended to these folder strings directly.
        app->Logo.FontsDir = dir.Slash() + "fonts/";
        app->Logo.OutputDir = dir.Slash() + "Output/";
        app->Logo.StartupStamp = "01 Jan 202400 00 00";
        SettingsVector& settings = app->Logo.CurrentSettings;
        settings[ShadowKind] = 0;
        settings[ShadowSize] = 1;
        settings[FontIndex] = 1;
        settings[LayoutSeed] = 11;
        settings[ColourSeed] = 22;
        settings[LayerSeed] = 33;
        // Switches on the second gap of the default title "Text Goes Here", so the settings
        // include a flag that differs from its neighbours.
        settings[FirstGapFlag + 1] = 1;
        ClockSequence = ShadowlessClockReadings(16);
        host.Flip = [this](const Canvas& c) {
            ++Flips;
            // Once a flipped frame has a pixel that is not opaque black this stays false, and the
            // pixel scan is skipped for later flips.
            FlippedBlack = FlippedBlack && std::all_of(c.Buffer().Pixels.begin(), c.Buffer().Pixels.end(),
                                                       [](uint32_t p) { return p == 0xFF000000u; });
        };
        // The line is formatted at the moment of saving, so it captures the title and settings in
        // force just then. A batch that restores them afterwards does not alter what was recorded.
        host.Render.Saved = [this](const std::string& path) { Log.push_back(FormatSaveLogLine(path, app->Logo)); };
    }

    std::string FileName(int counter, int scale) const {
        char tail[32];
        // Counter 7 at scale 4 gives "_007_4.png". The three digits are a minimum, so 1000 gives
        // "_1000_4.png". Even two ints of 11 characters fit the 32 bytes, needing 29 with the
        // terminator.
        std::snprintf(tail, sizeof tail, "_%03d_%d.png", counter, scale);
        return app->Logo.StartupStamp + tail;
    }
    std::set<std::string> OutputFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "Output"))
            names.insert(entry.path().filename().string());
        return names;
    }
    void ExpectImageSize(int counter, int scale) {
        Pixmap image;
        std::string error;
        const std::string path = (dir.Path() / "Output" / FileName(counter, scale)).string();
        // A fatal check in a helper leaves only the helper, so the calling test goes on, but the
        // size checks below are skipped for an image that could not be read.
        ASSERT_TRUE(testing::Unpack(ReadPngFile(path), image, error)) << error;
        // A logo is 256 by 128 at scale 1, so scale 4 must give 1024 by 512 and scale 8 2048 by
        // 1024.
        EXPECT_EQ(image.Width, 256 * scale) << path;
        EXPECT_EQ(image.Height, 128 * scale) << path;
    }
    // The log lines split into their three fields.
    std::vector<std::vector<std::string>> LogFields() const {
        std::vector<std::vector<std::string>> rows;
        for (const std::string& line : Log) {
            std::vector<std::string> fields;
            size_t start = 0;
            // Cuts at each tab and moves the start just past it; the text after the last tab is
            // added once the loop ends. Empty fields are kept, so the column positions hold.
            for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                fields.push_back(line.substr(start, tab - start));
            fields.push_back(line.substr(start));
            rows.push_back(fields);
        }
        return rows;
    }

    testing::ScratchDir dir;
    int Flips = 0;
    // Starts as true and would stay so without any flip, so it means something only together with
    // the check on Flips.
    bool FlippedBlack = true;
    std::vector<std::string> Log;
};

TEST_F(RenderButtons, RenderLogoThenHdLogoSaveEverySizeUnderOneCounterEach) {
    const SettingsVector before = app->Logo.CurrentSettings;
    // The logged code names the font file the index picked.
    const std::string font = SelectFontFile(app->Logo.FontsDir, 1);
    ASSERT_FALSE(font.empty());
    const std::string code = FormatSettingsCode(before, font);
    ClickButton(spots::RenderLogoButton);
    EXPECT_EQ(app->Logo.RenderCounter, 1);
    EXPECT_EQ(app->RedrawRequest, Redraw::Current);
    // One flip per click, with a completely black frame, although two files are written.
    EXPECT_EQ(Flips, 1);
    EXPECT_TRUE(FlippedBlack);
    EXPECT_EQ(OutputFiles(), (std::set<std::string>{FileName(0, 4), FileName(0, 1)}));
    ExpectImageSize(0, 4);
    ExpectImageSize(0, 1);

    // The second click uses counter 1 for all three of its sizes. The files of the first click
    // must still be there, hence the combined set of five names.
    ClickButton(spots::HdLogoButton);
    EXPECT_EQ(app->Logo.RenderCounter, 2);
    EXPECT_EQ(OutputFiles(), (std::set<std::string>{FileName(0, 4), FileName(0, 1), FileName(1, 8), FileName(1, 4),
                                                    FileName(1, 1)}));
    ExpectImageSize(1, 8);
    ExpectImageSize(1, 4);
    ExpectImageSize(1, 1);
    EXPECT_EQ(app->Logo.CurrentSettings, before);

    // Every file is logged in saving order with the title and the code of the
    // settings it was rendered from.
    const std::vector<std::vector<std::string>> expected = {
        {app->Logo.OutputDir + FileName(0, 4), "Text Goes Here", code},
        {app->Logo.OutputDir + FileName(0, 1), "Text Goes Here", code},
        {app->Logo.OutputDir + FileName(1, 8), "Text Goes Here", code},
        {app->Logo.OutputDir + FileName(1, 4), "Text Goes Here", code},
        {app->Logo.OutputDir + FileName(1, 1), "Text Goes Here", code},
    };
    EXPECT_EQ(LogFields(), expected);
}

TEST_F(RenderButtons, TakenNamesMoveTheSavesOnToTheNextFreeCounterAndStay) {
    // Another Glyphmint started in the same second saved logo 0 at scale 4,
    // and logo 1 at scale 1.
    for (const std::string& taken : {FileName(0, 4), FileName(1, 1)}) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the render looks for a free name.
        std::ofstream(app->Logo.OutputDir + taken) << "another run's logo";
    }
    ClickButton(spots::RenderLogoButton);
    // Scale 4 found 000 taken and took 001; scale 1 followed it to 001,
    // found that taken too and took 002.
    EXPECT_EQ(OutputFiles(),
              (std::set<std::string>{FileName(0, 4), FileName(1, 1), FileName(1, 4), FileName(2, 1)}));
    // The counter ends one past the highest number used, here 2, so the next render does not start
    // on a name that is already taken.
    EXPECT_EQ(app->Logo.RenderCounter, 3);
    for (const std::string& taken : {FileName(0, 4), FileName(1, 1)}) {
        std::ifstream in(app->Logo.OutputDir + taken);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "another run's logo") << taken;
    }
    ExpectImageSize(1, 4);
    ExpectImageSize(2, 1);
    // Fatal, because the lines below index both rows directly.
    ASSERT_EQ(LogFields().size(), 2u);
    EXPECT_EQ(LogFields()[0][0], app->Logo.OutputDir + FileName(1, 4));
    EXPECT_EQ(LogFields()[1][0], app->Logo.OutputDir + FileName(2, 1));
}

TEST_F(RenderButtons, RenderRandomSavesTenLogosEachFromOneFreshSet) {
    const SettingsVector before = app->Logo.CurrentSettings;
    app->Logo.RenderCounter = 998; // past 999 the counter piece grows a digit, so no name repeats
    ClickButton(spots::RenderRandomButton);
    // Ten logos take ten counters: 998 + 10 = 1008, with 1007 as the last one used.
    EXPECT_EQ(app->Logo.RenderCounter, 1008);
    EXPECT_EQ(app->Logo.CurrentSettings, before);
    EXPECT_EQ(Flips, 1);

    std::set<std::string> expectedFiles;
    for (int counter : {998, 999, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007}) {
        expectedFiles.insert(FileName(counter, 4));
        expectedFiles.insert(FileName(counter, 1));
    }
    EXPECT_EQ(OutputFiles(), expectedFiles);

    const auto rows = LogFields();
    ASSERT_EQ(rows.size(), 20u);
    std::set<std::string> codes;
    for (size_t logo = 0; logo < 10; ++logo) {
        // The two sizes of a logo are logged one after the other, large first, so logo 3 has rows
        // 6 and 7.
        const auto& large = rows[2 * logo];
        const auto& small = rows[2 * logo + 1];
        EXPECT_EQ(large[2], small[2]) << "both sizes of logo " << logo << " share their settings";
        EXPECT_NE(large[2], FormatSettingsCode(before));
        EXPECT_EQ(large[1], "Text Goes Here");
        codes.insert(large[2]);
    }
    EXPECT_GT(codes.size(), 1u) << "each logo draws its own settings";
}

TEST_F(RenderButtons, InsaneBatchesMakeNewTitlesAndRestoreTheOldOne) {
    struct Case {
        const char* Name;
        ButtonSpot Button;
        std::vector<int> Scales;
    };
    const Case cases[] = {
        {"Render Insane", spots::RenderInsaneButton, {4, 1}},
        {"HD Insane", spots::HdInsaneButton, {8, 4, 1}},
    };
    for (const Case& c : cases) {
        // Log, folder and counter are all reset between the batches. Files left by Render Insane
        // would occupy names such as counter 0 at scale 4 and push the HD saves on to later
        // numbers.
        Log.clear();
        std::filesystem::remove_all(dir.Path() / "Output");
        std::filesystem::create_directories(dir.Path() / "Output");
        app->Logo.RenderCounter = 0;
        app->Logo.Title = u"My Own Title";
        ClickButton(c.Button);
        EXPECT_EQ(app->Logo.Title, u"My Own Title") << c.Name;
        EXPECT_EQ(app->Logo.RenderCounter, 10) << c.Name;
        EXPECT_EQ(app->RedrawRequest, Redraw::Current) << c.Name;
        EXPECT_EQ(OutputFiles().size(), 10 * c.Scales.size()) << c.Name;
        const auto rows = LogFields();
        ASSERT_EQ(rows.size(), 10 * c.Scales.size()) << c.Name;
        for (size_t i = 0; i < rows.size(); ++i) {
            // With three scales, row 7 belongs to counter 7 / 3 = 2 and to scale index 7 % 3 = 1,
            // which is scale 4. The first row of that logo is 7 - 1 = 6.
            const int counter = static_cast<int>(i / c.Scales.size());
            const int scale = c.Scales[i % c.Scales.size()];
            EXPECT_EQ(rows[i][0], app->Logo.OutputDir + FileName(counter, scale)) << c.Name;
            // The old title is back by the time the click returns, so only the lines logged during
            // the batch can show that other titles were rendered.
            EXPECT_NE(rows[i][1], "My Own Title") << c.Name;
            // All sizes of one logo share its generated title and settings.
            const auto& first = rows[i - i % c.Scales.size()];
            EXPECT_EQ(rows[i][1], first[1]) << c.Name;
            EXPECT_EQ(rows[i][2], first[2]) << c.Name;
        }
        ExpectImageSize(9, c.Scales.front());
    }
}

TEST_F(RenderButtons, HdRandomSavesThreeSizesPerLogo) {
    ClickButton(spots::HdRandomButton);
    EXPECT_EQ(app->Logo.RenderCounter, 10);
    std::set<std::string> expectedFiles;
    for (int counter = 0; counter < 10; ++counter) {
        for (int scale : {8, 4, 1}) expectedFiles.insert(FileName(counter, scale));
    }
    EXPECT_EQ(OutputFiles(), expectedFiles);
}

TEST_F(RenderButtons, PanelDrawsItsLaterButtonsInTheSmallFontAfterARender) {
    // The renders leave their own (released) fonts behind; the buttons after
    // the render button must still be drawn with the panel's label font.
    // A face unlike the built-in one, so that a wrong font shows.
    app->UiFontSmall = Font::Load(std::string(testing::DejaVuDir) + "DejaVuSerif.ttf", 14);
    ASSERT_TRUE(app->UiFontSmall);
    ClickButton(spots::RenderLogoButton);
    auto reference = std::make_unique<Canvas>();
    AppState idle;
    reference->SelectFont(app->UiFontSmall.get());
    // Drawn at the button's real panel position, so the same rectangle can be cut from both
    // canvases. This button comes after Render Logo in the frame and would show a font left
    // selected by the render.
    DrawButton(idle, *reference, spots::HdInsaneButton.X, spots::HdInsaneButton.Y, u"HD Insane");
    EXPECT_EQ(canvas->Grab(spots::HdInsaneButton.X, spots::HdInsaneButton.Y, ButtonWidth, ButtonHeight),
              reference->Grab(spots::HdInsaneButton.X, spots::HdInsaneButton.Y, ButtonWidth, ButtonHeight));
}

} // namespace
} // namespace glyphmint
