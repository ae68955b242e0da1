#include "render/renderer.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/effects/blend.h"
#include "render/effects/keying.h"
#include "render/effects/shadow.h"
#include "render/effects/styled_word.h"
#include "render/effects/word_layer.h"
#include "render/placement.h"
#include "render/text_layout.h"
#include "render/visibility.h"
#include "text/unicode.h"

namespace glyphmint {

namespace {

bool IsTrimmed(char16_t ch) { return ch <= 32; }

std::u16string TrimmedPiece(const std::u16string& title, size_t first, size_t end) {
    while (first < end && IsTrimmed(title[first])) ++first;
    while (end > first && IsTrimmed(title[end - 1])) --end;
    return title.substr(first, end - first);
}

// Wrapping 32-bit sums of a seed and an offset, as two's complement would.
int32_t WrappingAdd(int32_t a, uint32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + b); }
int32_t WrappingMultiply(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// The word's colour: column `column` of palette row `row`, alpha ignored. A row
// outside the table (never made by the settings' own writers) draws black,
// which the keying removes, rather than reading past the table.
Colour WordColour(const PaletteTable& palette, int32_t row, int32_t column) {
    return Colour::FromArgb(PaletteColour(palette, row, column));
}

// The smallest rectangle around the non-zero pixels of a frame-sized layer.
PixelRect NonZeroBox(const Pixmap& layer) {
    PixelRect box;
    for (int32_t y = 0; y < layer.Height; ++y) {
        const uint32_t* row = layer.Row(y);
        for (int32_t x = 0; x < layer.Width; ++x) {
            if (row[x] != 0) box = Union(box, PixelRect{x, y, x + 1, y + 1});
        }
    }
    return box;
}

// With CoveringFonts: `picked`, or when it lacks some character of the
// title that needs a glyph, the next font by name (wrapping round) that has
// them all; `picked` again when none has.
std::string CoveringFont(const FontCatalogue& fonts, const std::string& picked, const std::u16string& title) {
    const std::u32string needed = CharactersToCover(title);
    const auto covers = [&fonts, &needed](const std::string& name) {
        const std::shared_ptr<const std::vector<CodeRange>> ranges = fonts.Coverage(name);
        return std::all_of(needed.begin(), needed.end(), [&ranges](char32_t c) { return RangesHold(*ranges, c); });
    };
    if (covers(picked)) return picked;
    const std::vector<std::string>& names = fonts.NamesInOrder();
    const auto at = std::find(names.begin(), names.end(), picked);
    const size_t from = at == names.end() ? 0 : static_cast<size_t>(at - names.begin()) + 1;
    for (size_t n = 0; n < names.size(); ++n) {
        const std::string& name = names[(from + n) % names.size()];
        if (name != picked && covers(name)) return name;
    }
    return picked;
}

} // namespace

std::vector<std::u16string> SplitTitle(const std::u16string& title, const SettingsVector& settings) {
    std::vector<std::u16string> words;
    size_t start = 0; // 0-based index of the current piece's first character
    int slot = FirstGapFlag;
    for (size_t pos = 0; pos < title.size(); ++pos) {
        if (title[pos] != u' ') continue;
        // Once the word slots are full, further set spaces no longer cut: the
        // rest of the title stays in the last word.
        if (settings[slot] == 1 && words.size() + 1 < static_cast<size_t>(MaxTitleWords)) {
            words.push_back(TrimmedPiece(title, start, pos));
            start = pos; // the cutting space opens the next piece; trimming drops it
        }
        // The 21st and every later space share the last flag.
        if (slot < LastGapFlag) ++slot;
    }
    // A title that is never cut stays untrimmed.
    words.push_back(words.empty() ? title : TrimmedPiece(title, start, title.size()));
    return words;
}

std::vector<int32_t> ShuffleLayers(RandomGenerator& rng, int32_t wordCount) {
    std::vector<int32_t> order(static_cast<size_t>(std::max(wordCount, 0)));
    std::iota(order.begin(), order.end(), 0);
    // Every position swaps with a freely drawn one, itself included. The
    // draw counts from 1, as every settings code's layer order depends on.
    for (size_t l = 0; l < order.size(); ++l) {
        const auto r = static_cast<size_t>(rng.RandomInt(1, wordCount) - 1);
        std::swap(order[l], order[r]);
    }
    return order;
}

RenderScratch::RenderScratch() = default;
RenderScratch::RenderScratch(Canvas& borrowed) : canvas_(&borrowed) {}
RenderScratch::~RenderScratch() = default;

WordInk& RenderScratch::Ink() {
    if (!ink_) ink_ = std::make_unique<WordInk>();
    return *ink_;
}

namespace {

// A frame takes kept memory of at most this many times its size: a scale-1
// logo is 64 times smaller than a scale-8 one, and clearing or keeping it
// elsewhere costs next to nothing.
constexpr size_t LargestWaste = 16;

} // namespace

Pixmap RenderScratch::TakeFrame(int32_t width, int32_t height) {
    const size_t count = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    KeptFrame kept;
    {
        const std::lock_guard<std::mutex> lock(framesMutex_);
        // The smallest kept memory that holds the frame, unless it is so
        // much larger that a small frame would take what a large one will
        // want.
        auto best = frames_.end();
        for (auto frame = frames_.begin(); frame != frames_.end(); ++frame) {
            const size_t capacity = frame->Pixels.Capacity();
            if (capacity < count || capacity / LargestWaste > count) continue;
            if (best == frames_.end() || capacity < best->Pixels.Capacity()) best = frame;
        }
        if (best == frames_.end() || count == 0) return Pixmap(width, height, 0);
        kept = std::move(*best);
        frames_.erase(best);
    }
    // Only what the last logo in this memory drew is cleared, in the layout
    // it was drawn in, so that all of the memory is 0 again.
    if (kept.DirtyTo > kept.Pixels.Pixels.size()) kept.Pixels.Pixels.resize(kept.DirtyTo); // within its memory
    std::fill(kept.Pixels.Pixels.begin() + static_cast<std::ptrdiff_t>(kept.DirtyFrom),
              kept.Pixels.Pixels.begin() + static_cast<std::ptrdiff_t>(kept.DirtyTo), 0u);
    kept.Pixels.Reshape(width, height);
    return std::move(kept.Pixels);
}

void RenderScratch::Recycle(Pixmap&& frame, const PixelRect& drawn) {
    KeptFrame kept;
    kept.Pixels = std::move(frame);
    // Whole rows of the frame, within its pixels.
    const PixelRect rows = Intersect(drawn, PixelRect{0, 0, kept.Pixels.Width, kept.Pixels.Height});
    if (!rows.Empty()) {
        kept.DirtyFrom = static_cast<size_t>(rows.Y0) * static_cast<size_t>(kept.Pixels.Width);
        kept.DirtyTo = static_cast<size_t>(rows.Y1) * static_cast<size_t>(kept.Pixels.Width);
    }
    Keep(std::move(kept));
}

void RenderScratch::Recycle(LogoImage&& image) { Recycle(std::move(image.Pixels), image.PaintedArea); }

void RenderScratch::Recycle(Pixmap&& frame) {
    KeptFrame kept;
    kept.Pixels = std::move(frame);
    // Every word of its memory, beyond its pixels too.
    kept.DirtyTo = kept.Pixels.Capacity();
    Keep(std::move(kept));
}

void RenderScratch::Keep(KeptFrame&& kept) {
    if (kept.Pixels.Capacity() == 0) return;
    Pixmap dropped; // freed after the lock is let go
    const std::lock_guard<std::mutex> lock(framesMutex_);
    frames_.push_back(std::move(kept));
    if (frames_.size() > KeptFrames) {
        const auto smallest = std::min_element(frames_.begin(), frames_.end(), [](const KeptFrame& a, const KeptFrame& b) {
            return a.Pixels.Capacity() < b.Pixels.Capacity();
        });
        dropped = std::move(smallest->Pixels);
        frames_.erase(smallest);
    }
}

void RenderScratch::KeepFonts(FontCacheLimits limits) {
    fonts_ = limits.MaxBytes > 0 ? std::make_unique<FontCache>(limits) : nullptr;
}

Canvas& RenderScratch::Surface() {
    if (!canvas_) {
        own_ = std::make_unique<Canvas>();
        canvas_ = own_.get();
    }
    return *canvas_;
}

Canvas& RenderScratch::Surface(int32_t width, int32_t height) {
    if (canvas_ && !own_) return *canvas_;
    const int32_t wantWidth = std::max(width, Canvas::DefaultWidth);
    const int32_t wantHeight = std::max(height, Canvas::DefaultHeight);
    if (!own_ || own_->Width() < wantWidth || own_->Height() < wantHeight ||
        (wantWidth == Canvas::DefaultWidth && wantHeight == Canvas::DefaultHeight &&
         (own_->Width() != wantWidth || own_->Height() != wantHeight))) {
        own_.reset(); // the old buffer goes before the new one is made
        own_ = std::make_unique<Canvas>(wantWidth, wantHeight);
        canvas_ = own_.get();
    }
    return *canvas_;
}

FrameSize FrameSizeFor(const Style& look, int32_t scale) {
    const int32_t s = std::clamp(scale, 1, 8);
    // Canvas sides are 64..4096, so the products stay far from overflow.
    if (look.Canvas) return {look.Canvas->Width * s, look.Canvas->Height * s};
    return {256 * s, 128 * s};
}

Status CheckFrameSize(const Style& look, int32_t scale) {
    const FrameSize frame = FrameSizeFor(look, scale);
    if (frame.Width <= MaxFrameSide && frame.Height <= MaxFrameSide &&
        int64_t{frame.Width} * frame.Height <= MaxFramePixels) {
        return {};
    }
    return Fail("a frame of " + std::to_string(frame.Width) + " x " + std::to_string(frame.Height) + " pixels (canvas " +
           std::to_string(look.Canvas ? look.Canvas->Width : 256) + " x " +
           std::to_string(look.Canvas ? look.Canvas->Height : 128) + " at scale " +
           std::to_string(std::clamp(scale, 1, 8)) + ") is too large: at most " + std::to_string(MaxFrameSide) +
           " pixels a side and " + std::to_string(MaxFramePixels) + " pixels in all");
}

LogoAssets WithFontCatalogue(LogoAssets assets) {
    if (!assets.Fonts || assets.Fonts->FontsDir() != assets.FontsDir) {
        assets.Fonts = std::make_shared<const FontCatalogue>(assets.FontsDir);
    }
    if (!assets.FallbackFonts || assets.FallbackFonts->FontsDir() != assets.FallbackDir) {
        assets.FallbackFonts = std::make_shared<const FontCatalogue>(assets.FallbackDir);
    }
    return assets;
}

std::string DrawnCode(const SettingsVector& settings, const LogoImage& image) {
    return AppendStyleSuffix(FormatSettingsCode(settings, image.FontFile, image.FallbackFaces), image.Look);
}

int32_t WordColourColumn(const SettingsVector& settings, int32_t position) {
    RandomGenerator rng;
    rng.SeedRandom(WrappingAdd(settings[ColourSeed], static_cast<uint32_t>(position + 1) * 37u));
    return rng.RandomInt(0, StyleColumnCount - 1);
}

StyleColours StyleColoursFor(const std::u16string& title, const SettingsVector& settings, const PaletteTable& palette) {
    StyleColours colours;
    for (int32_t c = 0; c < StyleColumnCount; ++c) {
        colours.Row[static_cast<size_t>(c)] = PaletteColour(palette, settings[PaletteIndex], c);
    }
    const auto words = static_cast<int32_t>(SplitTitle(title, settings).size());
    for (int32_t position = 0; position < words; ++position) {
        colours.WordColumns |= 1u << WordColourColumn(settings, position);
    }
    return colours;
}

std::string DescribeFontNotice(const FontNotice& notice) {
    switch (notice.Kind) {
    case FontNoticeKind::NoFontInFolder:
        return "no .ttf file in '" + notice.FontsDir + "'; words are drawn in the built-in font";
    case FontNoticeKind::FontUnusable:
        return "'" + notice.FontsDir + notice.FontFile + "' is not a usable font; words are drawn in the built-in font";
    case FontNoticeKind::ShapingUnavailable:
        return "the text shaping libraries could not be opened; right-to-left and joined scripts are drawn unshaped";
    }
    return "";
}

LogoImage RenderLogoImage(const LogoRequest& request, const LogoAssets& assets, RenderScratch& scratch,
                          const RenderObserver* observer) {
    const SettingsVector& settings = request.Settings;
    LogoImage image;
    image.Look = request.Look;
    RandomGenerator rng;

    const int32_t scale = std::clamp(request.Scale, 1, 8);
    const FrameSize frameSize = FrameSizeFor(request.Look, scale);
    const int32_t frameWidth = frameSize.Width;
    const int32_t frameHeight = frameSize.Height;
    const PixelRect frame{0, 0, frameWidth, frameHeight};
    if (!CheckFrameSize(request.Look, scale)) {
        image.Status = RenderStatus::FrameTooLarge;
        return image;
    }
    // A custom canvas grows the font sizes, the shadow and the margin with
    // its height, as the scale grows them with 128; the usual frame keeps
    // the plain integer rules.
    const int32_t canvasHeight = request.Look.Canvas ? request.Look.Canvas->Height : UsualCanvasHeight;
    const int32_t margin = ScaleToFrame(PlacementMargin, canvasHeight);

    const Shadow shadow = ShadowFromSetting(settings[ShadowKind]);
    const int32_t shadowSpan = request.Look.Canvas ? ScaleToFrame(settings[ShadowSize], frameHeight)
                                                   : WrappingMultiply(settings[ShadowSize], scale);

    std::vector<std::u16string> titleWords = SplitTitle(request.Title, settings);
    const auto wordCount = static_cast<int32_t>(titleWords.size());
    rng.SeedRandom(settings[LayerSeed]);
    const std::vector<int32_t> layerOrder = ShuffleLayers(rng, wordCount);

    if (observer && observer->GoOn && !observer->GoOn()) {
        image.Status = RenderStatus::Stopped;
        return image;
    }
    image.Pixels = scratch.TakeFrame(frameWidth, frameHeight);

    FontLadder& ladder = scratch.Ladder;
    const bool straightforward = request.Path == RenderPath::Straightforward;
    // The fast path makes each word's layer from its glyphs; it draws on a
    // canvas only where someone will look at it.
    Canvas* const canvas = straightforward || scratch.BorrowsCanvas() || (observer && observer->WordDone)
                               ? &scratch.Surface(frameWidth, frameHeight)
                               : nullptr;
    const auto clearCanvas = [canvas, straightforward] {
        if (canvas) straightforward ? canvas->ClearEveryPixel() : canvas->Clear();
    };

    // A shared catalogue of this folder, or one for this render alone.
    std::shared_ptr<const FontCatalogue> fonts = assets.Fonts;
    if (!fonts || fonts->FontsDir() != assets.FontsDir) fonts = std::make_shared<const FontCatalogue>(assets.FontsDir);
    // A code that records the built-in font asks for it, whatever the folder holds.
    image.FontFile = request.FontFile == BuiltInFontName ? "" : fonts->Choose(settings[FontIndex], request.FontFile);
    if (request.CoveringFonts && request.FontFile.empty() && !image.FontFile.empty()) {
        image.FontFile = CoveringFont(*fonts, image.FontFile, request.Title);
    }
    if (image.FontFile.empty()) {
        if (request.FontFile != BuiltInFontName) {
            image.Notices.push_back({FontNoticeKind::NoFontInFolder, assets.FontsDir, ""});
        }
    } else if (straightforward) {
        LoadFontLadder(ladder, assets.FontsDir, image.FontFile, scale, canvasHeight);
    } else {
        // Kept fonts are keyed by their bytes, so only bytes that a shared
        // catalogue hands out again are worth keeping them for.
        LoadFontLadderOnDemand(ladder, fonts->FileBytes(image.FontFile), scale, canvasHeight,
                               fonts == assets.Fonts ? scratch.KeptFonts() : nullptr);
    }
    bool fontUnusable = false;
    clearCanvas();
    // Faces beyond the font, for words the 16-bit walk cannot draw; nothing
    // of them is listed or loaded until a word needs them.
    FallbackFaceSet fallback(request, assets, fonts, scale, canvasHeight, straightforward,
                             straightforward ? nullptr : scratch.KeptFonts());
    const bool mayFallBack = request.FallbackSearch || !request.FallbackFaces.empty();
    std::vector<bool> faceUsed;
    bool shapingUnavailable = false;

    rng.SeedRandom(settings[LayoutSeed]);
    const double lineSpacing = rng.RandomReal(LineSpacingLow, LineSpacingHigh);
    const LineMetrics metrics = ComputeLineMetrics(frameHeight, wordCount, lineSpacing);

    image.Words.resize(static_cast<size_t>(wordCount));
    std::vector<char32_t> missing;
    // Visibility is counted as the words are composited; the owner map is
    // kept only for a caller that asks for it.
    const std::optional<uint32_t> plateColour =
        request.Look.Plate ? std::optional(PaletteColour(assets.Palette, settings[PaletteIndex], request.Look.Plate->Column))
                           : std::nullopt;
    VisibilityTracker visibility(frameWidth, frameHeight, request.WantOwners, plateColour);
    const PixelRect drawable = canvas ? Intersect(frame, PixelRect{0, 0, canvas->Width(), canvas->Height()}) : frame;
    WordInk& ink = scratch.Ink();
    // Where the logo may hold pixels of alpha 1 to 4; it starts all 0.
    PixelRect faintPixels;
    for (int32_t l = 0; l < wordCount; ++l) {
        const int32_t position = layerOrder[static_cast<size_t>(l)];
        // The colour and layout seeds and the placement count title
        // positions from 1.
        const int32_t idx = position + 1;
        clearCanvas();
        WordGeometry& geometry = image.Words[static_cast<size_t>(position)];
        geometry.Text = std::move(titleWords[static_cast<size_t>(position)]);
        geometry.Position = position;
        geometry.Layer = l;

        // Colour and layout depend on the word's place in the title, not on
        // the shuffle, so changing LayerSeed only restacks the words.
        const uint32_t offset = static_cast<uint32_t>(idx) * 37u;
        rng.SeedRandom(WrappingAdd(settings[LayoutSeed], offset));
        geometry.Colour = WordColour(assets.Palette, settings[PaletteIndex], WordColourColumn(settings, position));
        const WordLook look =
            WordLookFor(request.Look, assets.Palette, settings[PaletteIndex], geometry.Colour.Argb(), frameHeight);
        // A styled word is recoloured after keying, so it is drawn in a
        // colour that keying keeps.
        const uint32_t drawColour = look.IsPlain() ? geometry.Colour.Argb() | 0xFF000000u : 0xFFFFFFFFu;
        if (canvas) canvas->SetColour(RedOf(drawColour), GreenOf(drawColour), BlueOf(drawColour));

        geometry.LayoutMode = rng.RandomInt(0, 8);
        const int32_t sizeStep = rng.RandomInt(-2, 2);
        const int32_t sizeIndex = std::clamp(32 + sizeStep, SmallestSizeIndex, 32);
        // Keying removes a black word whole, unless a look recolours it.
        geometry.KeyedOut = look.IsPlain() && (geometry.Colour.Argb() & 0xFFFFFFu) == 0;
        // The word goes the 16-bit way of every earlier release unless it
        // needs more; the built-in font (no font file, or one unusable at
        // the word's first size) always does.
        const Font* mainFont = image.FontFile.empty() ? nullptr : ladder.At(sizeIndex);
        const bool planned = mainFont != nullptr && NeedsPlannedPath(geometry.Text, *mainFont, mayFallBack);
        WordPlan plan;
        LaidWord laid;
        WordPlacement placement;
        // Colour glyphs keep their own colours in the layer.
        bool ownColours = false;
        if (planned) {
            plan = PlanWord(geometry.Text, *mainFont, fallback);
            const std::shared_ptr<const std::vector<uint8_t>> mainBytes = fonts->FileBytes(image.FontFile);
            // A styled word is recoloured whole after keying, and a keyed-out
            // one must vanish whole: both draw colour glyphs in the word's
            // colour. A plain word keeps an emoji's own colours.
            const bool inWordColour = !look.IsPlain() || geometry.KeyedOut;
            ownColours = !inWordColour;
            const auto lay = [&](int32_t slot) { return LayPlannedWord(plan, slot, ladder, mainBytes, fallback); };
            if (canvas) {
                placement = PlaceLaidWord(*canvas, lay, laid, idx, geometry.LayoutMode, sizeIndex, frameWidth,
                                          frameHeight, metrics, inWordColour, margin);
                canvas->SelectFont(ladder.At(placement.SizeIndex));
            } else {
                placement =
                    FitLaidWord(lay, laid, idx, geometry.LayoutMode, sizeIndex, frameWidth, frameHeight, metrics, margin);
            }
            shapingUnavailable = shapingUnavailable || plan.ShapingUnavailable;
        } else if (canvas) {
            placement = PlaceWord(*canvas, ladder, geometry.Text, idx, geometry.LayoutMode, sizeIndex, frameWidth,
                                  frameHeight, metrics,
                                  straightforward ? WordMeasuring::RenderedGlyphs : WordMeasuring::LoadedGlyphs, margin);
        } else {
            placement = FitPlainWord(ladder, geometry.Text, idx, geometry.LayoutMode, sizeIndex, frameWidth,
                                     frameHeight, metrics, WordMeasuring::LoadedGlyphs, margin);
        }
        geometry.SizeIndex = placement.SizeIndex;
        geometry.X = placement.X;
        geometry.Y = placement.Y;
        geometry.Fitted = !IsOutOfBounds(placement.X, placement.Y, placement.Measure.Width, placement.Measure.Height,
                                         frameWidth, frameHeight, margin);
        if (!image.FontFile.empty() && ladder.At(placement.SizeIndex) == nullptr) fontUnusable = true;
        if (planned) {
            std::vector<CharacterBox> characters;
            std::vector<char32_t> lost;
            for (const size_t k : plan.VisualClusters) {
                const PlannedCluster& cluster = plan.Clusters[k];
                CharacterBox& box = characters.emplace_back();
                box.Code = cluster.Codes.empty() ? 0 : cluster.Codes.front();
                box.Text = cluster.Text;
                box.Index = static_cast<uint32_t>(k);
                // For now the place in the fallback set; renumbered once the
                // faces the whole logo used are known.
                box.Face = static_cast<int32_t>(cluster.Face);
                box.Drawn = cluster.Drawn;
                if (cluster.Face > 0) {
                    if (faceUsed.size() < cluster.Face) faceUsed.resize(cluster.Face, false);
                    faceUsed[cluster.Face - 1] = true;
                }
            }
            for (const PlannedCluster& cluster : plan.Clusters) lost.insert(lost.end(), cluster.Missing.begin(), cluster.Missing.end());
            ink.Measure(std::move(characters), std::move(lost), laid.Glyphs, placement.X, placement.Y, frame, drawable,
                        look.OutlineRadius, geometry.KeyedOut);
        } else {
            ink.Measure(canvas ? canvas->CurrentFont() : LadderFontOrBuiltIn(ladder, placement.SizeIndex),
                        geometry.Text, placement.X, placement.Y, frame, drawable, look.OutlineRadius,
                        geometry.KeyedOut);
        }
        geometry.Characters = std::move(ink.Characters);
        geometry.CutByFrame = ink.Cut;
        visibility.StartWord(geometry, ink);
        missing.insert(missing.end(), ink.Missing.begin(), ink.Missing.end());

        // Where the layer comes from on the fast path.
        std::optional<CanvasLayer> onCanvas;
        std::optional<GlyphLayer> ofGlyphs;
        if (canvas) {
            onCanvas.emplace(*canvas, frameWidth, frameHeight);
        } else {
            ofGlyphs.emplace(ink.Glyphs(), drawColour, ownColours, drawable);
        }
        const WordLayerSource& source = onCanvas ? static_cast<const WordLayerSource&>(*onCanvas) : *ofGlyphs;
        if (straightforward && !look.IsPlain()) {
            const WordLayerBoxes boxes = CompositeStyledLayer(*canvas, shadow, shadowSpan, look, image.Pixels, &visibility);
            geometry.Box = boxes.Word;
            geometry.ShadowBox = boxes.Shadowed;
        } else if (!look.IsPlain()) {
            const WordLayerBoxes boxes = CompositeStyledWordLayer(source, shadow, shadowSpan, look, image.Pixels,
                                                                  faintPixels, &visibility, scratch.StyledLayer());
            geometry.Box = boxes.Word;
            geometry.ShadowBox = boxes.Shadowed;
        } else if (straightforward) {
            Pixmap layer = GrabLayer(*canvas, frameWidth, frameHeight);
            geometry.Box = NonZeroBox(layer);
            for (int32_t y = 0; y < frameHeight; ++y) {
                visibility.SeeRow(y, 0, layer.Row(y), image.Pixels.Row(y), frameWidth);
            }
            ApplyShadow(layer, shadow, shadowSpan);
            geometry.ShadowBox = NonZeroBox(layer);
            CompositeLayer(layer, image.Pixels);
        } else {
            const WordLayerBoxes boxes = CompositeWordLayer(source, shadow, shadowSpan, image.Pixels, faintPixels, &visibility);
            geometry.Box = boxes.Word;
            geometry.ShadowBox = boxes.Shadowed;
        }
        image.PaintedArea = Union(image.PaintedArea, geometry.ShadowBox);
        if (observer && observer->WordDone) observer->WordDone(*canvas, ladder);
    }

    const PutPlate plate =
        PutStylePlate(image.Pixels, request.Look, assets.Palette, settings[PaletteIndex], straightforward);
    image.Look.Plate = plate.Look;
    visibility.PlatePut(plate.Rect, plate.Radius);
    image.PaintedArea = Union(image.PaintedArea, Intersect(plate.Rect, frame));
    for (WordGeometry& word : image.Words) SettleCharacterFates(word);
    image.Owners = visibility.TakeOwners();
    image.OwnerCharacters = visibility.TakeOwnerCharacters();

    if (fontUnusable) image.Notices.push_back({FontNoticeKind::FontUnusable, assets.FontsDir, image.FontFile});
    if (shapingUnavailable) image.Notices.push_back({FontNoticeKind::ShapingUnavailable, assets.FontsDir, ""});
    // The faces used, in search order: named in that order, they make every
    // choice again, since each face before a chosen one lacked its cluster.
    std::vector<int32_t> faceNumber(faceUsed.size(), 0);
    for (size_t k = 0; k < faceUsed.size(); ++k) {
        if (!faceUsed[k]) continue;
        image.FallbackFaces.push_back(fallback.Name(k));
        faceNumber[k] = static_cast<int32_t>(image.FallbackFaces.size());
    }
    for (WordGeometry& word : image.Words) {
        for (CharacterBox& character : word.Characters) {
            if (character.Face > 0) character.Face = faceNumber[static_cast<size_t>(character.Face - 1)];
        }
    }
    // The code of the logo names the font that drew it, so that it draws
    // the same again in any folder.
    if (image.FontFile.empty() || fontUnusable) image.FontFile = BuiltInFontName;
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    image.MissingGlyphs = std::move(missing);

    ReleaseFontLadder(ladder);
    fallback.Release();
    if (canvas) canvas->SelectFont(nullptr); // the released fonts must not stay selected
    if (FontCache* kept = scratch.KeptFonts()) kept->Trim();
    return image;
}

} // namespace glyphmint
