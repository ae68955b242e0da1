// The planned text path: see text_layout.h.
#include "render/text_layout.h"

#include <algorithm>
#include <utility>

#include "render/fallback_face_names.h"
#include "render/font_cache.h"
#include "platform/shaping.h"
#include "text/unicode.h"

namespace glyphmint {

namespace {

// The code points of `codes` that a face must have to draw them: the
// default-ignorable ones (joiners, variation selectors, tags) draw nothing
// of their own and may be missing.
std::u32string NeededCodes(std::u32string_view codes) {
    std::u32string needed;
    for (const char32_t c : codes) {
        if (!IsDefaultIgnorable(c)) needed.push_back(c);
    }
    return needed;
}

bool FontHasAll(const Font& font, std::u32string_view codes) {
    return std::all_of(codes.begin(), codes.end(), [&font](char32_t c) { return font.Has(c); });
}

// The clusters of `codes` as [start, end) pairs.
std::vector<std::pair<size_t, size_t>> Clusters(std::u32string_view codes) {
    const std::vector<size_t> starts = GraphemeClusterStarts(codes);
    std::vector<std::pair<size_t, size_t>> clusters;
    for (size_t i = 0; i < starts.size(); ++i) {
        clusters.emplace_back(starts[i], i + 1 < starts.size() ? starts[i + 1] : codes.size());
    }
    return clusters;
}

} // namespace

FallbackFaceSet::FallbackFaceSet(const LogoRequest& request, const LogoAssets& assets,
                                 std::shared_ptr<const FontCatalogue> fonts, int32_t scale, int32_t canvasHeight,
                                 bool fromDisk, FontCache* cache)
    : request_(request), assets_(assets), fonts_(std::move(fonts)), scale_(scale), canvasHeight_(canvasHeight),
      fromDisk_(fromDisk), cache_(cache) {}

void FallbackFaceSet::List() {
    if (listed_) return;
    listed_ = true;
    fallback_ = assets_.FallbackFonts;
    if (!fallback_ || fallback_->FontsDir() != assets_.FallbackDir) {
        fallback_ = std::make_shared<const FontCatalogue>(assets_.FallbackDir);
    }
    const auto add = [this](const std::shared_ptr<const FontCatalogue>& catalogue, const std::string& name) {
        for (const Face& face : faces_) {
            if (face.Name == name && face.Catalogue == catalogue) return;
        }
        faces_.push_back(Face{catalogue, name, nullptr, nullptr, -1});
    };
    const std::vector<std::string>& inFonts = fonts_->TrueTypeNames();
    // A named face is looked for among the fonts first, then the installed
    // fallback faces, so a code names it by its bare name wherever it lives.
    for (const std::string& name : request_.FallbackFaces) {
        add(std::find(inFonts.begin(), inFonts.end(), name) != inFonts.end() ? fonts_ : fallback_, name);
    }
    if (!request_.FallbackSearch) return;
    // By name, not listing order: the listing order differs between file
    // systems, and the search must pick the same face everywhere.
    for (const std::string& name : fonts_->NamesInOrder()) add(fonts_, name);
    const std::vector<std::string>& installed = fallback_->TrueTypeNames();
    for (const std::string_view name : FallbackFaceNames) {
        if (std::find(installed.begin(), installed.end(), name) != installed.end()) add(fallback_, std::string(name));
    }
}

size_t FallbackFaceSet::Count() {
    List();
    return faces_.size();
}

const std::string& FallbackFaceSet::Name(size_t k) {
    List();
    return faces_[k].Name;
}

bool FallbackFaceSet::HasAll(size_t k, std::u32string_view codes) {
    List();
    Face& face = faces_[k];
    if (!face.Coverage) face.Coverage = face.Catalogue->Coverage(face.Name);
    return std::all_of(codes.begin(), codes.end(), [&face](char32_t c) { return RangesHold(*face.Coverage, c); });
}

const Font* FallbackFaceSet::At(size_t k, int32_t slot) {
    List();
    Face& face = faces_[k];
    if (!face.Ladder) {
        face.Ladder = std::make_unique<FontLadder>();
        if (fromDisk_) {
            LoadFontLadder(*face.Ladder, face.Catalogue->FontsDir(), face.Name, scale_, canvasHeight_);
        } else {
            // As for the render's own font: only the assets' shared
            // catalogues hand out the same bytes to later renders.
            const bool shared = face.Catalogue == assets_.Fonts || face.Catalogue == assets_.FallbackFonts;
            LoadFontLadderOnDemand(*face.Ladder, face.Catalogue->FileBytes(face.Name), scale_, canvasHeight_,
                                   shared ? cache_ : nullptr);
        }
    }
    return face.Ladder->At(slot);
}

bool FallbackFaceSet::IsColour(size_t k) {
    List();
    if (faces_[k].Colour < 0) {
        // Any slot tells; the smallest loads the least.
        const Font* font = At(k, 1);
        faces_[k].Colour = font != nullptr && font->IsColour() ? 1 : 0;
    }
    return faces_[k].Colour == 1;
}

std::shared_ptr<const std::vector<uint8_t>> FallbackFaceSet::Bytes(size_t k) {
    List();
    return faces_[k].Catalogue->FileBytes(faces_[k].Name);
}

ShapingFaces* FallbackFaceSet::Shaping() {
    if (fromDisk_) return nullptr;
    if (cache_) return &cache_->Shaping();
    if (!shaping_) shaping_ = std::make_unique<ShapingFaces>();
    return shaping_.get();
}

void FallbackFaceSet::Release() {
    for (Face& face : faces_) {
        if (face.Ladder) ReleaseFontLadder(*face.Ladder);
        face.Ladder.reset();
    }
}

bool NeedsPlannedPath(std::u16string_view word, const Font& main, bool mayFallBack) {
    const std::u32string codes = CodePoints(word);
    for (const char32_t c : codes) {
        if (c >= 0x10000 || NeedsShaping(c)) return true;
    }
    if (FontHasAll(main, codes)) return false;
    if (mayFallBack) return true;
    // Without faces to fall back on, only a composed form can mend a
    // cluster; text that composition leaves alone keeps the plain walk.
    if (ComposeNfc(std::u32string_view(codes)) == codes) return false;
    for (const auto& [start, end] : Clusters(codes)) {
        const std::u32string_view cluster = std::u32string_view(codes).substr(start, end - start);
        const std::u32string composed = ComposeNfc(cluster);
        if (!FontHasAll(main, cluster) && composed != cluster && FontHasAll(main, NeededCodes(composed))) return true;
    }
    return false;
}

WordPlan PlanWord(std::u16string_view word, const Font& main, FallbackFaceSet& faces) {
    WordPlan plan;
    const std::u32string codes = CodePoints(word);
    // FriBidi is opened only for a word that may read right to left.
    std::vector<uint8_t> levels(codes.size(), 0);
    if (std::any_of(codes.begin(), codes.end(), IsRightToLeftTrigger)) {
        Result<BidiLayout> bidi = ResolveBidi(codes);
        if (bidi && bidi->Levels.size() == codes.size()) {
            levels = std::move(bidi->Levels);
        } else {
            plan.ShapingUnavailable = true;
        }
    }

    for (const auto& [start, end] : Clusters(codes)) {
        PlannedCluster& cluster = plan.Clusters.emplace_back();
        const std::u32string original(std::u32string_view(codes).substr(start, end - start));
        const std::u32string composed = ComposeNfc(std::u32string_view(original));
        const std::u32string needed = NeededCodes(original);
        const std::u32string neededComposed = NeededCodes(composed);
        cluster.Level = levels[start];
        cluster.Codes = original;
        // An emoji is drawn in colour when a colour face has it, even where
        // the word's font or an earlier face has a plain outline of it. The
        // same rule picks the same face again from a code's named faces.
        size_t colourFace = 0;
        if (IsEmojiCluster(original)) {
            for (size_t k = 0; k < faces.Count() && colourFace == 0; ++k) {
                if (faces.HasAll(k, needed) && faces.IsColour(k)) colourFace = k + 1;
            }
        }
        if (colourFace != 0) {
            cluster.Face = colourFace;
        } else if (FontHasAll(main, needed)) {
        } else if (composed != original && FontHasAll(main, neededComposed)) {
            cluster.Codes = composed;
        } else {
            bool found = false;
            for (size_t k = 0; k < faces.Count() && !found; ++k) {
                if (faces.HasAll(k, needed)) {
                    found = true;
                } else if (composed != original && faces.HasAll(k, neededComposed)) {
                    cluster.Codes = composed;
                    found = true;
                }
                if (found) cluster.Face = k + 1;
            }
            if (!found) {
                // The word's font draws what it has; the rest is lost.
                cluster.Drawn = false;
                for (const char32_t c : needed) {
                    if (!main.Has(c)) cluster.Missing.push_back(c);
                }
            }
        }
        cluster.Text = Utf32ToUtf16(cluster.Codes);
    }

    // Runs of one face and one level, in logical order.
    std::vector<PlannedRun> runs;
    for (size_t i = 0; i < plan.Clusters.size(); ++i) {
        const PlannedCluster& cluster = plan.Clusters[i];
        if (runs.empty() || runs.back().Face != cluster.Face || runs.back().Level != cluster.Level) {
            runs.push_back(PlannedRun{i, i, cluster.Face, cluster.Level, (cluster.Level & 1) != 0});
        }
        PlannedRun& run = runs.back();
        run.EndCluster = i + 1;
        run.Shape = run.Shape || std::any_of(cluster.Codes.begin(), cluster.Codes.end(), NeedsShaping);
    }
    // Visual order: from the highest level down to the lowest odd one,
    // every stretch of runs at that level or above is reversed.
    uint8_t highest = 0;
    uint8_t lowestOdd = 255;
    for (const PlannedRun& run : runs) {
        highest = std::max(highest, run.Level);
        if (run.Level & 1) lowestOdd = std::min(lowestOdd, run.Level);
    }
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].Level < level) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < runs.size() && runs[end].Level >= level) ++end;
            std::reverse(runs.begin() + static_cast<ptrdiff_t>(i), runs.begin() + static_cast<ptrdiff_t>(end));
            i = end;
        }
    }
    plan.Runs = std::move(runs);
    for (const PlannedRun& run : plan.Runs) {
        for (size_t k = run.FirstCluster; k < run.EndCluster; ++k) {
            plan.VisualClusters.push_back((run.Level & 1) ? run.EndCluster - 1 - (k - run.FirstCluster) : k);
        }
    }
    return plan;
}

LaidWord LayPlannedWord(WordPlan& plan, int32_t slot, const FontLadder& mainLadder,
                        const std::shared_ptr<const std::vector<uint8_t>>& mainBytes, FallbackFaceSet& faces) {
    const Font* mainFont = mainLadder.At(slot);
    if (mainFont == nullptr) mainFont = &Font::BuiltIn();
    LaidWord laid;
    laid.Measure.Height = mainFont->LineHeight();
    // Every face sits on the word's font's baseline.
    const int64_t ascender = mainFont->Ascender();
    std::vector<size_t> visualPlace(plan.Clusters.size());
    for (size_t v = 0; v < plan.VisualClusters.size(); ++v) visualPlace[plan.VisualClusters[v]] = v;

    int64_t pen = 0; // in 1/64 pixel
    const auto place = [&](const Glyph& glyph, int64_t x64, int64_t yOffset64, size_t cluster) {
        if (!glyph.Present) return;
        // Whole pixels by an arithmetic shift, so that any two glyphs a
        // sixty-fourth apart never swap places.
        laid.Glyphs.push_back(
            LaidGlyph{&glyph, (x64 >> 6) + glyph.Left, ascender - (yOffset64 >> 6) - glyph.Top, visualPlace[cluster]});
    };
    for (const PlannedRun& run : plan.Runs) {
        const Font* font = run.Face == 0 ? mainFont : faces.At(run.Face - 1, slot);
        if (font == nullptr) continue; // a face unusable at this size draws nothing
        const bool rightToLeft = (run.Level & 1) != 0;
        std::u32string text;
        std::vector<size_t> offsets; // where each cluster starts in `text`
        for (size_t k = run.FirstCluster; k < run.EndCluster; ++k) {
            offsets.push_back(text.size());
            text += plan.Clusters[k].Codes;
        }
        if (run.Shape) {
            const std::shared_ptr<const std::vector<uint8_t>> bytes = run.Face == 0 ? mainBytes : faces.Bytes(run.Face - 1);
            const TextDirection direction = rightToLeft ? TextDirection::RightToLeft : TextDirection::LeftToRight;
            ShapingFaces* shaping = faces.Shaping();
            Result<std::vector<ShapedGlyph>> shaped =
                !bytes    ? Fail("the face could not be read")
                : shaping ? ShapeRun(*shaping, bytes, font->PixelSize(), text, direction)
                          : ShapeRun(*bytes, font->PixelSize(), text, direction);
            if (shaped) {
                for (const ShapedGlyph& g : *shaped) {
                    const auto at = std::upper_bound(offsets.begin(), offsets.end(), size_t{g.Cluster});
                    const size_t cluster = run.FirstCluster + static_cast<size_t>(at - offsets.begin()) - 1;
                    if (g.GlyphId != 0) place(font->GlyphById(g.GlyphId), pen + g.XOffset, g.YOffset, cluster);
                    pen += g.XAdvance;
                }
                continue;
            }
            plan.ShapingUnavailable = true;
        }
        // Glyph by glyph, whole-pixel advances as the plain walk has them.
        for (size_t n = 0; n < run.EndCluster - run.FirstCluster; ++n) {
            const size_t k = rightToLeft ? run.EndCluster - 1 - n : run.FirstCluster + n;
            for (const char32_t c : plan.Clusters[k].Codes) {
                const uint32_t id = font->GlyphIndex(c);
                if (id == 0) continue;
                const Glyph& glyph = font->GlyphById(id);
                if (!glyph.Present) continue;
                place(glyph, pen, 0, k);
                pen += int64_t{glyph.Advance} * 64;
            }
        }
    }
    laid.Measure.Width = static_cast<int32_t>(pen >> 6);
    return laid;
}

} // namespace glyphmint
