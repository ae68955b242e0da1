// Fonts: TrueType faces loaded through FreeType at one pixel size.
//
// Every font is loaded the "smooth" way: glyphs come from FT_Load_Char with
// FreeType's default load flags plus rendering (default hinting, normal
// anti-aliased mode), so each glyph is an 8-bit coverage bitmap. Metrics are
// whole pixels: a character's advance is the rendered glyph's advance.x >> 6,
// the line height size->metrics.height >> 6, the ascender
// size->metrics.ascender >> 6. A character the face has no glyph for
// (FT_Get_Char_Index == 0) has no advance and draws nothing.
//
// Measuring loads the glyph with the same flags but without rendering it:
// the advance is fixed by loading and hinting, before any rasterising, so it
// is the rendered glyph's advance at a fraction of the cost (checked over
// every render font and ladder size by the tests).
//
// A font caches what it has loaded (advances, glyph indexes, rasterised
// glyphs) for as long as it lives, so a font kept across renders (the font
// cache of render/font_cache.h) loads each glyph of its size once. Such a
// font may close its FreeType face between renders and open it again from
// its bytes when a glyph it has not cached is asked for: FreeType's glyph
// programs cannot carry anything from one glyph to the next (a glyph's
// changes to the control values and storage are its own), so a glyph is
// the same whichever glyphs were loaded before it, and with whichever face.
//
// A colour bitmap face (emoji) has glyphs at one fixed size only. It is
// loaded at that size and every glyph, advance and metric is scaled to the
// requested pixel size by an exact integer filter (platform/colour_scale.h).
//
// Characters are 16-bit code units; a surrogate half is looked up as is and
// so has no glyph.
//
// The built-in font is a TrueType face compiled into the binary, used
// wherever no font is selected or a font failed to load.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pixel_rect.h"
#include "platform/result.h"

namespace glyphmint {

// Coverage from which a glyph pixel counts as drawn: the canvas writes these
// opaque and drops the rest, so drawn text has hard edges.
constexpr uint8_t DrawnCoverage = 128;

// One rasterised glyph: coverage 0..255, rows top to bottom. Left and Top
// are FreeType's bitmap_left and bitmap_top; the glyph's top-left pixel goes
// at (pen x + Left, baseline y - Top).
struct Glyph {
    bool Present = false;  // false: the face has no glyph for the character
    int32_t Advance = 0;   // whole pixels
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Rows = 0;
    std::vector<uint8_t> Coverage; // Width * Rows; for a colour glyph, its alpha
    // For glyphs of a colour face only: the pixels 0xAARRGGBB, straight (not
    // premultiplied), Width * Rows; empty for every other glyph.
    std::vector<uint32_t> Colour;
    PixelRect Ink; // around the pixels of coverage >= DrawnCoverage, in the bitmap's own coordinates
};

class Font {
public:
    // The file at `path` with its pixel size (em height) set to `pixelSize`,
    // or the next smaller size the face accepts; nullptr when the file is not
    // a usable font or the face accepts no size down to 1.
    static std::unique_ptr<Font> Load(const std::string& path, int32_t pixelSize);
    // The same from bytes in memory (kept alive by the font).
    static std::unique_ptr<Font> LoadFromMemory(std::vector<uint8_t> bytes, int32_t pixelSize);
    // The same from bytes that several fonts share, e.g. one file read once
    // and loaded at many sizes; each font keeps the bytes alive.
    static std::unique_ptr<Font> LoadShared(std::shared_ptr<const std::vector<uint8_t>> bytes, int32_t pixelSize);
    // The font compiled into the binary, at its one size. Should its bytes
    // not be a usable font, an empty font with no glyph at all, of size 0,
    // stands in, and BuiltInStatus says so: a front end checks that once at
    // start-up and decides whether to go on.
    static const Font& BuiltIn();
    static Status BuiltInStatus();
    // The same face at another pixel size, e.g. for small labels; nullptr
    // when the face accepts no size down to 1. BuiltIn() is not affected.
    static std::unique_ptr<Font> LoadBuiltIn(int32_t pixelSize);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int32_t PixelSize() const;
    // True for a colour bitmap face (emoji): it has one fixed size, and its
    // glyphs are scaled from there to PixelSize() and carry Colour pixels.
    bool IsColour() const;
    int32_t LineHeight() const;
    int32_t Ascender() const;
    // Advance of one character; 0 where the face has no glyph.
    int32_t Advance(char16_t ch) const;
    // Sum of the advances of the text's characters.
    int32_t TextWidth(std::u16string_view text) const;
    // The rasterised glyph (cached per font).
    const Glyph& GlyphFor(char16_t ch) const;

    // Lookups by whole code point, for text beyond the 16-bit path above
    // (supplementary planes, and glyph ids that a shaper picks). They keep
    // their own cache, so the 16-bit path's results never depend on them.
    // The face's glyph index for `code`; 0 when it has none.
    uint32_t GlyphIndex(char32_t code) const;
    bool Has(char32_t code) const;
    // The rasterised glyph by glyph index, loaded the same way as GlyphFor.
    // Index 0 (the face's "missing" box) and indexes past the face's last
    // glyph come back not Present, so they draw nothing.
    const Glyph& GlyphById(uint32_t glyphIndex) const;

    // For a cache that keeps fonts across renders. The bytes that the
    // font's own caches hold (glyph bitmaps, advance pages, indexes and
    // their bookkeeping), not counting FreeType's face.
    size_t CachedBytes() const;
    // Whether the FreeType face is open (a font over no usable bytes has none).
    bool FaceOpen() const;
    // What FreeType holds for the face, as its allocator counts it: about
    // 2 to 80 KB for an open face of a render font once it has loaded
    // glyphs, 0 once closed.
    size_t FaceBytes() const;
    // Closes the FreeType face, keeping everything cached; the face opens
    // again from the font's bytes when a glyph or index not yet cached is
    // asked for. A font read from a file by path (Load) keeps its face.
    void CloseFace();
    // Lets go of the rasterised glyphs (GlyphFor, GlyphById) whose pixels
    // take more than `largerThan` bytes, keeping the advances and indexes:
    // the references those calls gave to them become invalid.
    void DropGlyphBitmaps(size_t largerThan = 0);
    // The bytes of the largest glyph's pixels that the font keeps.
    size_t LargestGlyphBytes() const;

    struct Impl;

private:
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A run of code points First..Last (both included).
struct CodeRange {
    char32_t First = 0;
    char32_t Last = 0;
    bool operator==(const CodeRange&) const = default;
};
// The code points that face 0 of the font file in `faceBytes` maps to a
// glyph, as ascending, disjoint, merged ranges; empty when the bytes are
// not a usable font. Walks the whole character map: callers keep the result.
std::vector<CodeRange> CharacterRanges(const std::vector<uint8_t>& faceBytes);
// Whether `code` lies in one of CharacterRanges' ranges.
bool RangesHold(const std::vector<CodeRange>& ranges, char32_t code);

} // namespace glyphmint
