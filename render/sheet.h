// Contact sheets: many logos in one opaque image, to look at side by side and
// pick from.
//
// The sheet is a grid of cells filled row by row, left to right, with a
// margin around it and a gap between cells. A cell is a logo at the cell
// size (scale x 256 by scale x 128) drawn over a grey checkerboard, so that
// its transparent parts show as such, and below it a label: the cell's
// number and title on one line (the title cut short with an ellipsis where it
// does not fit), then the settings code, broken after its dots onto as many
// lines as the cell width needs. Every cell's label has room for the same
// number of lines, so the grid stays regular. Nothing of a cell is drawn
// outside its own rectangle.
//
// A logo is best rendered at the scale it will be exported at and brought
// to the cell size with ResizeByAreaAverage: the words' sizes are fitted to
// a margin of fixed pixels, so a logo's composition depends on its scale.
//
// Label text is anti-aliased: each glyph's coverage blends the text colour
// into the opaque sheet, which reads better at small sizes than the canvas's
// hard-edged mask drawing. All sheet pixels are opaque ARGB words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/pixel_rect.h"
#include "platform/pixmap.h"

namespace glyphmint {

constexpr int32_t SheetMargin = 16;       // around the grid
constexpr int32_t SheetGap = 16;          // between cells, both ways
constexpr int32_t SheetLabelPadding = 5;  // between a logo and its label
constexpr int32_t SheetCheckerSquare = 8; // side of one checkerboard square

constexpr uint32_t SheetBackground = 0xFF262626u;
constexpr uint32_t SheetCheckerLight = 0xFF9A9A9Au;
constexpr uint32_t SheetCheckerDark = 0xFF808080u;
constexpr uint32_t SheetNumberColour = 0xFFF0B43Cu;
constexpr uint32_t SheetTitleColour = 0xFFF2F2F2u;
constexpr uint32_t SheetCodeColour = 0xFFB4B4B4u;

// The label fonts; both must outlive the drawing.
struct SheetFonts {
    const Font* Title = nullptr; // number and title
    const Font* Code = nullptr;  // settings code
};

struct SheetLayout {
    int32_t Count = 0;
    int32_t Columns = 0;
    int32_t Rows = 0;
    int32_t LogoWidth = 0;
    int32_t LogoHeight = 0;
    int32_t CodeLines = 0;   // lines every label keeps for the code
    int32_t CellHeight = 0;  // logo, padding and label
    int32_t Width = 0;       // the whole sheet
    int32_t Height = 0;

    // Cell `index` counts from 0. The logo's rectangle, and the label's below
    // it, of the cell's width.
    PixelRect LogoRect(int32_t index) const;
    PixelRect LabelRect(int32_t index) const;
    // Pixels of the whole sheet, in 64 bits: it may be too large to make.
    uint64_t PixelCount() const { return static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height); }
};

// The grid for one label per code at a render scale of 1 to 8. `columns` is
// capped to the count; both must be at least 1.
SheetLayout LayOutSheet(const std::vector<std::string>& codes, int32_t columns, int32_t scale,
                        const SheetFonts& fonts);

// Background everywhere, the checkerboard in every cell's logo rectangle.
Pixmap MakeSheet(const SheetLayout& layout);

// Draws logo `index` (its pixmap must be LogoWidth x LogoHeight) over its
// checkerboard and writes its label; `number` is what the label shows.
void DrawSheetCell(Pixmap& sheet, const SheetLayout& layout, const SheetFonts& fonts, int32_t index,
                   int32_t number, const Pixmap& logo, std::u16string_view title, std::string_view code);

// `source` brought to width x height (both at least 1) by area averaging:
// each new pixel is the mean of the part of the source it covers, every
// source pixel weighted by how much of it lies inside and by its alpha, so
// that transparent pixels lend no colour to their neighbours. Exact
// integer maths: with the source W x H and the result w x h, new pixel
// (x, y) covers [x W, (x + 1) W) x [y H, (y + 1) H) in units of 1/w and 1/h
// of a source pixel, so every weight is a whole number. Alpha is the
// weighted sum over the whole weight W H, each colour channel its
// alpha-weighted sum over the alpha sum, both rounded half up; a new pixel
// with alpha sum 0 is 0. At the source's own size it gives the source.
Pixmap ResizeByAreaAverage(const Pixmap& source, int32_t width, int32_t height);

// ---- The pieces, for testing ----

// `top` (alpha not premultiplied) over an opaque pixel; the result is opaque.
uint32_t BlendOverOpaque(uint32_t top, uint32_t opaqueBottom);
// The checkerboard colour at (x, y) counted from a logo's top-left corner.
uint32_t CheckerColour(int32_t x, int32_t y);
// Splits after each '.' and fills lines greedily up to `width` pixels; a
// piece wider than a line on its own is broken between characters.
std::vector<std::string> WrapAtDots(const Font& font, std::string_view code, int32_t width);
// The text if it fits `width`, else its longest start that fits with "…"
// appended (trailing spaces of the start dropped).
std::u16string FitWithEllipsis(const Font& font, std::u16string_view text, int32_t width);
// The text's line with its top-left at (x, y), each glyph's coverage blending
// `colour` into the sheet; nothing outside `clip` (nor the sheet) changes.
// Returns the pen position after the text.
int32_t DrawBlendedText(Pixmap& sheet, const Font& font, std::u16string_view text, int32_t x, int32_t y,
                        uint32_t colour, const PixelRect& clip);

} // namespace glyphmint
