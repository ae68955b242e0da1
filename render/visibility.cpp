// Visibility: see visibility.h.
#include "render/visibility.h"

#include <algorithm>
#include <climits>

#include "platform/pixmap.h"
#include "render/effects/outline.h"
#include "render/effects/plate.h"
#include "text/unicode.h"

namespace glyphmint {

namespace {

bool IsHighSurrogate(char16_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
bool IsLowSurrogate(char16_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

// Edges come in as 64-bit and are clamped into `within` before narrowing, so a word placed far off
// the frame cannot overflow the 32-bit rectangle. Something wholly outside collapses onto the
// nearest edge: columns -50 to -10 within 0 to 100 become 0 to 0, which is empty. `within` must
// not be inverted, as std::clamp needs its low bound at or below its high one.
PixelRect ClampedRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const PixelRect& within) {
    const auto clamp = [](int64_t v, int32_t lo, int32_t hi) { return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi)); };
    return Intersect(PixelRect{clamp(x0, within.X0, within.X1), clamp(y0, within.Y0, within.Y1),
                               clamp(x1, within.X0, within.X1), clamp(y1, within.Y0, within.Y1)},
                     within);
}

// The glyph's ink rectangle within `within`.
PixelRect InkIn(const PlacedGlyph& glyph, const PixelRect& within) {
    const PixelRect& ink = glyph.Shape->Ink;
    return ClampedRect(glyph.Left + ink.X0, glyph.Top + ink.Y0, glyph.Left + ink.X1, glyph.Top + ink.Y1, within);
}

// Checks no bounds: the pixel must lie in the glyph's bitmap. The ring pass keeps to this by
// asking only about pixels inside InkIn's rectangle.
bool Covers(const PlacedGlyph& glyph, int32_t x, int32_t y) {
    const Glyph& g = *glyph.Shape;
    const int64_t col = x - glyph.Left;
    const int64_t row = y - glyph.Top;
    return g.Coverage[static_cast<size_t>(row) * static_cast<size_t>(g.Width) + static_cast<size_t>(col)] >=
           DrawnCoverage;
}

// Counts over the whole bitmap wherever the glyph stands, so that Attribute can subtract the
// pixels it met inside the drawable part.
int64_t InkCount(const Glyph& glyph) {
    int64_t count = 0;
    for (const uint8_t c : glyph.Coverage) count += c >= DrawnCoverage ? 1 : 0;
    return count;
}

} // namespace

void WordInk::Measure(const Font& font, std::u16string_view word, int32_t x, int32_t y, const PixelRect& frame,
                      const PixelRect& drawable, int32_t outlineRadius, bool keyedOut) {
    Characters.clear();
    Missing.clear();
    // The pen walk of Canvas::DrawText, code unit by code unit, with each
    // unit's glyph given to the cluster it belongs to.
    const std::vector<size_t> starts = GraphemeClusterStarts(CodePoints(word));
    std::vector<LaidGlyph> glyphs;
    const int64_t ascender = font.Ascender();
    int64_t pen = 0;
    size_t next = 0; // the next cluster to open
    // `i` counts UTF-16 units while `code` counts code points, the unit in which `starts` is
    // given. A surrogate pair moves `i` by two and `code` by one: for a pair followed by "a", the
    // "a" is met at i = 2, code = 1.
    for (size_t i = 0, code = 0; i < word.size(); ++i, ++code) {
        if (next < starts.size() && starts[next] == code) {
            CharacterBox& box = Characters.emplace_back();
            box.Index = static_cast<uint32_t>(next++);
            box.Drawn = true;
        }
        // Valid because the first cluster starts at code point 0, so a box is open before the
        // first unit is stored.
        CharacterBox& box = Characters.back();
        const char16_t ch = word[i];
        box.Text.push_back(ch);
        if (IsHighSurrogate(ch) && i + 1 < word.size() && IsLowSurrogate(word[i + 1])) {
            // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const char32_t pair = 0x10000 + ((static_cast<char32_t>(ch) - 0xD800) << 10) + (word[i + 1] - 0xDC00);
            // Text holds just the unit pushed above only when this code point opens the cluster,
            // so Code stays the cluster's first code point and later marks or joiners leave it
            // alone.
            if (box.Text.size() == 1) box.Code = pair;
            box.Text.push_back(word[++i]);
            // Neither half has a glyph: nothing drawn, no advance.
            if (!IsDefaultIgnorable(pair)) {
                box.Drawn = false;
                Missing.push_back(pair);
            }
            continue;
        }
        if (box.Text.size() == 1) box.Code = ch;
        const Glyph& glyph = font.GlyphFor(ch);
        if (!glyph.Present) {
            // One missing code point marks the whole cluster as not drawn, even if its other
            // glyphs leave pixels. Default-ignorable code points are meant to be invisible, so
            // they are not reported.
            if (!IsDefaultIgnorable(ch)) {
                box.Drawn = false;
                Missing.push_back(ch);
            }
            continue;
        }
        // Only the glyph's address is kept, and it lives on in glyphs_ after this call, so the
        // font must outlive any use of Glyphs().
        glyphs.push_back(LaidGlyph{&glyph, pen + glyph.Left, ascender - glyph.Top, Characters.size() - 1});
        pen += glyph.Advance;
    }
    Attribute(glyphs, x, y, frame, drawable, outlineRadius, keyedOut);
}

// The characters must arrive with empty boxes and zero pixel counts, because Attribute adds to
// what is there. Each glyph's Character must be a valid index into `characters`, as it is used
// unchecked.
void WordInk::Measure(std::vector<CharacterBox> characters, std::vector<char32_t> missing,
                      const std::vector<LaidGlyph>& glyphs, int32_t x, int32_t y, const PixelRect& frame,
                      const PixelRect& drawable, int32_t outlineRadius, bool keyedOut) {
    Characters = std::move(characters);
    Missing = std::move(missing);
    Attribute(glyphs, x, y, frame, drawable, outlineRadius, keyedOut);
}

// Works in passes whose order decides ownership: place the glyphs, let them claim their own
// pixels, then let the outlines claim what is left. Since a claimed label is never replaced, an
// outline cannot take a pixel from a neighbouring character's glyph.
void WordInk::Attribute(const std::vector<LaidGlyph>& glyphs, int32_t x, int32_t y, const PixelRect& frame,
                        const PixelRect& drawable, int32_t outlineRadius, bool keyedOut) {
    Cut = false;
    std::vector<PlacedGlyph>& placed = glyphs_;
    placed.clear();
    for (const LaidGlyph& laid : glyphs) {
        const Glyph& glyph = *laid.Shape;
        if (glyph.Ink.Empty()) continue;
        const PlacedGlyph at{laid.Character, &glyph, x + laid.Left, y + laid.Top};
        const PixelRect& ink = glyph.Ink;
        // Tested against the frame, not `drawable`, so a canvas smaller than the frame does not by
        // itself mark the word as cut.
        if (at.Left + ink.X0 < frame.X0 || at.Top + ink.Y0 < frame.Y0 || at.Left + ink.X1 > frame.X1 ||
            at.Top + ink.Y1 > frame.Y1) {
            Cut = true;
        }
        placed.push_back(at);
    }

    // The labels cover the drawable pixels the glyphs reach, grown by the
    // outline within the frame; beyond them nothing is kept.
    const bool outlined = outlineRadius >= 1 && !keyedOut;
    PixelRect inked;
    for (const PlacedGlyph& glyph : placed) inked = Union(inked, InkIn(glyph, drawable));
    area_ = outlined ? OutlineArea(inked, outlineRadius, frame.X1, frame.Y1) : inked;
    const size_t labelCount = static_cast<size_t>(area_.Width()) * static_cast<size_t>(area_.Height());
    // Labels are index + 1 with 0 for none, so a byte serves up to 255 characters; the 256th would
    // wrap to 0 and read as unclaimed. Only the chosen buffer is refilled, and the other may hold
    // an earlier word's labels, so every reader must go by wide_.
    wide_ = Characters.size() > 255;
    wide_ ? wideLabels_.assign(labelCount, 0) : labels_.assign(labelCount, 0);

    // Glyph pixels, first character first.
    for (const PlacedGlyph& glyph : placed) {
        CharacterBox& box = Characters[glyph.Character];
        const auto label = static_cast<int32_t>(glyph.Character + 1);
        const PixelRect in = InkIn(glyph, drawable);
        int64_t inside = 0;
        const Glyph& shape = *glyph.Shape;
        for (int32_t py = in.Y0; py < in.Y1; ++py) {
            const uint8_t* coverage =
                shape.Coverage.data() + static_cast<size_t>(py - glyph.Top) * static_cast<size_t>(shape.Width);
            const size_t rowStart = LabelIndex(area_.X0, py);
            // The row's claimed pixels, for the box: a row at a time.
            int32_t first = in.X1;
            int32_t last = in.X0 - 1;
            for (int32_t px = in.X0; px < in.X1; ++px) {
                if (coverage[px - glyph.Left] < DrawnCoverage) continue;
                // Counted before the claim, so pixels lost to an earlier character are included.
                // Otherwise the subtraction below would mistake them for pixels beyond the
                // drawable part.
                ++inside;
                if (!Claim(rowStart + static_cast<size_t>(px - area_.X0), label)) continue;
                ++box.FramePixels;
                first = std::min(first, px);
                last = px;
            }
            if (!keyedOut && last >= first) box.Box = Union(box.Box, PixelRect{first, py, last + 1, py + 1});
        }
        // Only a glyph reaching past the drawable part has pixels beyond it.
        const PixelRect whole = InkIn(glyph, PixelRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
        // InkPixels holds only the pixels beyond until the last loop adds FramePixels. A glyph of
        // 40 pixels with 30 inside, 4 of them already claimed, adds 10 here and ends with 26 frame
        // pixels and 36 ink pixels.
        if (whole != in) box.InkPixels += InkCount(*glyph.Shape) - inside;
    }

    // The ring, first character first: each character's glyph pixels grown
    // by the pen on a layer of their own, as the outline grows the word's.
    if (outlined) {
        for (const PlacedGlyph& glyph : placed) {
            const PixelRect in = InkIn(glyph, drawable);
            if (in.Empty()) continue;
            // LabelIndex checks nothing, so `reach` has to stay inside area_. Both are grown from
            // drawable ink with the same radius and frame limits; change them together.
            const PixelRect reach = OutlineArea(in, outlineRadius, frame.X1, frame.Y1);
            Pixmap alone(reach.Width(), reach.Height(), 0);
            for (int32_t py = in.Y0; py < in.Y1; ++py) {
                for (int32_t px = in.X0; px < in.X1; ++px) {
                    if (Covers(glyph, px, py)) alone.SetPixel(px - reach.X0, py - reach.Y0, 0xFFFFFFFFu);
                }
            }
            const PixelRect local{in.X0 - reach.X0, in.Y0 - reach.Y0, in.X1 - reach.X0, in.Y1 - reach.Y0};
            ApplyOutlineInBox(alone, local, outlineRadius, 0xFFFFFFu);
            CharacterBox& box = Characters[glyph.Character];
            const auto label = static_cast<int32_t>(glyph.Character + 1);
            for (int32_t py = reach.Y0; py < reach.Y1; ++py) {
                const uint32_t* row = alone.Row(py - reach.Y0);
                const size_t rowStart = LabelIndex(area_.X0, py);
                int32_t first = reach.X1;
                int32_t last = reach.X0 - 1;
                for (int32_t px = reach.X0; px < reach.X1; ++px) {
                    if (row[px - reach.X0] == 0) continue;
                    // The layer holds the glyph's own pixels as well as its ring. Those were
                    // claimed in the glyph pass, so the claim fails and they are not counted
                    // twice; the same goes for rings of two glyphs of one character.
                    if (!Claim(rowStart + static_cast<size_t>(px - area_.X0), label)) continue;
                    ++box.FramePixels;
                    first = std::min(first, px);
                    last = px;
                }
                if (last >= first) box.Box = Union(box.Box, PixelRect{first, py, last + 1, py + 1});
            }
        }
    }
    for (CharacterBox& box : Characters) box.InkPixels += box.FramePixels;
}

VisibilityTracker::VisibilityTracker(int32_t frameWidth, int32_t frameHeight, bool keepOwners,
                                     std::optional<uint32_t> plateColour)
    : width_(frameWidth) {
    if (keepOwners) {
        owners_.assign(static_cast<size_t>(frameWidth) * static_cast<size_t>(frameHeight), 0);
        ownerCharacters_.assign(owners_.size(), 0);
    }
    if (plateColour) plateRgb_ = *plateColour & 0xFFFFFFu;
}

// Both arguments are kept by address. `ink` must hold this word's measurement while its rows are
// composited, and `word` must not move or lose characters until PlatePut has run, since remembered
// plate-coloured pixels point back to it.
void VisibilityTracker::StartWord(WordGeometry& word, const WordInk& ink) {
    word_ = &word;
    ink_ = &ink;
    word.VisiblePixels = 0;
    for (CharacterBox& character : word.Characters) character.VisiblePixels = 0;
}

void VisibilityTracker::SeeRow(int32_t y, int32_t x0, const uint32_t* layer, const uint32_t* logo, int32_t count) {
    if (!word_) return;
    // Word pixels are opaque; a logo pixel that is not 0 is a front word or
    // a front shadow, which the blend keeps in front.
    const auto value = static_cast<uint8_t>(word_->Position + 1);
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width_);
    uint8_t* owners = owners_.empty() ? nullptr : owners_.data() + row;
    uint32_t* characters = ownerCharacters_.empty() ? nullptr : ownerCharacters_.data() + row;
    const WordInk::Labels labels = ink_->RowLabels(y);
    CharacterBox* const boxes = word_->Characters.data();
    int64_t shown = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (layer[i] == 0 || logo[i] != 0) continue;
        const int32_t x = x0 + i;
        ++shown;
        const int32_t character = labels.At(x);
        // A shown pixel without a label still counts for the word, just for none of its
        // characters.
        if (character > 0) ++boxes[character - 1].VisiblePixels;
        if (owners) {
            owners[x] = value;
            characters[x] = static_cast<uint32_t>(character);
        }
        // The plate's rectangle is not known yet, so the pixel is counted as shown and remembered.
        // Only counted pixels get here, which lets PlatePut take back exactly one for each.
        if (plateRgb_ && (layer[i] & 0xFFFFFFu) == *plateRgb_) plateColoured_.push_back({x, y, word_, character});
    }
    word_->VisiblePixels += shown;
}

// Call it once the words are composited and before SettleCharacterFates, which reads the counts
// lowered here.
void VisibilityTracker::PlatePut(const PixelRect& rect, int32_t radius) {
    for (const PlateColoured& pixel : plateColoured_) {
        if (!InsidePlate(rect, radius, pixel.X, pixel.Y)) continue;
        --pixel.Word->VisiblePixels;
        if (pixel.Character > 0) --pixel.Word->Characters[static_cast<size_t>(pixel.Character - 1)].VisiblePixels;
        if (!owners_.empty()) {
            const size_t at = static_cast<size_t>(pixel.Y) * static_cast<size_t>(width_) + static_cast<size_t>(pixel.X);
            owners_[at] = 0;
            ownerCharacters_[at] = 0;
        }
    }
    // Emptied so that a further call cannot subtract the same pixels again.
    plateColoured_.clear();
}

// The first test that holds wins, so the order matters. A keyed-out character has no visible
// pixels either and would pass for hidden if tested later. With 36 ink, 26 frame and 0 visible
// pixels, a drawn character of a word not keyed out is Hidden; with 0 frame pixels it is
// OutsideFrame. The word's totals restart from 0, so settling again does not double them.
void SettleCharacterFates(WordGeometry& word) {
    word.InkPixels = word.FramePixels = 0;
    for (CharacterBox& character : word.Characters) {
        word.InkPixels += character.InkPixels;
        word.FramePixels += character.FramePixels;
        if (!character.Drawn) {
            character.Fate = CharacterFate::NoGlyph;
        } else if (character.InkPixels == 0) {
            character.Fate = CharacterFate::NoInk;
        } else if (word.KeyedOut) {
            character.Fate = CharacterFate::KeyedOut;
        } else if (character.FramePixels == 0) {
            character.Fate = CharacterFate::OutsideFrame;
        } else if (character.VisiblePixels == 0) {
            character.Fate = CharacterFate::Hidden;
        } else {
            character.Fate = CharacterFate::Visible;
        }
    }
}

} // namespace glyphmint
