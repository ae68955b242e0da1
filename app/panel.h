// The control panel, drawn and handled in immediate mode.
//
// Once per frame the panel pass draws the title line with its clickable gap
// markers, the 29 buttons and the palette swatches over the panel background,
// tests the frame's click against the gaps and then against each button in
// drawing order, runs the action of the one button that takes the click, and
// finally applies keyboard editing to the title. It keeps no widgets and no
// state between frames: labels, swatches and markers are derived anew from
// CurrentSettings and the title every frame.
//
// The panel edits the title, the meaningful slots of CurrentSettings, the
// RenderCounter and the frame's RedrawRequest. Only the render buttons render
// at once (with saving); everything else asks the main loop for a preview.
//
// All positions are canvas pixels. A button is 140 x 24 with (x, y) its
// top-left corner; it reacts to the 139 x 23 pixels from (x + 1, y + 1) to
// (x + 139, y + 23), so the light line along its left and top edges misses
// and the dark line along its right and bottom edges counts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "platform/canvas.h"
#include "platform/input.h"

namespace glyphmint {

constexpr int32_t ButtonWidth = 140;
constexpr int32_t ButtonHeight = 24;

// Wrap limits of the stepping buttons.
constexpr int32_t FontIndexWrap = 5012;
constexpr int32_t PaletteCount = 32;
constexpr int32_t SeedLimit = 100000000;

// Whether the mouse lies in the reacting area of the button at (x, y).
bool ButtonContains(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY);

// Draws the button in the selected font and returns whether it takes the
// frame's click (which it then sets to 0, so no later button sees it).
bool DrawButton(AppState& app, Canvas& canvas, int32_t x, int32_t y, std::u16string_view label);

std::u16string_view ShadowSizeLabel(int32_t shadowSize);
std::u16string_view ShadowKindLabel(int32_t shadowKind);

enum class RenderSequence { Logo, Random, Insane, HdLogo, HdRandom, HdInsane };

// Clears and flips, then renders and saves one logo (Logo) or ten (the
// others) at scales 4 and 1, or 8, 4 and 1 for the HD ones, adding 1 to the
// RenderCounter after each logo. The Insane sequences make a new title for
// each logo and put the title from before the batch back at the end.
void RunRenderSequence(AppState& app, Canvas& canvas, const AppHost& host, RenderSequence sequence);

// The title line: "Title: " and then the title character by character, each
// space shown as its gap marker ("|" split, "-" not) and toggled by a click
// on it. A gap click sets RedrawRequest to 1 but leaves the click for the
// buttons, so a gap under a button both toggles and presses it.
void DrawTitleLine(AppState& app, Canvas& canvas);

// One typed character appended (codes above 31 only), then one Backspace or
// Delete press applied: removes the last character (a surrogate pair as a
// whole), empties a one-character title, and with a Shift key held clears
// the title.
void EditTitle(AppState& app, InputState& input);

// The whole panel pass of one frame, in order: title line, generator seeded
// from the clock, the buttons with their actions and fixed steps, the palette
// swatches, keyboard editing.
void RunPanel(AppState& app, Canvas& canvas, InputState& input, const AppHost& host);

} // namespace glyphmint
