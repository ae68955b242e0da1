// Visibility: which word a logo shows at each pixel, and how many pixels
// each word and each of its characters drew and shows.
//
// The rules, one for boxes, counts and the owner map alike:
// - A word's drawn pixels are those of its keyed layer before the shadow is
//   cast: its glyphs' pixels (coverage of DrawnCoverage and more) and, with
//   an outline, the outline's ring. A black word without a look is keyed out
//   whole: it draws glyphs on the canvas but leaves no pixel in its layer.
// - Each drawn pixel belongs to one character: the glyph whose coverage drew
//   it, the first character of the word where glyphs overlap. A ring pixel
//   belongs to the first character whose pen reaches it, as if that
//   character were outlined alone: the outline belongs to the character as
//   it does to the word, so a word's box is the union of its characters'
//   boxes.
// - Pixels beyond the frame count as drawn (each glyph counts its own there,
//   overlaps included, since nothing of them is kept) but never as shown;
//   an outline exists only inside the frame.
// - Words are composited front first, each behind the logo so far. A word's
//   pixel shows where the logo is still empty when the word comes: no word in
//   front covers it, and no shadow of a front word either (a front word's
//   shadow hides what lies beneath; the owner map holds 0 there). A faint
//   shadow pixel that compositing dropped hides nothing.
// - Under a plate, a word pixel of the plate's own colour does not show.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/pixel_rect.h"
#include "render/effects/word_layer.h"
#include "render/placement.h"
#include "render/renderer.h"

namespace glyphmint {

// Where the characters of one word put their pixels. Measure fills each
// character's Code, Text, Index, Drawn, Box, InkPixels and FramePixels; the
// tracker below asks RowLabels while the word is composited.
class WordInk {
public:
    // The word as Canvas::DrawText draws it with `font` at (x, y) in a frame
    // (0, 0)-(frame.X1, frame.Y1), one character per grapheme cluster.
    // `drawable` is the part of the frame the canvas holds (the frame, unless
    // a borrowed canvas is smaller). `outlineRadius` below 1: no outline. A
    // keyed-out word's characters get their counts but no box: nothing of
    // them reaches the logo.
    void Measure(const Font& font, std::u16string_view word, int32_t x, int32_t y, const PixelRect& frame,
                 const PixelRect& drawable, int32_t outlineRadius, bool keyedOut);
    // The same for glyphs laid out beforehand at (x, y), each naming its
    // character in `characters` (left to right; Code, Text, Index, Face and
    // Drawn filled in), with `missing` the code points no face drew.
    void Measure(std::vector<CharacterBox> characters, std::vector<char32_t> missing,
                 const std::vector<LaidGlyph>& glyphs, int32_t x, int32_t y, const PixelRect& frame,
                 const PixelRect& drawable, int32_t outlineRadius, bool keyedOut);

    std::vector<CharacterBox> Characters; // one per grapheme cluster, left to right
    std::vector<char32_t> Missing;        // code points drawn without a glyph, in word order
    bool Cut = false;                     // some glyph pixel lies beyond the frame

    // The glyphs that draw at least one pixel, at their places in the frame,
    // in the order they are drawn: what the word's layer is made of
    // (render/effects/word_source.h).
    const std::vector<PlacedGlyph>& Glyphs() const { return glyphs_; }

    // Which character drew each pixel of one frame row.
    struct Labels {
        const uint8_t* Narrow = nullptr;
        const int32_t* Wide = nullptr;
        int32_t X0 = 0, X1 = 0; // the columns labelled; 0 beyond them
        // The index + 1 of the character that drew the pixel in column x, 0
        // for none.
        int32_t At(int32_t x) const {
            if (x < X0 || x >= X1) return 0;
            return Wide ? Wide[x - X0] : Narrow[x - X0];
        }
    };
    Labels RowLabels(int32_t y) const {
        if (y < area_.Y0 || y >= area_.Y1 || area_.Empty()) return {};
        const size_t at = LabelIndex(area_.X0, y);
        return wide_ ? Labels{nullptr, wideLabels_.data() + at, area_.X0, area_.X1}
                     : Labels{labels_.data() + at, nullptr, area_.X0, area_.X1};
    }

private:
    void Attribute(const std::vector<LaidGlyph>& glyphs, int32_t x, int32_t y, const PixelRect& frame,
                   const PixelRect& drawable, int32_t outlineRadius, bool keyedOut);
    size_t LabelIndex(int32_t x, int32_t y) const {
        return static_cast<size_t>(y - area_.Y0) * static_cast<size_t>(area_.Width()) + static_cast<size_t>(x - area_.X0);
    }
    // Gives the pixel at label index `at` the label unless a character
    // before took it; whether it did.
    bool Claim(size_t at, int32_t label) {
        if (wide_) {
            if (wideLabels_[at] != 0) return false;
            wideLabels_[at] = label;
        } else {
            if (labels_[at] != 0) return false;
            labels_[at] = static_cast<uint8_t>(label);
        }
        return true;
    }
    PixelRect area_; // the frame pixels the word can draw, outline included
    // A byte a pixel, or four for a word of more characters than a byte
    // can number; each kept from word to word.
    bool wide_ = false;
    std::vector<uint8_t> labels_;
    std::vector<int32_t> wideLabels_;
    std::vector<PlacedGlyph> glyphs_;
};

// Counts the pixels each word shows as the words are composited, and keeps
// the owner map when asked. Start each word before compositing it, and pass
// the tracker to the compositor as its row watcher.
class VisibilityTracker final : public LayerRowWatcher {
public:
    // `plateColour`: the colour of the plate the logo will get, if any.
    VisibilityTracker(int32_t frameWidth, int32_t frameHeight, bool keepOwners, std::optional<uint32_t> plateColour);

    // The word composited next, with its characters measured by `ink`; its
    // and its characters' VisiblePixels are counted from 0.
    void StartWord(WordGeometry& word, const WordInk& ink);
    void SeeRow(int32_t y, int32_t x0, const uint32_t* layer, const uint32_t* logo, int32_t count) override;
    // The plate was put at `rect` with `radius`: the words' pixels of its
    // colour inside it stop showing.
    void PlatePut(const PixelRect& rect, int32_t radius);

    // The owner map, width * height bytes (the word's title position + 1, or
    // 0); empty unless kept.
    std::vector<uint8_t> TakeOwners() { return std::move(owners_); }
    // Beside it, which character of that word drew each pixel (its index + 1
    // in the word's Characters, 0 where the owner map holds 0).
    std::vector<uint32_t> TakeOwnerCharacters() { return std::move(ownerCharacters_); }

private:
    struct PlateColoured {
        int32_t X = 0, Y = 0;
        WordGeometry* Word = nullptr;
        int32_t Character = 0; // index + 1, 0 none
    };
    int32_t width_;
    std::vector<uint8_t> owners_;
    std::vector<uint32_t> ownerCharacters_;
    std::optional<uint32_t> plateRgb_;
    std::vector<PlateColoured> plateColoured_;
    WordGeometry* word_ = nullptr;
    const WordInk* ink_ = nullptr;
};

// Each character's Fate from its counts, once the word's VisiblePixels are
// final.
void SettleCharacterFates(WordGeometry& word);

} // namespace glyphmint
