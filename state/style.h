// The style: optional looks that a settings code can carry after a '~'.
//
// Text form: comma-separated key=value pairs, keys in any order, each at
// most once:
//   outline=W:C          an outline W pixels wide (1 to 4) in palette column C
//   fill=gradient:A:B    a vertical gradient from column A at a word's top to
//                        column B at its bottom instead of the word's colour
//   plate=C:R            an opaque rounded plate of column C, corner radius R
//                        (0 to 64), behind all words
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

// A random look from `styleRandom`, a generator seeded for styles alone.
// Outline, fill and plate are each drawn or left out; the canvas is not
// drawn, since it is a choice of what the logo is for rather than a look.
// Always 9 draws, whatever comes out, so a batch's styles stay in step.
Style RandomStyle(RandomGenerator& styleRandom);

} // namespace glyphmint
