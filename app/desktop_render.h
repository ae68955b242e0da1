// The desktop program's render: the title and settings it holds in
// LogoState, rendered through RenderLogoImage with the window's progress
// shown word by word, Escape ending the program and each saved file logged.
//
// LogoState is the program's shared state, a plain struct that a test can
// make afresh; what the render needs from the outside world (clock, screen,
// keyboard, sleep, process end) comes through RenderHost, whose empty members
// mean "headless": no presenting, no Escape, no pause.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/pixmap.h"
#include "render/losses.h"
#include "render/renderer.h"
#include "state/random.h"
#include "state/settings.h"

namespace glyphmint {

// What RenderLogo does with the files of a render.
enum class Saving { Preview, SaveWithProgress };
// Which settings RenderLogo renders.
enum class RenderMode { Current, Random, Working };

struct LogoState {
    std::u16string Title = u"Text Goes Here";
    SettingsVector CurrentSettings;
    SettingsVector WorkingSettings;
    RandomGenerator Random;
    PaletteTable Palette{};
    int32_t RenderCounter = 0;
    std::string StartupStamp;

    std::string FontsDir = "fonts/";   // ends in '/'
    std::string OutputDir = "Output/"; // ends in '/'

    // Render state, left in place after each render.
    int32_t FrameWidth = 2048;
    int32_t FrameHeight = 1024;
    Pixmap LogoPixmap;
    Pixmap PreviewImage;               // made only when MakePreview is set
    bool MakePreview = true;
    RenderPath Path = RenderPath::Fast;
    std::vector<std::u16string> TitleWords; // WordCount words in title order
    std::vector<int32_t> LayerOrder;        // per layer, bottom first: the word's title position from 0
    int32_t WordCount = 0;
    std::string LastFontFile;          // the last render's font file, "builtin" for the built-in font ("" before any)
    LogoLosses LastLosses;             // what the last render could not draw as asked
    std::string LastSavedPath;         // path of the last file SaveLogo wrote ("" when none)
    std::string LastSaveError;         // why the last save failed ("" after a success)
    bool MissingOutputReported = false; // the missing output folder was reported since the last success
    bool NoFontReported = false;        // the empty fonts folder was reported by this state
    // Escape was held when a render reached its early test: that render
    // stopped before loading a font or saving, and the program is to end
    // before anything else is drawn, rendered or printed. Whoever called
    // RenderLogo returns at once; the main loop then ends with status 0.
    bool EndRequested = false;
};

struct RenderHost {
    std::function<uint32_t()> Clock;          // the millisecond clock; must be set
    std::function<bool()> EscapeHeld;         // empty: never held
    std::function<void(const Canvas&)> Present; // present without waiting; empty: headless
    std::function<void(int32_t)> Sleep;       // empty: no pause
    std::function<void(const std::string&)> Saved; // told each written file's path; may be empty
};

// scale is clamped to 1..8. Saving::SaveWithProgress presents the canvas
// after each word with the render counter drawn on it, and writes the file
// named by SaveLogo. RenderMode::Current renders CurrentSettings,
// RenderMode::Random fresh random settings, RenderMode::Working
// WorkingSettings as they stand. The canvas is the window's: it holds the
// last word (and, when presented, the counter) afterwards. Escape held at
// the render's early test stops it and sets state.EndRequested.
void RenderLogo(LogoState& state, Canvas& canvas, const RenderHost& host, int32_t scale, Saving saving,
                RenderMode mode);

// Writes state.LogoPixmap under LogoFileName(state.OutputDir,
// state.StartupStamp, state.RenderCounter, scale), or the next free counter
// when that name is taken (RenderCounter then holds it), with the text chunks of the
// title, WorkingSettings and LastFontFile. Returns whether the file was
// written; LastSavedPath is its path then and "" otherwise, and LastSaveError
// the reason of a failure ("" after a success). A failure is told on standard
// error; a missing output folder once until a save succeeds again, because
// every later save of a batch would only fail the same way.
bool SaveLogo(LogoState& state, int32_t scale);

} // namespace glyphmint
