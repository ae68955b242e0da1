/*
 * Lays out a contact sheet, paints its background, draws each logo with its label and shrinks or
 * enlarges pixmaps to cell size. One layout ties the steps together: it is computed first, from
 * the codes and fonts, and the drawing then takes every rectangle from it. The layout reserves
 * label lines by wrapping the codes with the same function that later draws them, so drawing must
 * use the same codes and fonts or lines may be clipped. Cells share no other state and can be
 * drawn in any order.
 */
#include "render/sheet.h"

#include <algorithm>
#include <vector>

#include "text/unicode.h"

namespace glyphmint {

namespace {

int32_t Width(const Font& font, std::string_view utf8) { return font.TextWidth(Utf8ToUtf16(utf8)); }

} // namespace

// Needs Columns of at least 1, which LayOutSheet ensures but a default-made layout does not. With
// 3 columns at scale 1, index 5 is column 2 of row 1, so x is 16 + 2 * (256 + 16) = 560. The right
// and bottom edges are exclusive.
PixelRect SheetLayout::LogoRect(int32_t index) const {
    const int32_t column = index % Columns;
    const int32_t row = index / Columns;
    const int32_t x = SheetMargin + column * (LogoWidth + SheetGap);
    const int32_t y = SheetMargin + row * (CellHeight + SheetGap);
    return {x, y, x + LogoWidth, y + LogoHeight};
}

// The bottom is measured from the logo's top, so the height left is exactly the title line plus
// CodeLines code lines that LayOutSheet put into CellHeight.
PixelRect SheetLayout::LabelRect(int32_t index) const {
    const PixelRect logo = LogoRect(index);
    return {logo.X0, logo.Y1 + SheetLabelPadding, logo.X1, logo.Y0 + CellHeight};
}

SheetLayout LayOutSheet(const std::vector<std::string>& codes, int32_t columns, int32_t scale,
                        const SheetFonts& fonts) {
    SheetLayout layout;
    layout.Count = static_cast<int32_t>(codes.size());
    // The upper bound stays at 1 for an empty list, which keeps the clamp range valid and the
    // division below away from zero.
    layout.Columns = std::clamp(columns, 1, std::max(layout.Count, 1));
    // Rounds up so that a part-filled last row counts: 7 codes in 3 columns give (7 + 2) / 3 = 3
    // rows.
    layout.Rows = (layout.Count + layout.Columns - 1) / layout.Columns;
    scale = std::clamp(scale, 1, 8);
    layout.LogoWidth = scale * 256;
    layout.LogoHeight = scale * 128;
    layout.CodeLines = 1;
    for (const std::string& code : codes) {
        // LogoWidth is also the label's width, so this count matches the wrapping done in
        // DrawSheetCell. The longest code decides for all cells, and an empty code still keeps one
        // line.
        layout.CodeLines =
            std::max(layout.CodeLines, static_cast<int32_t>(WrapAtDots(*fonts.Code, code, layout.LogoWidth).size()));
    }
    const int32_t labelHeight = fonts.Title->LineHeight() + layout.CodeLines * fonts.Code->LineHeight();
    layout.CellHeight = layout.LogoHeight + SheetLabelPadding + labelHeight;
    layout.Width = 2 * SheetMargin + layout.Columns * layout.LogoWidth + (layout.Columns - 1) * SheetGap;
    // Without codes Rows is 0, and the lower bound stops a negative gap from eating into the
    // margins.
    layout.Height =
        2 * SheetMargin + layout.Rows * layout.CellHeight + std::max(layout.Rows - 1, 0) * SheetGap;
    return layout;
}

Pixmap MakeSheet(const SheetLayout& layout) {
    Pixmap sheet(layout.Width, layout.Height, SheetBackground);
    // Runs over the codes and not over Rows * Columns, so unused places in the last row stay plain
    // background.
    for (int32_t i = 0; i < layout.Count; ++i) {
        const PixelRect r = layout.LogoRect(i);
        for (int32_t y = r.Y0; y < r.Y1; ++y) {
            uint32_t* row = sheet.Row(y);
            for (int32_t x = r.X0; x < r.X1; ++x) row[x] = CheckerColour(x - r.X0, y - r.Y0);
        }
    }
    return sheet;
}

// A logo larger than the cell is cropped to its top-left part; a smaller one leaves the rest of
// the logo rectangle as it was.
void DrawSheetCell(Pixmap& sheet, const SheetLayout& layout, const SheetFonts& fonts, int32_t index,
                   int32_t number, const Pixmap& logo, std::u16string_view title, std::string_view code) {
    const PixelRect cell = layout.LogoRect(index);
    // The checkerboard is drawn afresh under the logo, so a cell can be
    // drawn on any sheet, not only on one that MakeSheet prepared.
    const int32_t width = std::min(logo.Width, cell.Width());
    const int32_t height = std::min(logo.Height, cell.Height());
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* src = logo.Row(y);
        uint32_t* dst = sheet.Row(cell.Y0 + y) + cell.X0;
        for (int32_t x = 0; x < width; ++x) dst[x] = BlendOverOpaque(src[x], CheckerColour(x, y));
    }

    const PixelRect label = layout.LabelRect(index);
    // The label rectangle is passed as the clip for every text here, so nothing too wide or too
    // low can reach a neighbouring cell. The returned pen tells where the title may start.
    int32_t pen = DrawBlendedText(sheet, *fonts.Title, Utf8ToUtf16(std::to_string(number)), label.X0, label.Y0,
                                  SheetNumberColour, label);
    pen += 2 * fonts.Title->Advance(u' ');
    // The title gets only the room the number left. If that is narrower than an ellipsis,
    // FitWithEllipsis returns an empty string and no title is drawn.
    DrawBlendedText(sheet, *fonts.Title, FitWithEllipsis(*fonts.Title, title, label.X1 - pen), pen, label.Y0,
                    SheetTitleColour, label);
    int32_t y = label.Y0 + fonts.Title->LineHeight();
    for (const std::string& line : WrapAtDots(*fonts.Code, code, label.Width())) {
        DrawBlendedText(sheet, *fonts.Code, Utf8ToUtf16(line), label.X0, y, SheetCodeColour, label);
        y += fonts.Code->LineHeight();
    }
}

namespace {

// For one axis: which source pixels each new pixel covers and by how much,
// in units of 1 / newSize of a source pixel.
struct Span {
    // Weights[k] belongs to source pixel First + k.
    int32_t First = 0;
    std::vector<uint32_t> Weights;
};

// Shrinking 3 pixels to 2 gives new pixel 0 the range [0, 3) and weights 2, 1 from source pixel 0,
// and new pixel 1 the range [3, 6) and weights 1, 2 from source pixel 1. Each span's weights add
// up to sourceSize, on which the division by wholeWeight relies.
std::vector<Span> AreaSpans(int32_t sourceSize, int32_t newSize) {
    std::vector<Span> spans(static_cast<size_t>(newSize));
    const int64_t source = sourceSize;
    const int64_t target = newSize;
    for (int64_t n = 0; n < target; ++n) {
        // New pixel n covers [n * source, (n + 1) * source); source pixel i
        // covers [i * target, (i + 1) * target).
        const int64_t begin = n * source;
        const int64_t end = begin + source;
        Span& span = spans[static_cast<size_t>(n)];
        span.First = static_cast<int32_t>(begin / target);
        // The last range ends at source * target, so i never reaches sourceSize, and every pixel
        // visited overlaps by at least 1.
        for (int64_t i = span.First; i * target < end; ++i) {
            const int64_t overlap = std::min(end, (i + 1) * target) - std::max(begin, i * target);
            span.Weights.push_back(static_cast<uint32_t>(overlap));
        }
    }
    return spans;
}

// num / den rounded half up, den > 0.
uint64_t RoundedQuotient(uint64_t num, uint64_t den) { return (2 * num + den) / (2 * den); }

} // namespace

Pixmap ResizeByAreaAverage(const Pixmap& source, int32_t width, int32_t height) {
    Pixmap result(width, height, 0);
    const std::vector<Span> columns = AreaSpans(source.Width, width);
    const std::vector<Span> rows = AreaSpans(source.Height, height);
    // The weights of one new pixel add up to W * H, so a channel's sum stays
    // below W * H * 255 * 255: far inside 64 bits.
    const uint64_t wholeWeight = static_cast<uint64_t>(source.Width) * static_cast<uint64_t>(source.Height);
    for (int32_t y = 0; y < height; ++y) {
        const Span& row = rows[static_cast<size_t>(y)];
        uint32_t* out = result.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const Span& column = columns[static_cast<size_t>(x)];
            uint64_t alphaSum = 0, redSum = 0, greenSum = 0, blueSum = 0;
            for (size_t j = 0; j < row.Weights.size(); ++j) {
                const uint32_t* in = source.Row(row.First + static_cast<int32_t>(j)) + column.First;
                for (size_t i = 0; i < column.Weights.size(); ++i) {
                    const uint32_t pixel = in[i];
                    // Alpha is part of the weight, so colour sums must be divided by alphaSum and
                    // not by wholeWeight. An opaque red pixel averaged with a transparent one
                    // gives alpha 255 / 2, rounded to 128, while red stays 255.
                    const uint64_t weight =
                        static_cast<uint64_t>(row.Weights[j]) * column.Weights[i] * AlphaOf(pixel);
                    alphaSum += weight;
                    redSum += weight * RedOf(pixel);
                    greenSum += weight * GreenOf(pixel);
                    blueSum += weight * BlueOf(pixel);
                }
            }
            // Avoids dividing by zero; the pixel keeps the 0 that result was filled with.
            if (alphaSum == 0) continue;
            out[x] = MakeArgb(static_cast<uint32_t>(RoundedQuotient(alphaSum, wholeWeight)),
                              static_cast<uint32_t>(RoundedQuotient(redSum, alphaSum)),
                              static_cast<uint32_t>(RoundedQuotient(greenSum, alphaSum)),
                              static_cast<uint32_t>(RoundedQuotient(blueSum, alphaSum)));
        }
    }
    return result;
}

// Alpha 0 gives back the bottom colour and alpha 255 the top colour exactly. In between, 200 over
// 100 at alpha 128 gives (25600 + 12700 + 127) / 255 = 150.
uint32_t BlendOverOpaque(uint32_t top, uint32_t opaqueBottom) {
    const uint32_t alpha = AlphaOf(top);
    // Each channel is top * a + bottom * (255 - a) over 255, rounded to the
    // nearest integer by adding 127 first (an exact half cannot occur, as
    // 255 is odd).
    const auto mix = [alpha](uint32_t over, uint32_t under) { return (over * alpha + under * (255u - alpha) + 127u) / 255u; };
    return MakeArgb(255u, mix(RedOf(top), RedOf(opaqueBottom)), mix(GreenOf(top), GreenOf(opaqueBottom)),
                    mix(BlueOf(top), BlueOf(opaqueBottom)));
}

uint32_t CheckerColour(int32_t x, int32_t y) {
    // Adding the two square numbers makes neighbours differ in parity: (9, 3) lies in square 1 +
    // 0, which is odd and so dark.
    return ((x / SheetCheckerSquare + y / SheetCheckerSquare) & 1) == 0 ? SheetCheckerLight : SheetCheckerDark;
}

// Joining the lines gives the code back unchanged, and an empty code gives no lines. If six equal
// characters fit, "12.345.6" becomes "12." and "345.6".
std::vector<std::string> WrapAtDots(const Font& font, std::string_view code, int32_t width) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < code.size()) {
        const size_t dot = code.find('.', start);
        // The dot stays with the piece before it; the rest after the last dot is a piece of its
        // own.
        const size_t end = dot == std::string_view::npos ? code.size() : dot + 1;
        pieces.emplace_back(code.substr(start, end - start));
        start = end;
    }

    std::vector<std::string> lines;
    std::string line;
    for (const std::string& piece : pieces) {
        if (Width(font, line + piece) <= width) {
            line += piece;
            continue;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        // A moved-from string has unspecified contents, so it is cleared before it is filled
        // again.
        line.clear();
        // A piece that does not fit a line of its own is broken between
        // characters, every line taking at least one.
        for (const char c : piece) {
            // The check for an empty line guarantees progress even when one character is wider
            // than the line. A piece that fits a fresh line passes through here whole, and the
            // next piece may still join whatever is left in line.
            if (!line.empty() && Width(font, line + c) > width) {
                lines.push_back(std::move(line));
                line.clear();
            }
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::u16string FitWithEllipsis(const Font& font, std::u16string_view text, int32_t width) {
    // The width of every start of the text, summed once (wrapping as
    // TextWidth does) rather than measured afresh for each length tried: a
    // long title would otherwise cost the square of its length.
    std::vector<int32_t> startWidths(text.size() + 1, 0);
    // Unsigned, because overflow of a signed sum would be undefined.
    uint32_t sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        sum += static_cast<uint32_t>(font.Advance(text[i]));
        startWidths[i + 1] = static_cast<int32_t>(sum);
    }
    if (startWidths[text.size()] <= width) return std::u16string(text);
    constexpr std::u16string_view ellipsis = u"\u2026";
    const int32_t ellipsisWidth = font.TextWidth(ellipsis);
    // Not even the ellipsis fits, as also happens with a negative width, so nothing is returned.
    if (ellipsisWidth > width) return std::u16string();
    const int32_t room = width - ellipsisWidth;
    // Walks back from the full length to the longest start that fits beside the ellipsis. With
    // every character 10 wide and a width of 45, "ab cdef" has room for 35, stops at "ab " and
    // ends as "ab" plus the ellipsis.
    size_t length = text.size();
    while (length > 0 && startWidths[length] > room) --length;
    while (length > 0 && text[length - 1] == u' ') --length;
    return std::u16string(text.substr(0, length)) + std::u16string(ellipsis);
}

int32_t DrawBlendedText(Pixmap& sheet, const Font& font, std::u16string_view text, int32_t x, int32_t y,
                        uint32_t colour, const PixelRect& clip) {
    // Clipping to the sheet as well keeps the row and pixel access below within the pixmap,
    // whatever position or clip the caller passes.
    const PixelRect area = Intersect(clip, PixelRect{0, 0, sheet.Width, sheet.Height});
    const int32_t baseline = y + font.Ascender();
    int32_t pen = x;
    for (const char16_t ch : text) {
        const Glyph& glyph = font.GlyphFor(ch);
        const int32_t left = pen + glyph.Left;
        // Glyph.Top counts upwards from the baseline while rows count downwards, hence the
        // subtraction.
        const int32_t top = baseline - glyph.Top;
        for (int32_t gy = 0; gy < glyph.Rows; ++gy) {
            const int32_t py = top + gy;
            for (int32_t gx = 0; gx < glyph.Width; ++gx) {
                const int32_t px = left + gx;
                const uint32_t coverage =
                    glyph.Coverage[static_cast<size_t>(gy) * static_cast<size_t>(glyph.Width) + static_cast<size_t>(gx)];
                if (coverage == 0 || !area.Contains(px, py)) continue;
                // Coverage takes the place of the alpha byte, so the alpha in colour is ignored
                // and partly covered edge pixels mix with what the sheet already shows.
                uint32_t* dst = sheet.Row(py) + px;
                *dst = BlendOverOpaque((coverage << 24) | (colour & 0xFFFFFFu), *dst);
            }
        }
        // Advances for clipped glyphs too, so the returned pen reflects the whole text and not
        // just its visible part.
        pen += glyph.Advance;
    }
    return pen;
}

} // namespace glyphmint
