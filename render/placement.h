// Word placement: where and how large each word of a render is drawn.
//
// The words stand one per line, top to bottom in title order, in a block
// centred vertically in the frame. Each word's horizontal place follows one
// of nine rules (its LayoutMode), and its font size steps down the ladder
// until it lies inside a 24-pixel margin or reaches ladder slot 2.
//
// The arithmetic is exact: LineHeight and BlockTop are held in single
// precision, every other real operation is a double, and every conversion to
// an integer truncates toward zero. Renders at different scales and runs on
// different machines only agree if nothing here is reordered or "simplified".
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "render/assets.h"

namespace glyphmint {

// The bounds of the render's one real-valued draw. The lower one is the
// single-precision number nearest 1.2, widened.
constexpr double LineSpacingLow = 1.2000000476837158;
constexpr double LineSpacingHigh = 2.5;

// Frame margin that every word tries to keep, in pixels at every scale.
// A frame of another height than 128 per scale step (a custom canvas)
// passes its own margin, this one scaled to its height.
constexpr int32_t PlacementMargin = 24;
// The fit loop never goes below this ladder slot.
constexpr int32_t SmallestSizeIndex = 2;

struct LineMetrics {
    float LineHeight = 0;
    float BlockTop = 0;
    int32_t HalfLine = 0;
};

// From the frame height, the word count (>= 1) and the drawn line spacing.
LineMetrics ComputeLineMetrics(int32_t frameHeight, int32_t wordCount, double lineSpacing);

// Left edge of a word `wordWidth` pixels wide under rule `layoutMode` (0..8;
// anything else is taken as 0).
int32_t PlaceWordX(int32_t layoutMode, int32_t frameWidth, int32_t wordWidth);
// Top edge of the line of word `idx` (1-based title position) for a font
// whose line is `fontHeight` pixels high.
int32_t PlaceWordY(const LineMetrics& metrics, int32_t idx, int32_t fontHeight);
// Whether a box at (x, y) of width x height breaks the margin.
bool IsOutOfBounds(int32_t x, int32_t y, int32_t width, int32_t height, int32_t frameWidth, int32_t frameHeight,
                   int32_t margin = PlacementMargin);

struct WordMeasure {
    int32_t Width = 0;  // the word's width in the font
    int32_t Height = 0; // the font's line height
};

struct WordPlacement {
    int32_t SizeIndex = 0;
    int32_t X = 0;
    int32_t Y = 0;
    WordMeasure Measure;
};

// The fit loop: from `sizeIndex` downward, measure the word at each ladder
// slot and stop at the first slot where it keeps the margin, or at slot 2
// wherever it lands there. `measure` gives the word's width and the font's
// line height at a slot.
WordPlacement FitWord(int32_t sizeIndex, int32_t layoutMode, int32_t idx, int32_t frameWidth, int32_t frameHeight,
                      const LineMetrics& metrics, const std::function<WordMeasure(int32_t sizeIndex)>& measure,
                      int32_t margin = PlacementMargin);

// How the fit loop learns a word's width. Both give the same widths: the
// rendered glyph's advance is fixed when the glyph is loaded, before it is
// rasterised. RenderedGlyphs rasterises every glyph at every size it tries,
// as the plain reference path does; LoadedGlyphs only loads them.
enum class WordMeasuring { LoadedGlyphs, RenderedGlyphs };

// The fit loop over `word` in the ladder's fonts (the built-in font where a
// slot has none), measured as Canvas::TextWidth and TextHeight measure:
// where the word goes and at which slot, nothing drawn.
WordPlacement FitPlainWord(const FontLadder& ladder, std::u16string_view word, int32_t idx, int32_t layoutMode,
                           int32_t sizeIndex, int32_t frameWidth, int32_t frameHeight, const LineMetrics& metrics,
                           WordMeasuring measuring = WordMeasuring::LoadedGlyphs, int32_t margin = PlacementMargin);
// The ladder's font at `slot`, or the built-in font where it has none.
const Font& LadderFontOrBuiltIn(const FontLadder& ladder, int32_t slot);

// Fits (FitPlainWord) and draws `word` on the canvas in the current colour
// and returns where and at which slot; the canvas is left with that slot's
// font selected.
WordPlacement PlaceWord(Canvas& canvas, const FontLadder& ladder, std::u16string_view word, int32_t idx,
                  int32_t layoutMode, int32_t sizeIndex, int32_t frameWidth, int32_t frameHeight,
                  const LineMetrics& metrics, WordMeasuring measuring = WordMeasuring::LoadedGlyphs,
                  int32_t margin = PlacementMargin);

// One glyph of a word laid out glyph by glyph: its bitmap's top-left pixel
// relative to the word's top-left corner, and the character (index in the
// word's Characters, left to right) it belongs to.
struct LaidGlyph {
    const Glyph* Shape = nullptr;
    int64_t Left = 0;
    int64_t Top = 0;
    size_t Character = 0;
};
struct LaidWord {
    std::vector<LaidGlyph> Glyphs;
    WordMeasure Measure; // the pen's travel in whole pixels, and the main font's line height
};

// The fit loop over a word that `lay` lays out at a ladder slot; `laid` is
// left holding the layout at the slot chosen. Nothing is drawn.
WordPlacement FitLaidWord(const std::function<LaidWord(int32_t sizeIndex)>& lay, LaidWord& laid, int32_t idx,
                          int32_t layoutMode, int32_t sizeIndex, int32_t frameWidth, int32_t frameHeight,
                          const LineMetrics& metrics, int32_t margin = PlacementMargin);
// The same fit loop (FitLaidWord), drawn at
// the slot chosen with Canvas::DrawGlyph (colour glyphs in the current
// colour with `inCurrentColour`); `laid` is left holding that slot's layout.
WordPlacement PlaceLaidWord(Canvas& canvas, const std::function<LaidWord(int32_t sizeIndex)>& lay, LaidWord& laid,
                            int32_t idx, int32_t layoutMode, int32_t sizeIndex, int32_t frameWidth,
                            int32_t frameHeight, const LineMetrics& metrics, bool inCurrentColour,
                            int32_t margin = PlacementMargin);

} // namespace glyphmint
