#include "render/placement.h"

#include "state/random.h"

namespace glyphmint {

LineMetrics ComputeLineMetrics(int32_t frameHeight, int32_t wordCount, double lineSpacing) {
    LineMetrics metrics;
    const double frame = static_cast<double>(frameHeight);
    const double words = static_cast<double>(wordCount);
    // n * r and the quotient are each rounded to double, the result to float.
    const double lines = words * lineSpacing;
    metrics.LineHeight = static_cast<float>(frame / lines);
    // The float LineHeight, widened, is what centres the block.
    metrics.BlockTop = static_cast<float>((frame - static_cast<double>(metrics.LineHeight) * words) * 0.5);
    metrics.HalfLine = TruncateToInt(static_cast<double>(metrics.LineHeight) / 2.0);
    return metrics;
}

namespace {

// FrameFraction: where the anchor line stands as a fraction of the frame
// width; WordFraction: how much of the word lies left of it. The long decimals are the float values
// nearest 0.4, 0.6, ... widened: with them every product and difference below
// is exact in double, so x does not depend on evaluation details.
struct PlacementRule {
    double FrameFraction;
    double WordFraction;
};
constexpr PlacementRule PlacementRules[9] = {
    {0.5, 0.5},
    {0.5, 0.75},
    {0.5, 0.25},
    {0.4000000059604645, 0.5},
    {0.6000000238418579, 0.5},
    {0.30000001192092896, 0.25},
    {0.699999988079071, 0.75},
    {0.20000000298023224, 0.15000000596046448},
    {0.800000011920929, 0.8500000238418579},
};

} // namespace

int32_t PlaceWordX(int32_t layoutMode, int32_t frameWidth, int32_t wordWidth) {
    if (layoutMode < 0 || layoutMode > 8) layoutMode = 0;
    const PlacementRule& rule = PlacementRules[layoutMode];
    // The centred rules use the integer half of the frame width.
    const double anchor = layoutMode <= 2 ? static_cast<double>(frameWidth / 2)
                                          : rule.FrameFraction * static_cast<double>(frameWidth);
    return TruncateToInt(anchor - rule.WordFraction * static_cast<double>(wordWidth));
}

int32_t PlaceWordY(const LineMetrics& metrics, int32_t idx, int32_t fontHeight) {
    // The line's centre less half the font height is truncated first; only
    // then is the block offset added and the sum truncated again.
    const double lineTop = static_cast<double>(metrics.LineHeight) * static_cast<double>(idx - 1);
    const double centred = lineTop + static_cast<double>(metrics.HalfLine) - static_cast<double>(fontHeight) / 2.0;
    return TruncateToInt(static_cast<double>(TruncateToInt(centred)) + static_cast<double>(metrics.BlockTop));
}

bool IsOutOfBounds(int32_t x, int32_t y, int32_t width, int32_t height, int32_t frameWidth, int32_t frameHeight,
                   int32_t margin) {
    // In 64 bits: a word far off the frame must not wrap back into it.
    const int64_t right = static_cast<int64_t>(x) + width;
    const int64_t bottom = static_cast<int64_t>(y) + height;
    return x < margin || right > static_cast<int64_t>(frameWidth) - margin || y < margin ||
           bottom > static_cast<int64_t>(frameHeight) - margin;
}

WordPlacement FitWord(int32_t sizeIndex, int32_t layoutMode, int32_t idx, int32_t frameWidth, int32_t frameHeight,
                      const LineMetrics& metrics, const std::function<WordMeasure(int32_t sizeIndex)>& measure,
                      int32_t margin) {
    WordPlacement placement;
    placement.SizeIndex = sizeIndex;
    while (true) {
        placement.Measure = measure(placement.SizeIndex);
        placement.X = PlaceWordX(layoutMode, frameWidth, placement.Measure.Width);
        placement.Y = PlaceWordY(metrics, idx, placement.Measure.Height);
        const bool outside = IsOutOfBounds(placement.X, placement.Y, placement.Measure.Width, placement.Measure.Height,
                                           frameWidth, frameHeight, margin);
        // Below slot 2 the word is drawn where the rules put it, in or out.
        if (!outside || placement.SizeIndex <= SmallestSizeIndex) return placement;
        --placement.SizeIndex;
    }
}

namespace {

// The sum of the rendered glyphs' advances, rasterising each glyph; a
// character without a glyph adds nothing. Wraps like Font::TextWidth.
int32_t RenderedTextWidth(const Font& font, std::u16string_view text) {
    uint32_t width = 0;
    for (const char16_t ch : text) {
        const Glyph& glyph = font.GlyphFor(ch);
        if (glyph.Present) width += static_cast<uint32_t>(glyph.Advance);
    }
    return static_cast<int32_t>(width);
}

} // namespace

const Font& LadderFontOrBuiltIn(const FontLadder& ladder, int32_t slot) {
    const Font* font = ladder.At(slot);
    return font ? *font : Font::BuiltIn();
}

WordPlacement FitPlainWord(const FontLadder& ladder, std::u16string_view word, int32_t idx, int32_t layoutMode,
                           int32_t sizeIndex, int32_t frameWidth, int32_t frameHeight, const LineMetrics& metrics,
                           WordMeasuring measuring, int32_t margin) {
    return FitWord(sizeIndex, layoutMode, idx, frameWidth, frameHeight, metrics, [&](int32_t slot) {
        const Font& font = LadderFontOrBuiltIn(ladder, slot);
        const int32_t width =
            measuring == WordMeasuring::RenderedGlyphs ? RenderedTextWidth(font, word) : font.TextWidth(word);
        return WordMeasure{width, font.LineHeight()};
    }, margin);
}

WordPlacement PlaceWord(Canvas& canvas, const FontLadder& ladder, std::u16string_view word, int32_t idx,
                  int32_t layoutMode, int32_t sizeIndex, int32_t frameWidth, int32_t frameHeight,
                  const LineMetrics& metrics, WordMeasuring measuring, int32_t margin) {
    const WordPlacement placement =
        FitPlainWord(ladder, word, idx, layoutMode, sizeIndex, frameWidth, frameHeight, metrics, measuring, margin);
    canvas.SelectFont(ladder.At(placement.SizeIndex));
    canvas.DrawText(word, placement.X, placement.Y);
    return placement;
}

WordPlacement FitLaidWord(const std::function<LaidWord(int32_t sizeIndex)>& lay, LaidWord& laid, int32_t idx,
                          int32_t layoutMode, int32_t sizeIndex, int32_t frameWidth, int32_t frameHeight,
                          const LineMetrics& metrics, int32_t margin) {
    // The loop's last layout is the one at the chosen slot.
    return FitWord(sizeIndex, layoutMode, idx, frameWidth, frameHeight, metrics, [&](int32_t slot) {
        laid = lay(slot);
        return laid.Measure;
    }, margin);
}

WordPlacement PlaceLaidWord(Canvas& canvas, const std::function<LaidWord(int32_t sizeIndex)>& lay, LaidWord& laid,
                            int32_t idx, int32_t layoutMode, int32_t sizeIndex, int32_t frameWidth,
                            int32_t frameHeight, const LineMetrics& metrics, bool inCurrentColour, int32_t margin) {
    const WordPlacement placement =
        FitLaidWord(lay, laid, idx, layoutMode, sizeIndex, frameWidth, frameHeight, metrics, margin);
    for (const LaidGlyph& glyph : laid.Glyphs) {
        canvas.DrawGlyph(*glyph.Shape, placement.X + glyph.Left, placement.Y + glyph.Top, inCurrentColour);
    }
    return placement;
}

} // namespace glyphmint
