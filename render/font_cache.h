// A thread's fonts, kept from one render to the next.
//
// Without it every render opens each face it uses again, sizes it (which
// runs the font's set-up program for that size) and loads and hints every
// character of every word at every ladder size the fit loop tries: in a
// dataset at scale 1 that was three quarters of an image's time, nearly all
// of it FreeType's hinting interpreter. A batch draws its logos from a few
// dozen files at a few dozen sizes, so the cache keeps, per font file and
// pixel size, the Font with what it has loaded (advances, glyph indexes,
// rasterised glyphs): a later render at that size measures and draws from
// memory, and the font's prep program runs once per size instead of once
// per render. A font is the same whichever glyphs it loaded before
// (platform/font.h), so kept fonts draw the pixels fresh ones draw. The
// HarfBuzz faces that shaped runs (Shaping) are kept alongside, at most
// MaxShapingFaces of them.
//
// Fonts are keyed by their file's bytes (the FontCatalogue's shared buffer,
// which an entry keeps alive, so no other buffer can take its address while
// the entry lives) and the pixel size asked for; the same size reached from
// another scale or ladder slot is the same entry.
//
// Bounded by Trim, which the renderer calls when a render is done. Glyphs
// larger than MaxGlyphBytes go, and faces holding more than MaxFaceBytes
// close (those of the large scales, rarely drawn again at the same size).
// Other faces stay open, so that a glyph not yet kept
// costs its loading alone and not the face's set-up again, but at most
// MaxOpenFaces of them, the least recently used closing; a font opens its
// face again from its bytes when it meets a glyph it has not cached. The
// cache's bytes (each font's caches as Font counts them, what FreeType
// holds for each open face as Font::FaceBytes counts it, the shaping faces,
// the entries' bookkeeping) are then brought under MaxBytes, least recently
// used first and what is cheapest to make again first: open faces, then
// glyph bitmaps, then whole fonts (their advances, which the fit loop asks
// for at every size it tries, last), until three quarters of MaxBytes are
// left, so that trimming is not repeated after every render. A render in
// progress may hold more: the fonts it uses stay whole until it ends, as
// does any font a caller still holds.
//
// One cache serves one thread: a RenderScratch owns one when asked
// (RenderScratch::KeepFonts), which the CLI's batch workers, the Python
// module's threads and the explorer's render threads do. The desktop
// program does not ask, so a render there still lets go of all its fonts
// by the time it returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/font.h"
#include "platform/shaping.h"

namespace glyphmint {

struct FontCacheLimits {
    size_t MaxBytes = size_t{2} << 20; // what Bytes() is brought under
    // Faces left open between renders, at most; past MaxBytes open faces are
    // the first to close anyway, so by default only the bytes decide.
    size_t MaxOpenFaces = std::numeric_limits<size_t>::max();
    // Glyphs whose pixels take more are not kept past the render that drew
    // them: at 32 KB, every glyph of scale 1 (colour emoji included: five
    // bytes a pixel) and most of scale 2 are kept, while those of the large
    // scales, few of which a later logo draws again at the same size, do
    // not crowd them out.
    size_t MaxGlyphBytes = 32 * 1024;
    // Faces that hold more close when their render is done, for the same
    // reason: a face at the sizes of the large scales keeps its last glyph's
    // bitmap and outline, hundreds of kilobytes, and opening it again costs
    // little beside the render at that scale. Every face at the sizes of
    // scale 1 and 2 holds less (13 to 100 KB).
    size_t MaxFaceBytes = 128 * 1024;
    // HarfBuzz faces kept for shaping, each counted as ShapingFaceBytes;
    // fewer when they would take more than half of MaxBytes.
    size_t MaxShapingFaces = 4;
};

// What the caches of a batch's workers keep together, at most: each of W
// workers keeps a W-th of it, and at least the default MaxBytes. With one
// worker that holds most of the open faces and every glyph of scale 1 that
// a dataset of the repository's 25 fonts draws; with every core each keeps
// at least the advances of every font and size, what the fit loop needs
// most.
constexpr size_t BatchFontBytes = size_t{32} << 20;
// Nor more than this for each logo a worker makes: about what the first
// render of a few fonts at new sizes adds. A few logos, each at several
// scales and in fonts of its own, reuse little of what they keep, and the
// memory would only raise the batch's peak.
constexpr size_t LogoFontBytes = 256 * 1024;
// The limits of each worker of a batch of `jobs` logos on `workers`
// threads; no bytes at all when no worker makes more than one logo, which
// could reuse nothing (ten logos on ten cores, each at its three scales).
FontCacheLimits BatchWorkerFontLimits(int64_t jobs, int64_t workers);
// The limits of each of `threads` threads that render logo after logo for
// as long as their program runs, with no count known: a worker's share of
// BatchFontBytes. The explorer's render threads share it; the Python
// module counts each of its threads as one, since a DataLoader's workers
// are processes of their own, each with one thread that renders. With the
// bare 2 MB of FontCacheLimits such a thread kept too few sizes: a dataset
// seen again at scale 1 spent half its render opening faces and sizing
// them once more.
FontCacheLimits LongRunningThreadFontLimits(int64_t threads);

// What one kept HarfBuzz face is counted as, once it has shaped: above the
// largest measured (10 to 90 KB over the render and fallback fonts).
constexpr size_t ShapingFaceBytes = 128 * 1024;

class FontCache {
public:
    explicit FontCache(FontCacheLimits limits = {});
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font over `bytes` at `pixelSize`, as Font::LoadShared makes it;
    // made the first time, kept after. nullptr for no bytes or bytes that
    // are no usable font (that answer is kept too).
    std::shared_ptr<const Font> Get(const std::shared_ptr<const std::vector<uint8_t>>& bytes, int32_t pixelSize);

    // Brings the cache within its limits, as the header says. Fonts that a
    // caller still holds are left as they are.
    void Trim();

    size_t Count() const { return entries_.size(); }
    // As counted at the last Trim.
    size_t OpenFaces() const { return open_; }
    // The bytes counted against MaxBytes, as counted at the last Trim.
    size_t Bytes() const { return bytes_ + shaping_.Count() * ShapingFaceBytes; }
    // The HarfBuzz faces that renders with this cache shape runs with.
    ShapingFaces& Shaping() { return shaping_; }

private:
    struct Key {
        const std::vector<uint8_t>* Bytes = nullptr;
        int32_t PixelSize = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Entry {
        std::shared_ptr<const std::vector<uint8_t>> Bytes;
        std::shared_ptr<Font> Kept; // nullptr: not a usable font at this size
        uint64_t LastUse = 0;
        // As last counted: only a font handed out since can have changed.
        size_t Counted = 0;
        bool Open = false;
        bool Listed = false; // in openKeys_
    };
    // Counts the entry again, keeping the totals.
    void Recount(Entry& entry);
    void Forget(Entry& entry);
    // Closes the least recently used faces beyond MaxOpenFaces.
    void CloseFaces(const std::function<bool(const Entry&)>& inUse);

    FontCacheLimits limits_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::vector<Key> handedOut_; // since the last Trim, each once
    std::vector<Key> openKeys_;  // every entry whose face was open when counted, and maybe some closed since
    uint64_t clock_ = 0;
    uint64_t trimmedAt_ = 0; // the clock at the last Trim
    size_t bytes_ = 0; // the entries' part of Bytes()
    size_t open_ = 0;
    ShapingFaces shaping_;
};

} // namespace glyphmint
