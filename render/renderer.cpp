#include "render/renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/effects.h"
#include "render/output.h"
#include "render/placement.h"
#include "render/word_layer.h"
#include "text/unicode.h"

namespace glyphmint {

namespace {

bool IsTrimmed(char16_t ch) { return ch <= 32; }

std::u16string TrimmedPiece(const std::u16string& title, size_t first, size_t end) {
    while (first < end && IsTrimmed(title[first])) ++first;
    while (end > first && IsTrimmed(title[end - 1])) --end;
    return title.substr(first, end - first);
}

// Wrapping 32-bit sums of a seed and an offset, as two's complement would.
int32_t WrappingAdd(int32_t a, uint32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + b); }
int32_t WrappingMultiply(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// The word's colour: column `column` of palette row `row`, alpha ignored. A row
// outside the table (never made by the settings' own writers) draws black,
// which the keying removes, rather than reading past the table.
void SetWordColour(Canvas& canvas, const PaletteTable& palette, int32_t row, int32_t column) {
    const int64_t entry = static_cast<int64_t>(row) * 8 + column;
    const uint32_t colour =
        entry >= 0 && entry < static_cast<int64_t>(palette.size()) ? static_cast<uint32_t>(palette[static_cast<size_t>(entry)]) : 0u;
    canvas.SetColour(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

void WarnNoFontsOnce(const std::string& fontsDir) {
    // A batch would otherwise repeat this for every logo and scale.
    static bool warned = false;
    if (warned) return;
    warned = true;
    std::fprintf(stderr, "glyphmint: no .ttf file in '%s'; words are drawn in the built-in font\n", fontsDir.c_str());
}

} // namespace

int32_t SplitTitle(const std::u16string& title, const SettingsVector& settings,
                   std::array<std::u16string, MaxTitleWords + 1>& words) {
    int32_t count = 1;
    size_t start = 0; // 0-based index of the current piece's first character
    int slot = FirstGapFlag;
    words[1] = title; // a title that is never cut stays untrimmed
    for (size_t pos = 0; pos < title.size(); ++pos) {
        if (title[pos] != u' ') continue;
        // Once the word slots are full, further set spaces no longer cut: the
        // rest of the title stays in the last word instead of running past
        // the arrays.
        if (settings[slot] == 1 && count < MaxTitleWords) {
            words[static_cast<size_t>(count)] = TrimmedPiece(title, start, pos);
            ++count;
            start = pos; // the cutting space opens the next piece; trimming drops it
        }
        // The 21st and every later space share the last flag.
        if (slot < LastGapFlag) ++slot;
    }
    if (count > 1) words[static_cast<size_t>(count)] = TrimmedPiece(title, start, title.size());
    return count;
}

void ShuffleLayers(RandomGenerator& rng, int32_t wordCount, std::array<int32_t, MaxTitleWords + 1>& order) {
    for (int32_t l = 1; l <= wordCount; ++l) order[static_cast<size_t>(l)] = l;
    // Every position swaps with a freely drawn one, itself included.
    for (int32_t l = 1; l <= wordCount; ++l) {
        const int32_t kept = order[static_cast<size_t>(l)];
        const int32_t r = rng.RandomInt(1, wordCount);
        order[static_cast<size_t>(l)] = order[static_cast<size_t>(r)];
        order[static_cast<size_t>(r)] = kept;
    }
}

int32_t RenderLogo(LogoState& state, Canvas& canvas, const RenderHost& host, int32_t scale, int32_t save,
                   int32_t mode) {
    SettingsVector& settings = state.WorkingSettings;
    RandomGenerator& rng = state.Random;

    if (mode == 0) settings = state.CurrentSettings;
    rng.SeedRandomFromClock(host.Clock());
    if (mode == 1) RandomiseSettings(settings, rng);

    scale = std::clamp(scale, 1, 8);
    state.FrameWidth = scale * 256;
    state.FrameHeight = scale * 128;
    const int32_t frameWidth = state.FrameWidth;
    const int32_t frameHeight = state.FrameHeight;

    // Free the old logo before the new one exists: at scale 8 each is 8 MB.
    state.LogoPixmap.Release();
    state.LogoPixmap = Pixmap(frameWidth, frameHeight, 0);

    const int32_t shadowKind = settings[ShadowKind];
    const int32_t shadowSpan = WrappingMultiply(settings[ShadowSize], scale);

    state.WordCount = SplitTitle(state.Title, settings, state.TitleWords);
    const int32_t wordCount = state.WordCount;
    rng.SeedRandom(settings[LayerSeed]);
    ShuffleLayers(rng, wordCount, state.LayerOrder);

    if (host.EscapeHeld && host.EscapeHeld()) {
        if (!host.EndProcess) std::exit(0);
        host.EndProcess();
        return 0; // only reached when the host's EndProcess returns (tests)
    }

    const bool straightforward = state.Path == RenderPath::Straightforward;
    const auto clearCanvas = [&canvas, straightforward] {
        straightforward ? canvas.ClearEveryPixel() : canvas.Clear();
    };

    state.LastFontFile = SelectFontFile(state.FontsDir, settings[FontIndex]);
    if (state.LastFontFile.empty()) {
        WarnNoFontsOnce(state.FontsDir);
    } else if (straightforward) {
        LoadFontLadder(state.Ladder, state.FontsDir, state.LastFontFile, scale);
    } else {
        LoadFontLadderOnDemand(state.Ladder, state.FontsDir, state.LastFontFile, scale);
    }
    clearCanvas();

    rng.SeedRandom(settings[LayoutSeed]);
    const double lineSpacing = rng.RandomReal(LineSpacingLow, LineSpacingHigh);
    const LineMetrics metrics = ComputeLineMetrics(frameHeight, wordCount, lineSpacing);

    // Where the logo may hold pixels of alpha 1 to 4; it starts all 0.
    PixelRect faintPixels;
    for (int32_t l = 1; l <= wordCount; ++l) {
        const int32_t idx = state.LayerOrder[static_cast<size_t>(l)];
        clearCanvas();
        const std::u16string& word = state.TitleWords[static_cast<size_t>(idx)];

        // Colour and layout depend on the word's place in the title, not on
        // the shuffle, so changing LayerSeed only restacks the words.
        const uint32_t offset = static_cast<uint32_t>(idx) * 37u;
        rng.SeedRandom(WrappingAdd(settings[ColourSeed], offset));
        const int32_t column = rng.RandomInt(0, 7);
        rng.SeedRandom(WrappingAdd(settings[LayoutSeed], offset));
        SetWordColour(canvas, state.Palette, settings[PaletteIndex], column);

        const int32_t layoutMode = rng.RandomInt(0, 8);
        const int32_t sizeStep = rng.RandomInt(-2, 2);
        const int32_t sizeIndex = std::clamp(32 + sizeStep, SmallestSizeIndex, 32);
        PlaceWord(canvas, state.Ladder, word, idx, layoutMode, sizeIndex, frameWidth, frameHeight, metrics,
                  straightforward ? WordMeasuring::RenderedGlyphs : WordMeasuring::LoadedGlyphs);

        if (straightforward) {
            Pixmap layer = GrabLayer(canvas, frameWidth, frameHeight);
            ApplyShadow(layer, shadowKind, shadowSpan);
            CompositeLayer(layer, state.LogoPixmap);
        } else {
            CompositeWordLayer(canvas, shadowKind, shadowSpan, state.LogoPixmap, faintPixels);
        }

        // Drawn after the grab, so it never enters the logo. Unless it is
        // presented now, the next clear removes it before anything can show
        // it, so the fast path draws it only to present it (and loads
        // ladder slot 1 only then).
        const bool shown = save == 1 && host.Present;
        if (shown || straightforward) {
            canvas.SelectFont(state.Ladder.At(1));
            canvas.SetColour(255, 255, 255);
            canvas.DrawText(Utf8ToUtf16(std::to_string(state.RenderCounter)), 10, 10);
        }
        if (shown) host.Present(canvas);
    }

    if (state.MakePreview) {
        state.PreviewImage.Release();
        state.PreviewImage = state.LogoPixmap;
    }
    if (save == 1 && SaveLogo(state, scale) && host.Saved) host.Saved(state.LastSavedPath);

    ReleaseFontLadder(state.Ladder);
    canvas.SelectFont(nullptr); // the released fonts must not stay selected
    if (host.Sleep) host.Sleep(50);
    return 0;
}

} // namespace glyphmint
