// Fuzzes font loading with text measuring and drawing: any bytes as a font
// file, loaded at any size of the render ladder, then any 16-bit text
// measured and drawn on a canvas at any pen position. Nothing may crash,
// and the measures must agree with each other: a text's width is the sum of
// its characters' advances, and a character without a glyph has none.
//
// Input layout: bytes 0-1 the pixel size (1 + value mod 480), bytes 2-3 and
// 4-5 the pen's x and y as signed 16-bit numbers, byte 6 the number of text
// characters, then the characters as little-endian 16-bit units, then the
// font file to the end.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/font.h"

namespace {

int32_t ReadInt16(const uint8_t* bytes) {
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glyphmint;
    constexpr size_t HeaderSize = 7;
    if (size < HeaderSize) return 0;
    const int32_t pixelSize = 1 + static_cast<int32_t>((data[0] | (data[1] << 8)) % 480);
    const int32_t x = ReadInt16(data + 2);
    const int32_t y = ReadInt16(data + 4);
    const size_t units = data[6];
    size_t offset = HeaderSize;
    std::u16string text;
    for (size_t i = 0; i < units && offset + 2 <= size; ++i, offset += 2) {
        text.push_back(static_cast<char16_t>(data[offset] | (data[offset + 1] << 8)));
    }
    // Two fonts from the same bytes: one only measures, the other renders,
    // so the advance that measuring finds is checked against the rendered
    // glyph's and not just read back from a cache.
    const std::vector<uint8_t> fontBytes(data + offset, data + size);
    std::unique_ptr<Font> measured = Font::LoadFromMemory(fontBytes, pixelSize);
    std::unique_ptr<Font> font = Font::LoadFromMemory(fontBytes, pixelSize);
    if (!font != !measured) std::abort();
    if (!font) return 0;
    if (font->PixelSize() < 1 || font->PixelSize() > pixelSize || font->PixelSize() != measured->PixelSize()) {
        std::abort();
    }

    uint32_t sum = 0;
    for (const char16_t ch : text) {
        const int32_t advance = measured->Advance(ch);
        const Glyph& glyph = font->GlyphFor(ch);
        if (!glyph.Present && glyph.Advance != 0) std::abort();
        if (glyph.Coverage.size() != static_cast<size_t>(glyph.Width) * static_cast<size_t>(glyph.Rows)) std::abort();
        if (advance != glyph.Advance || font->Advance(ch) != glyph.Advance) std::abort();
        sum += static_cast<uint32_t>(advance);
    }
    if (measured->TextWidth(text) != static_cast<int32_t>(sum)) std::abort();

    // One canvas for the whole run: making 8 MB afresh per input would
    // swamp the fuzzer. Drawing only ever writes inside it.
    static Canvas canvas;
    canvas.SelectFont(font.get());
    if (canvas.TextWidth(text) != static_cast<int32_t>(sum)) std::abort();
    if (canvas.TextHeight() != font->LineHeight()) std::abort();
    canvas.SetColour(255, 255, 255);
    canvas.DrawText(text, x, y);
    canvas.SelectFont(nullptr); // the font dies here and must not stay selected
    return 0;
}
