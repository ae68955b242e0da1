// The style: optional looks that a settings code can carry after a '~'.
//
// Text form: comma-separated key=value pairs, keys in any order, each at
// most once:
//   outline=W:C          an outline W pixels wide (1 to 4) in palette column C
//   fill=gradient:A:B    a vertical gradient from column A at a word's top to
//                        column B at its bottom instead of the word's colour
//   plate=C:R[:M]        an opaque rounded plate of column C, corner radius R
//                        (0 to 64), behind all words, M pixels (0 to 64)
//                        beyond them; without M the margin is 8, and an 8
//                        is never written, so a plate has one text
//   canvas=WxH           a W x H frame (64 to 4096 each) instead of 256 x 128
// Palette columns are 0 to 7 of the settings' palette row; widths and radii
// are in pixels of a 128-pixel-high frame and grow with the frame. Numbers
// are plain decimals without sign or leading zeros, so every style has
// exactly one text and a code compares equal as text when it draws the same.
//
// An absent key leaves that part of the look as the settings alone draw it;
// a style with no key at all is the plain look, written as no suffix, and a
// code without one renders exactly as codes always have.
//
// A random style comes from a generator of its own: the settings' draws, and
// so the meaning of every settings code, never depend on whether a style was
// drawn.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "state/random.h"

namespace glyphmint {

constexpr int32_t StyleColumnCount = 8;     // palette columns 0..7
constexpr int32_t MinOutlineWidth = 1;
constexpr int32_t MaxOutlineWidth = 4;
constexpr int32_t MaxPlateRadius = 64;      // half the height of a 128-pixel frame
constexpr int32_t DefaultPlateMargin = 8;   // a plate's margin when its text gives none
constexpr int32_t MaxPlateMargin = 64;
constexpr int32_t MinCanvasSide = 64;
constexpr int32_t MaxCanvasSide = 4096;

struct OutlineLook {
    int32_t Width = 1;
    int32_t Column = 0;
    bool operator==(const OutlineLook&) const = default;
};

struct GradientLook {
    int32_t TopColumn = 0;
    int32_t BottomColumn = 0;
    bool operator==(const GradientLook&) const = default;
};

struct PlateLook {
    int32_t Column = 0;
    int32_t Radius = 0;
    int32_t Margin = DefaultPlateMargin;
    // Not part of the text: a request to the renderer, which draws the
    // plate with the largest margin up to Margin that keeps it, rounded
    // corners included, inside the frame and under every drawn pixel, or
    // leaves it out when even no margin does. The renderer reports the
    // style it drew, with the request resolved, so the code it gives
    // draws the same plate as written.
    bool FitToFrame = false;
    bool operator==(const PlateLook&) const = default;
};

struct CanvasLook {
    int32_t Width = 256;
    int32_t Height = 128;
    bool operator==(const CanvasLook&) const = default;
};

struct Style {
    std::optional<OutlineLook> Outline;
    std::optional<GradientLook> Gradient;
    std::optional<PlateLook> Plate;
    std::optional<CanvasLook> Canvas;

    // No key set: the look of the settings alone.
    bool IsPlain() const { return !Outline && !Gradient && !Plate && !Canvas; }
    bool operator==(const Style&) const = default;
};

// Whether `drawn` is what rendering `asked` may have drawn: the same look,
// except that a plate asked to fit the frame may have a smaller margin or
// be left out. Tells whether a file or a record is of a job.
bool MayHaveDrawn(const Style& asked, const Style& drawn);

// The pairs without the '~', in the order outline, fill, plate, canvas;
// "" for the plain style.
std::string FormatStyle(const Style& style);

// Strict parser of the text after the '~': accepts exactly what FormatStyle
// writes, with the keys in any order. The empty text is the plain style. An
// error names the key and what it expects.
Result<Style> ParseStyle(std::string_view text);

// A code split at its style suffix: everything before the last '~', and the
// text after it. Without a '~' the style text is empty and HasSuffix false.
struct StyleSplit {
    std::string_view Code;
    std::string_view StyleText;
    bool HasSuffix = false;
};
StyleSplit SplitStyleSuffix(std::string_view code);

// `code` followed by the style's suffix: nothing for a plain style, unless
// `code` itself holds a '~' (a font name may), in which case a bare '~' is
// added so that SplitStyleSuffix finds the whole code again.
std::string AppendStyleSuffix(std::string_view code, const Style& style);

// The colours a random look has to stay legible against: the settings'
// palette row, and which of its columns the logo's words are drawn in.
struct StyleColours {
    std::array<uint32_t, StyleColumnCount> Row{}; // RGB; the alpha byte is ignored
    uint32_t WordColumns = 0;                     // bit c: some word has column c
};

// The WCAG contrast ratio of two RGB colours (alpha ignored): 1 to 21.
double ContrastRatio(uint32_t a, uint32_t b);
// The least contrast a random fill keeps against its plate.
constexpr double MinPlateContrast = 3.0;

// A random look from `styleRandom`, a generator seeded for styles alone.
// Outline, fill and plate are each drawn or left out; the canvas is not
// drawn, since it is a choice of what the logo is for rather than a look.
// Always 9 draws, whatever comes out, so a batch's styles stay in step.
//
// The look is legible on `colours`: every fill colour (both ends of a
// gradient, else the words' own colours) keeps MinPlateContrast against the
// plate, an outline differs from the fill and the plate, and a gradient's
// ends differ. A drawn column that breaks this is moved on to the next
// column that keeps it, in column order; a look that no column keeps is
// left out. A plate asks the renderer to fit it to the frame.
Style RandomStyle(RandomGenerator& styleRandom, const StyleColours& colours);

} // namespace glyphmint
