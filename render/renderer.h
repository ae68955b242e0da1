// The logo renderer: one request in, one logo and its geometry out.
//
// Each word is drawn alone, as into the top-left frame of a black canvas,
// keyed into a layer (the fast path makes that layer from the word's glyphs
// without a canvas), shadowed and composited behind the logo so far. Every
// choice comes from the settings through a generator seeded from them, so
// the same title, settings and scale give the same pixels on any thread, at
// any time.
//
// RenderLogoImage prints nothing, writes no file and never ends the process:
// whatever went wrong or was odd (no font in the folder, a font file that
// loads at no size, characters the font has no glyph for, words that could
// not keep the margin) comes back in the LogoImage for the caller to report.
// A render reads only its request, its assets and its scratch, so renders
// with separate scratches may run side by side on several threads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/pixel_rect.h"
#include "platform/pixmap.h"
#include "platform/result.h"
#include "render/assets.h"
#include "render/font_cache.h"
#include "render/font_catalogue.h"
#include "state/random.h"
#include "state/settings.h"
#include "state/style.h"

namespace glyphmint {

constexpr int32_t MaxTitleWords = 127; // the most words a title is split into

// Which implementation a render uses. Both give the same pixels and the
// same files' pixels. Straightforward is the plain per-pixel form, kept as
// the oracle that tests and the benchmark hold the fast path to: it clears
// and keys the whole frame, samples every shadow offset of every pixel,
// blends every pixel, loads all 32 fonts from disk, rasterises every glyph it
// measures and lets libpng choose each row's filter.
enum class RenderPath { Fast, Straightforward };

struct LogoRequest {
    std::u16string Title = u"Text Goes Here";
    SettingsVector Settings;
    std::string FontFile; // a font file a settings code named; "" picks by the settings' FontIndex
    int32_t Scale = 1; // clamped to 1..8; the frame is 256 x 128 (or the style's canvas) times the scale
    // Looks beyond the settings (outline, gradient, plate, canvas); the
    // plain style draws exactly what the settings alone draw.
    Style Look;
    RenderPath Path = RenderPath::Fast;
    // Hand out the owner map (LogoImage::Owners); renders that do not ask
    // keep no frame-sized map.
    bool WantOwners = false;
    // Faces beyond FontFile that a settings code named, in the order it
    // named them: a character FontFile lacks is drawn from the first of them
    // that has it, so the code draws what it drew before wherever they are.
    std::vector<std::string> FallbackFaces;
    // Also search every face for characters the faces above lack: fonts/ in
    // name order, then the installed fallback faces (FallbackFaceNames).
    // Off, a title is drawn with its named faces alone, as codes always were.
    bool FallbackSearch = false;
    // A font picked by FontIndex that lacks any of the title's characters
    // gives way to the next font in name order that has them all (wrapping
    // round); LogoImage::FontFile names the font used.
    bool CoveringFonts = false;
};

// What renders share and never change: read-only during a render.
struct LogoAssets {
    PaletteTable Palette{};
    std::string FontsDir = "fonts/"; // ends in '/'; the font is picked per request by FontIndex
    // The catalogue of FontsDir that renders share, so that the folder is
    // listed and each font file read once however many logos are made.
    // Empty, or of another folder: each render lists FontsDir and reads its
    // font afresh (the desktop program, whose folder may change meanwhile).
    std::shared_ptr<const FontCatalogue> Fonts;
    // The installed fallback faces (ends in '/'), and their catalogue as
    // Fonts is FontsDir's.
    std::string FallbackDir = "fallback/";
    std::shared_ptr<const FontCatalogue> FallbackFonts;
};

// `assets` with a catalogue of its fonts folder and of its fallback folder,
// for a run of many renders (one it already has for that folder is kept).
LogoAssets WithFontCatalogue(LogoAssets assets);

class WordInk;

struct LogoImage;

// Buffers a render reuses: the font ladder, the frames logos are made in,
// the per-word layers, and the canvas for the renders that draw on one.
// One scratch serves one render at a time.
//
// A fast render makes each word's layer straight from its glyphs and needs
// no canvas. The straightforward path draws every word on a canvas, and so
// does a fast render whose observer looks at the canvas (WordDone) or whose
// scratch borrows one. The scratch either owns its canvas (made when first
// needed, at least the default size and as large as the frame asks) or
// draws on a caller's, e.g. a window's back buffer, which then holds the
// last word drawn when the render returns; a frame larger than a borrowed
// canvas reads as black beyond it.
//
// Frames: a render's logo (LogoImage::Pixels) is made in memory the scratch
// hands out. Given back with Recycle once it has been used, that memory
// makes a later logo of this scratch, at any size it holds, and only the
// rows the old logo drew (LogoImage::PaintedArea) are cleared; a scratch nobody
// gives frames back to keeps none, as the desktop program's renders do.
//
// Fonts: by default a render lets go of every font it loaded before it
// returns. KeepFonts gives the scratch a FontCache (render/font_cache.h)
// instead: the fonts of its renders, the fallback faces among them, stay
// for the renders after, within the cache's limits. That is for a worker
// that makes many logos on one thread (the CLI's batches, the Python
// module, the explorer's server); the desktop program does not ask, so its
// temporaries are gone by the time a render returns. A scratch, and its
// cache, belongs to one thread at a time.
class RenderScratch {
public:
    RenderScratch();
    explicit RenderScratch(Canvas& borrowed);
    ~RenderScratch();
    RenderScratch(const RenderScratch&) = delete;
    RenderScratch& operator=(const RenderScratch&) = delete;

    // Keeps fonts across renders from now on, within `limits` (a cache the
    // scratch has already is replaced, emptied); limits of no bytes keep
    // nothing, as a scratch that never asked.
    void KeepFonts(FontCacheLimits limits = {});
    // The cache of KeepFonts; nullptr when fonts are not kept.
    FontCache* KeptFonts() { return fonts_.get(); }

    Canvas& Surface();
    // The canvas for a frame of width x height: an owned canvas is made
    // again when it is smaller, or larger than the default for a frame that
    // the default holds (so a batch does not keep a huge buffer).
    Canvas& Surface(int32_t width, int32_t height);
    bool BorrowsCanvas() const { return canvas_ && !own_; }
    FontLadder Ladder;

    // A width x height logo of 0s, in kept memory where there is some.
    Pixmap TakeFrame(int32_t width, int32_t height);
    // Gives a pixmap's memory to later renders of this scratch: the pixels
    // of a logo, unchanged since, with the LogoImage::PaintedArea of its render,
    // outside which they are all 0; or any pixmap at all, cleared whole
    // when it is reused. At most KeptFrames are kept, the largest. Safe to
    // call from another thread while a render runs, e.g. the thread that
    // encoded the logo.
    void Recycle(Pixmap&& frame, const PixelRect& drawn);
    void Recycle(Pixmap&& frame);
    // A finished logo's pixels, with the area its render painted.
    void Recycle(LogoImage&& image);
    static constexpr size_t KeptFrames = 2;

    // For the renderer: the buffers of one word, kept from word to word.
    WordInk& Ink();
    Pixmap& StyledLayer() { return styledLayer_; }

private:
    // Memory that made a logo, and the words of it that may not be 0.
    struct KeptFrame {
        Pixmap Pixels;
        size_t DirtyFrom = 0;
        size_t DirtyTo = 0;
    };

    void Keep(KeptFrame&& kept);

    std::unique_ptr<Canvas> own_;
    Canvas* canvas_ = nullptr;
    std::unique_ptr<WordInk> ink_;
    Pixmap styledLayer_;
    std::mutex framesMutex_;
    std::vector<KeptFrame> frames_; // under framesMutex_
    std::unique_ptr<FontCache> fonts_;
};

// Why a character shows or not, checked in this order.
enum class CharacterFate {
    Visible,      // at least one of its pixels shows
    NoGlyph,      // the font has no glyph for it: nothing drawn
    NoInk,        // its glyph drew no pixel of its own (a space, or one wholly over earlier characters)
    KeyedOut,     // its word is black without a look: keyed out with the background
    OutsideFrame, // every pixel it drew lies beyond the frame
    Hidden,       // drawn in the frame, but covered by front words or their shadows, or of the plate's colour
};

// One character of a word, a grapheme cluster (a letter with its marks, an
// emoji sequence): its first code point, whether every code point of it was
// drawn, and the tight box of the frame pixels it drew, its outline included
// (render/visibility.h says which pixel is whose), hidden ones included;
// empty when none reached the logo (no glyph, keyed out, outside the frame).
struct CharacterBox {
    char32_t Code = 0;
    std::u16string Text; // the cluster as drawn (its composed form where that was drawn)
    uint32_t Index = 0;  // its place among the word's clusters in reading (logical) order, from 0
    // The face that drew it: 0 the logo's font, k its FallbackFaces[k - 1].
    int32_t Face = 0;
    bool Drawn = false;
    PixelRect Box;
    int64_t InkPixels = 0;     // its pixels, in the frame or beyond it
    int64_t FramePixels = 0;   // of those, inside the frame
    int64_t VisiblePixels = 0; // of those, shown in the logo
    CharacterFate Fate = CharacterFate::NoGlyph;
};

struct WordGeometry {
    std::u16string Text;
    int32_t Position = 0; // in the title, from 0
    int32_t Layer = 0;    // draw order from 0; each word lies behind the ones drawn before it
    int32_t LayoutMode = 0;
    int32_t SizeIndex = 0; // font ladder slot 2..32
    glyphmint::Colour Colour; // as drawn; black words are keyed out whole
    int32_t X = 0;         // top-left corner of the word's line
    int32_t Y = 0;
    // Tight boxes in frame pixels: Box around the pixels of the word's own
    // keyed layer, ShadowBox around the non-zero pixels of the layer once
    // shadowed (word and shadow, before compositing: shadow pixels of alpha
    // 1 to 3 that compositing drops over empty logo are inside). Empty for a
    // word that left nothing in the frame.
    PixelRect Box;
    PixelRect ShadowBox;
    bool Fitted = false;     // kept the margin; false: stopped at the smallest slot outside it
    bool CutByFrame = false; // some of its glyphs' pixels fell outside the frame
    bool KeyedOut = false;   // black without a look: keyed out whole with the background
    // Its characters' counts summed (see CharacterBox): the pixels it drew,
    // those inside the frame, and those the logo shows, the ones its owner
    // map entry names.
    int64_t InkPixels = 0;
    int64_t FramePixels = 0;
    int64_t VisiblePixels = 0;
    std::vector<CharacterBox> Characters; // left to right as drawn

    // Whether the logo shows any pixel of it.
    bool Visible() const { return VisiblePixels > 0; }
    // The part of its drawn pixels that is shown (and so inside the frame);
    // 0 for a word that drew nothing.
    double VisibleFraction() const {
        return InkPixels > 0 ? static_cast<double>(VisiblePixels) / static_cast<double>(InkPixels) : 0.0;
    }
};

// The largest frame a render draws: each side at most MaxFrameSide, and at
// most MaxFramePixels pixels (8192 x 4096, 128 MB a frame-sized buffer; a
// render holds a few). A canvas of up to 4096 x 4096 times a scale up to 8
// can ask for more.
constexpr int32_t MaxFrameSide = 8192;
constexpr int64_t MaxFramePixels = int64_t{8192} * 4096;

struct FrameSize {
    int32_t Width = 0;
    int32_t Height = 0;
};
// The frame of a render at `scale` (clamped to 1..8): the style's canvas,
// or 256 x 128, times the scale.
FrameSize FrameSizeFor(const Style& look, int32_t scale);
// Whether that frame is within the limits above; else why not, with its size.
Status CheckFrameSize(const Style& look, int32_t scale);

// How a render ended.
enum class RenderStatus {
    Drawn,
    Stopped,       // the observer's GoOn said no
    FrameTooLarge, // the style's canvas at this scale exceeds the limits: nothing drawn
};

// Something about the fonts that the user may want to know; the words were
// drawn all the same.
enum class FontNoticeKind {
    // Either is a loss (render/losses.h), and the logo's code names the
    // built-in font (BuiltInFontName), which a code may also ask for.
    NoFontInFolder, // the fonts folder holds no .ttf entry: the built-in font drew
    FontUnusable,   // the picked file loaded at no size a word used: the built-in font drew
    // Not a loss: the shaping or bidirectional library could not be opened,
    // so some right-to-left or joined text was drawn unshaped, glyph by
    // glyph in logical order. FontFile is "".
    ShapingUnavailable,
};
struct FontNotice {
    FontNoticeKind Kind = FontNoticeKind::NoFontInFolder;
    std::string FontsDir; // as the assets name it, ending in '/'
    std::string FontFile; // bare name; "" for NoFontInFolder
    bool operator==(const FontNotice&) const = default;
};
// One line for a person, e.g. "no .ttf file in 'fonts/'; words are drawn in
// the built-in font"; the front end puts its name or "warning:" before it.
std::string DescribeFontNotice(const FontNotice& notice);

struct LogoImage {
    RenderStatus Status = RenderStatus::Drawn;
    Pixmap Pixels;          // the frame; empty unless Drawn
    // Outside this rectangle every pixel is 0: it holds each word's
    // shadowed layer and the plate.
    PixelRect PaintedArea;
    std::string FontFile;   // bare name of the font file that drew, BuiltInFontName for the built-in font
    // The faces that drew characters FontFile lacks, in the order they were
    // searched; the logo's code names them after FontFile.
    std::vector<std::string> FallbackFaces;
    // The style as drawn: the request's, with a plate's fitting request
    // resolved to the margin used (or the plate left out). The code to
    // give for the logo carries this one.
    Style Look;
    std::vector<FontNotice> Notices; // each kind at most once
    std::vector<WordGeometry> Words;    // in title order
    std::vector<char32_t> MissingGlyphs; // distinct, ascending: characters drawn without a glyph
    // With LogoRequest::WantOwners, one byte a frame pixel, row-major: the
    // title position + 1 of the word the logo shows there, 0 where it shows
    // none (background, shadow, a front word's shadow over a word, a word
    // pixel of the plate's colour). The rules are in render/visibility.h.
    std::vector<uint8_t> Owners;
    // Beside it, the character of that word that drew the pixel: its index +
    // 1 in the word's Characters, 0 where Owners holds 0.
    std::vector<uint32_t> OwnerCharacters;

    bool Drawn() const { return Status == RenderStatus::Drawn; }
    // No word shows a pixel: an empty title, all words black, hidden or
    // beyond the frame.
    bool Blank() const {
        for (const WordGeometry& word : Words) {
            if (word.Visible()) return false;
        }
        return true;
    }
    bool Has(FontNoticeKind kind) const {
        for (const FontNotice& notice : Notices) {
            if (notice.Kind == kind) return true;
        }
        return false;
    }
};

// Optional hooks for a front end that shows a render while it runs. Empty
// members are skipped.
struct RenderObserver {
    // Asked once, after the words are split and shuffled and before any font
    // is loaded; false stops the render (RenderStatus::Stopped).
    std::function<bool()> GoOn;
    // After each word is composited, with the canvas still holding the word
    // alone in its colour and the ladder of the render (slot 1 loads on use).
    // Setting it has the render draw every word on the scratch's canvas.
    std::function<void(Canvas&, const FontLadder&)> WordDone;
};

LogoImage RenderLogoImage(const LogoRequest& request, const LogoAssets& assets, RenderScratch& scratch,
                          const RenderObserver* observer = nullptr);

// Splits `title` at the spaces whose gap flag in `settings` is exactly 1,
// trimming codes 0..32 from both ends of each piece when a split happened.
// Returns the words in title order, 1..MaxTitleWords of them; past the last
// word the rest of the title stays in the last one.
std::vector<std::u16string> SplitTitle(const std::u16string& title, const SettingsVector& settings);
// The code that draws `image` again: `settings` with the font file and the
// style the render used.
std::string DrawnCode(const SettingsVector& settings, const LogoImage& image);

// The palette column (0..7) of the word at `position` (from 0) in the
// title: drawn from the settings' ColourSeed and the position alone.
int32_t WordColourColumn(const SettingsVector& settings, int32_t position);
// What a random style must stay legible against when `title` is drawn with
// `settings`: their palette row and the columns of its words.
StyleColours StyleColoursFor(const std::u16string& title, const SettingsVector& settings, const PaletteTable& palette);

// The layer order from a generator already seeded with LayerSeed: entry l is
// the title position (from 0) of the word drawn l-th, bottom first. Makes
// wordCount draws of RandomInt(1, wordCount).
std::vector<int32_t> ShuffleLayers(RandomGenerator& rng, int32_t wordCount);

} // namespace glyphmint
