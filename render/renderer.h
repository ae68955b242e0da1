// The logo renderer: turns the title and WorkingSettings into LogoPixmap.
//
// Each word is drawn alone into the top-left FrameWidth x FrameHeight of the
// canvas, read back as a layer, keyed, shadowed and composited behind the
// logo so far. Every choice comes from the settings through the seeded
// generator, so the same title and settings give the same pixels whatever the
// clock reads.
//
// The program's shared state lives in LogoState, a plain struct that a test
// can make afresh; what the renderer needs from the outside world (clock,
// screen, keyboard, sleep) comes through RenderHost, whose empty members mean
// "headless": no presenting, no Escape, no pause.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/canvas.h"
#include "platform/pixmap.h"
#include "render/assets.h"
#include "state/random.h"
#include "state/settings.h"

namespace glyphmint {

constexpr int32_t MaxTitleWords = 127; // TitleWords and LayerOrder hold 128 entries, 0 unused

// Which implementation a render uses. Both give the same pixels and the
// same files' pixels. Straightforward is the plain per-pixel form, kept as
// the reference that tests and the benchmark hold the fast path to: it
// clears and keys the whole frame, samples every shadow offset of every
// pixel, blends every pixel, loads all 32 fonts from disk, rasterises every
// glyph it measures and lets libpng choose each row's filter.
enum class RenderPath { Fast, Straightforward };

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
    std::array<std::u16string, MaxTitleWords + 1> TitleWords;
    std::array<int32_t, MaxTitleWords + 1> LayerOrder{};
    int32_t WordCount = 0;
    FontLadder Ladder;
    std::string LastFontFile;          // bare name SelectFontFile gave the last render ("" when none)
    std::string LastSavedPath;         // path of the last file SaveLogo wrote ("" when none)
    std::string LastSaveError;         // why the last save failed ("" after a success)
    bool MissingOutputReported = false; // the missing output folder was reported since the last success
};

struct RenderHost {
    std::function<uint32_t()> Clock;          // the millisecond clock; must be set
    std::function<bool()> EscapeHeld;         // empty: never held
    std::function<void(const Canvas&)> Present; // present without waiting; empty: headless
    std::function<void(int32_t)> Sleep;       // empty: no pause
    std::function<void()> EndProcess;         // ends with exit status 0; empty: std::exit(0)
    std::function<void(const std::string&)> Saved; // told each written file's path; may be empty
};

// Splits `title` at the spaces whose gap flag in `settings` is exactly 1,
// trimming codes 0..32 from both ends of each piece when a split happened.
// Writes words 1..count and returns the count (1..MaxTitleWords); past the
// last word slot the rest of the title stays in the last word.
int32_t SplitTitle(const std::u16string& title, const SettingsVector& settings,
                   std::array<std::u16string, MaxTitleWords + 1>& words);
// LayerOrder from a generator already seeded with LayerSeed: wordCount draws.
void ShuffleLayers(RandomGenerator& rng, int32_t wordCount, std::array<int32_t, MaxTitleWords + 1>& order);

// scale is clamped to 1..8; save == 1 presents progress and writes the file
// named by SaveLogo; mode 0 renders CurrentSettings, 1 fresh random settings,
// anything else WorkingSettings as they stand. Returns 0.
int32_t RenderLogo(LogoState& state, Canvas& canvas, const RenderHost& host, int32_t scale, int32_t save,
                   int32_t mode);

} // namespace glyphmint
