// Bidirectional ordering and glyph shaping for scripts that need them.
//
// FriBidi and HarfBuzz are opened with dlopen the first time either is
// asked for, not linked: a Latin title never needs them, and HarfBuzz pulls
// in a long chain of libraries that would otherwise be loaded at every
// start-up. When a library cannot be opened the calls say so through their
// Result and the caller decides what to draw instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace glyphmint {

// The embedding levels of a run of code points and its visual order.
struct BidiLayout {
    // Per code point, in logical order: even is left-to-right, odd
    // right-to-left.
    std::vector<uint8_t> Levels;
    // The logical indexes of the code points from left to right.
    std::vector<uint32_t> Visual;
    // The paragraph level found from the text's first strong character
    // (0 when it has none).
    uint8_t ParagraphLevel = 0;
};

// Levels by the Unicode bidirectional algorithm with the paragraph direction
// taken from the text (left to right when it has no strong character), and
// the visual order by reversing runs from the highest level down. The text
// is taken as one line; mirroring and joining are left to shaping.
Result<BidiLayout> ResolveBidi(std::u32string_view codes);

enum class TextDirection { LeftToRight, RightToLeft };

// One glyph of a shaped run. Positions are in 1/64 pixel.
struct ShapedGlyph {
    uint32_t GlyphId = 0;  // in the face shaped with; 0 where it has none
    uint32_t Cluster = 0;  // index of the first code point of the run it came from
    int32_t XAdvance = 0;
    int32_t YAdvance = 0;
    int32_t XOffset = 0;
    int32_t YOffset = 0;
};

// `run` shaped with the face in `faceBytes` (face 0 of the file) scaled to
// `pixelSize` pixels per em. The script is guessed from the text and the
// language is left undetermined, so the result does not follow the
// system's locale. Glyphs come in visual order: for a right-to-left run the
// first glyph is the leftmost, and clusters run backwards.
Result<std::vector<ShapedGlyph>> ShapeRun(const std::vector<uint8_t>& faceBytes, int32_t pixelSize, std::u32string_view run,
                                          TextDirection direction);

// HarfBuzz faces kept for shaping many runs over the same font files: a
// face reads the font's tables and plans its shaping once, where ShapeRun
// alone does it for every run (30 to 100 microseconds against the 1 to 4 a
// short run then takes), and the fit loop shapes a word at every size it
// tries. Each face holds its file's bytes; a face takes some 10 to 90 KB
// once it has shaped. One thread at a time.
class ShapingFaces {
public:
    ShapingFaces();
    ~ShapingFaces();
    ShapingFaces(const ShapingFaces&) = delete;
    ShapingFaces& operator=(const ShapingFaces&) = delete;

    size_t Count() const { return faces_.size(); }
    // Keeps the `count` faces used most recently.
    void Trim(size_t count);

    struct Face;

private:
    friend Result<std::vector<ShapedGlyph>> ShapeRun(ShapingFaces& faces,
                                                     const std::shared_ptr<const std::vector<uint8_t>>& faceBytes,
                                                     int32_t pixelSize, std::u32string_view run, TextDirection direction);
    std::vector<std::unique_ptr<Face>> faces_; // most recently used first
};

// ShapeRun's glyphs, with the face over `faceBytes` taken from `faces`
// (made there the first time): the same glyphs as ShapeRun gives.
Result<std::vector<ShapedGlyph>> ShapeRun(ShapingFaces& faces, const std::shared_ptr<const std::vector<uint8_t>>& faceBytes,
                                          int32_t pixelSize, std::u32string_view run, TextDirection direction);

} // namespace glyphmint
