// The text path for words that the 16-bit glyph walk (PlaceWord and
// Canvas::DrawText) cannot draw right: characters the word's font lacks,
// decomposed accents, right-to-left and joined scripts, marks, and anything
// beyond U+FFFF such as emoji.
//
// A word is planned once: split into grapheme clusters, each given a face
// (the word's font, or the first fallback face that has it), grouped into
// runs of one face and one bidirectional level, and the runs put in visual
// order. It is then laid out at whichever ladder slot the fit loop tries:
// runs that need a shaper go through HarfBuzz, the rest glyph by glyph.
// Words that need none of this keep the 16-bit walk, so their pixels never
// change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shaping.h"
#include "render/assets.h"
#include "render/font_catalogue.h"
#include "render/placement.h"
#include "render/renderer.h"

namespace glyphmint {

// The faces a render may draw clusters from beyond its font, in search
// order: the request's named faces, then (with FallbackSearch) the faces of
// the fonts folder in bytewise name order, then the installed fallback
// faces. The list, coverages and ladders are made only when a word first
// needs them, so a title its font draws whole pays nothing.
class FallbackFaceSet {
public:
    // With a `cache`, the fonts of faces from the assets' shared catalogues
    // come from it and stay there.
    FallbackFaceSet(const LogoRequest& request, const LogoAssets& assets, std::shared_ptr<const FontCatalogue> fonts,
                    int32_t scale, int32_t canvasHeight, bool fromDisk, FontCache* cache = nullptr);
    FallbackFaceSet(const FallbackFaceSet&) = delete;
    FallbackFaceSet& operator=(const FallbackFaceSet&) = delete;

    size_t Count();
    const std::string& Name(size_t k);
    // Whether face k has every code point of `codes`.
    bool HasAll(size_t k, std::u32string_view codes);
    const Font* At(size_t k, int32_t slot);
    // Whether face k is a colour face (emoji), whose glyphs keep their own
    // colours; an unusable face is not.
    bool IsColour(size_t k);
    std::shared_ptr<const std::vector<uint8_t>> Bytes(size_t k);
    // The HarfBuzz faces that runs are shaped with: the cache's, or the
    // render's own, which go with this set; nullptr on the path from disk,
    // which shapes every run with a face of its own.
    ShapingFaces* Shaping();
    // Lets go of every ladder, as the render does with its own at the end.
    void Release();

private:
    struct Face {
        std::shared_ptr<const FontCatalogue> Catalogue;
        std::string Name;
        std::shared_ptr<const std::vector<CodeRange>> Coverage;
        std::unique_ptr<FontLadder> Ladder;
        int8_t Colour = -1; // not yet known
    };
    void List();
    const LogoRequest& request_;
    const LogoAssets& assets_;
    std::shared_ptr<const FontCatalogue> fonts_;
    std::shared_ptr<const FontCatalogue> fallback_;
    int32_t scale_;
    int32_t canvasHeight_;
    bool fromDisk_;
    FontCache* cache_;
    std::unique_ptr<ShapingFaces> shaping_;
    bool listed_ = false;
    std::vector<Face> faces_;
};

// One grapheme cluster of a planned word.
struct PlannedCluster {
    std::u32string Codes; // as drawn: its composed form where that was what a face had
    std::u16string Text;
    size_t Face = 0;      // 0 the word's font, k face k - 1 of the FallbackFaceSet
    bool Drawn = true;    // every code point that needs a glyph has one
    std::vector<char32_t> Missing;
    uint8_t Level = 0;    // bidirectional level
};

struct PlannedRun {
    size_t FirstCluster = 0; // logical
    size_t EndCluster = 0;
    size_t Face = 0;
    uint8_t Level = 0;
    bool Shape = false;
};

struct WordPlan {
    std::vector<PlannedCluster> Clusters; // logical order
    std::vector<PlannedRun> Runs;         // visual order, left to right
    std::vector<size_t> VisualClusters;   // cluster indexes left to right
    bool ShapingUnavailable = false;      // a run that needed a shaper or bidi levels went without
};

// Whether `word` needs the planned path with the word's font `main`: it
// holds a code point beyond U+FFFF or one that needs shaping, or `main`
// lacks some of it and a fallback face may be searched (`mayFallBack`) or
// a cluster's composed form would mend it.
bool NeedsPlannedPath(std::u16string_view word, const Font& main, bool mayFallBack);

// The plan of `word` with the word's font `main` (any slot: the character
// map is the same at every size) and the faces it may fall back on.
WordPlan PlanWord(std::u16string_view word, const Font& main, FallbackFaceSet& faces);

// The plan laid out at ladder `slot`. `mainBytes` is the word's font file,
// for the shaper. A run whose shaping cannot be opened is laid glyph by
// glyph and flagged in `plan`.
LaidWord LayPlannedWord(WordPlan& plan, int32_t slot, const FontLadder& mainLadder,
                        const std::shared_ptr<const std::vector<uint8_t>>& mainBytes, FallbackFaceSet& faces);

} // namespace glyphmint
