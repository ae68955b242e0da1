#include "platform/font.h"

#include "platform/colour_scale.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <limits>
#include <mutex>
#include <unordered_map>

extern "C" {
extern const unsigned char glyphmint_builtin_font_start[];
extern const unsigned char glyphmint_builtin_font_end[];
}

namespace glyphmint {

namespace {

constexpr int32_t BuiltInPixelSize = 14;

// One FreeType library for the process. Every face holds a reference, so the
// library outlives any font that is still alive during static destruction.
// Opening and closing faces changes the library's own lists, so fonts made
// or destroyed on several threads at once take turns there; everything else
// a face does touches only the face.
using LibraryHandle = std::shared_ptr<FT_LibraryRec_>;

std::mutex& FaceListMutex() {
    static std::mutex mutex;
    return mutex;
}

// FreeType's memory, counted per font: while a font calls into FreeType,
// what FreeType allocates and frees on that thread is added to or taken
// from the font's count, so a font kept across renders knows what its open
// face holds (its hinting context, scaled control values, glyph slot).
// Blocks are counted at their allocated size on both sides.
thread_local int64_t* CountedFaceBytes = nullptr;

class CountFaceBytes {
public:
    explicit CountFaceBytes(int64_t& counter) : saved_(CountedFaceBytes) { CountedFaceBytes = &counter; }
    ~CountFaceBytes() { CountedFaceBytes = saved_; }
    CountFaceBytes(const CountFaceBytes&) = delete;
    CountFaceBytes& operator=(const CountFaceBytes&) = delete;

private:
    int64_t* saved_;
};

int64_t BlockBytes(void* block) { return block ? static_cast<int64_t>(malloc_usable_size(block)) : 0; }

void* CountingAlloc(FT_Memory, long size) {
    void* block = std::malloc(static_cast<size_t>(size));
    if (CountedFaceBytes) *CountedFaceBytes += BlockBytes(block);
    return block;
}

void CountingFree(FT_Memory, void* block) {
    if (CountedFaceBytes) *CountedFaceBytes -= BlockBytes(block);
    std::free(block);
}

void* CountingRealloc(FT_Memory, long, long newSize, void* block) {
    const int64_t before = BlockBytes(block);
    void* moved = std::realloc(block, static_cast<size_t>(newSize));
    // A failed realloc leaves the block as it was.
    if (CountedFaceBytes && moved) *CountedFaceBytes += BlockBytes(moved) - before;
    return moved;
}

LibraryHandle SharedLibrary() {
    // What FT_Init_FreeType does, with the counting memory in place of the
    // plain one.
    static FT_MemoryRec_ memory{nullptr, CountingAlloc, CountingFree, CountingRealloc};
    static LibraryHandle library = []() -> LibraryHandle {
        FT_Library raw = nullptr;
        if (FT_New_Library(&memory, &raw) != 0) return nullptr;
        FT_Add_Default_Modules(raw);
        FT_Set_Default_Properties(raw);
        return LibraryHandle(raw, [](FT_Library lib) { FT_Done_Library(lib); });
    }();
    return library;
}

// Advance cache: pages of 64 code units, allocated when first touched and
// found by their number, so measuring a word costs a page or two rather
// than a 64K table per font, and a font kept across renders (one for every
// file and size a batch uses) stays small: the letters of ASCII share one
// page, its space, digits and punctuation another.
constexpr int32_t UnknownAdvance = std::numeric_limits<int32_t>::min();
constexpr uint32_t AdvancePageBits = 6;
struct AdvancePage {
    uint32_t Number = 0; // code units Number << AdvancePageBits ..
    std::array<int32_t, size_t{1} << AdvancePageBits> Advances;
};

// What one cached entry costs beyond its own pixels: the hash node with its
// key and link, a bucket slot, and the allocator's header of each block.
// Approximate, but on the safe side for the usual 64-bit allocator.
constexpr size_t MapEntryOverhead = 4 * sizeof(void*) + 16;
constexpr size_t BlockOverhead = 16;

size_t PixelBytes(const Glyph& glyph) { return glyph.Coverage.capacity() + glyph.Colour.capacity() * sizeof(uint32_t); }

size_t GlyphEntryBytes(const Glyph& glyph) {
    size_t bytes = sizeof(Glyph) + MapEntryOverhead;
    if (glyph.Coverage.capacity() > 0) bytes += glyph.Coverage.capacity() + BlockOverhead;
    if (glyph.Colour.capacity() > 0) bytes += glyph.Colour.capacity() * sizeof(uint32_t) + BlockOverhead;
    return bytes;
}

} // namespace

struct Font::Impl {
    LibraryHandle Library;
    std::vector<uint8_t> Bytes; // the file's bytes for fonts loaded from memory
    std::shared_ptr<const std::vector<uint8_t>> SharedBytes; // the same, shared with other fonts
    // The bytes the face reads, for opening it again after CloseFace; null
    // for a font read by path, which never closes its face.
    const unsigned char* FaceData = nullptr;
    size_t FaceDataSize = 0;
    int32_t RequestedSize = 0; // the size asked for, from which the face is sized again
    FT_Face Face = nullptr;
    int32_t PixelSize = 0;
    int32_t LineHeight = 0;
    int32_t Ascender = 0;
    // A colour bitmap face: glyphs come at StrikeSize pixels and are scaled
    // by PixelSize / StrikeSize.
    bool Colour = false;
    int32_t StrikeSize = 0;

    std::vector<std::unique_ptr<AdvancePage>> Advances; // the pages touched, most recent first
    std::unordered_map<char16_t, Glyph> Glyphs; // references stay valid on insert
    std::unordered_map<uint32_t, Glyph> GlyphsById; // the same, by glyph index
    std::vector<std::pair<char32_t, uint32_t>> Indexes; // GlyphIndex's answers, by code point
    size_t CachedBytes = sizeof(Impl); // what the three caches and the pages hold
    mutable int64_t FaceBytes = 0;     // what FreeType holds for the face (CountFaceBytes)
    size_t LargestGlyph = 0;           // PixelBytes of the largest kept glyph, or more
    // Set for the one font that every thread may draw with (BuiltIn()): its
    // caches and face are then used under CacheMutex.
    bool SharedAcrossThreads = false;
    mutable std::mutex CacheMutex;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    // The face goes first: it may read Bytes or SharedBytes and belongs to
    // Library.
    ~Impl() { CloseFace(); }

    void CloseFace() {
        if (!Face) return;
        const CountFaceBytes counting(FaceBytes);
        const std::lock_guard<std::mutex> lock(FaceListMutex());
        FT_Done_Face(Face);
        Face = nullptr;
    }

    // Opens the face again after CloseFace, sized as it first was: the same
    // bytes and the same request give the same size and metrics. False
    // when the font has no face to open (no usable bytes) or the open
    // fails (out of memory): nothing is then cached from the answer.
    bool OpenFace();

    int32_t& AdvanceSlot(char16_t ch) {
        const uint32_t number = ch >> AdvancePageBits;
        const size_t at = ch & ((1u << AdvancePageBits) - 1);
        // A word's characters mostly share a page: the last one used is
        // kept first.
        for (size_t i = 0; i < Advances.size(); ++i) {
            if (Advances[i]->Number != number) continue;
            if (i != 0) std::swap(Advances[i], Advances[0]);
            return Advances[0]->Advances[at];
        }
        auto page = std::make_unique<AdvancePage>();
        page->Number = number;
        page->Advances.fill(UnknownAdvance);
        Advances.insert(Advances.begin(), std::move(page));
        CachedBytes += sizeof(AdvancePage) + BlockOverhead + sizeof(void*);
        return Advances[0]->Advances[at];
    }

    template <class Key>
    const Glyph& Keep(std::unordered_map<Key, Glyph>& map, Key key, Glyph glyph) {
        CachedBytes += GlyphEntryBytes(glyph);
        LargestGlyph = std::max(LargestGlyph, PixelBytes(glyph));
        return map.emplace(key, std::move(glyph)).first->second;
    }

    // Drops the glyphs of `map` whose pixels are larger than `largerThan`.
    template <class Key>
    void DropLarger(std::unordered_map<Key, Glyph>& map, size_t largerThan) {
        for (auto at = map.begin(); at != map.end();) {
            if (largerThan == 0 || PixelBytes(at->second) > largerThan) {
                CachedBytes -= GlyphEntryBytes(at->second);
                at = map.erase(at);
            } else {
                ++at;
            }
        }
    }

    // A damaged outline can claim to be dozens of ems across: its bitmap
    // would take hundreds of megabytes and seconds to fill. No real face
    // comes near this bound, which still lets a glyph overhang its em square
    // several times over.
    bool IsAbsurdlyLarge(const FT_Outline& outline) const {
        FT_BBox box;
        FT_Outline_Get_CBox(&outline, &box);
        const FT_Pos limit = static_cast<FT_Pos>(std::max(64, 8 * PixelSize)) * 64;
        return box.xMax - box.xMin > limit || box.yMax - box.yMin > limit;
    }

    // Row y of a bitmap counted from the top. A negative pitch means the
    // rows are stored bottom-up; stepping by the pitch from the top row walks
    // down the glyph either way.
    static const unsigned char* BitmapRow(const FT_Bitmap& bitmap, int32_t y) {
        const ptrdiff_t pitch = bitmap.pitch;
        const unsigned char* top = bitmap.buffer;
        if (pitch < 0) top -= pitch * static_cast<ptrdiff_t>(bitmap.rows - 1);
        return top + pitch * y;
    }

    // Loads one character, and renders it when the caller will draw it. The
    // advance is the hinted one, which loading fixes before rasterising, so
    // measuring need not rasterise.
    Glyph Render(char16_t ch, bool keepBitmap) const {
        const CountFaceBytes counting(FaceBytes);
        if (Face == nullptr || FT_Get_Char_Index(Face, ch) == 0) return Glyph{};
        if (FT_Load_Char(Face, ch, LoadFlags()) != 0) return Glyph{};
        return FromSlot(keepBitmap);
    }

    // The same by glyph index.
    Glyph RenderById(uint32_t glyphIndex, bool keepBitmap) const {
        const CountFaceBytes counting(FaceBytes);
        if (Face == nullptr || glyphIndex == 0 || glyphIndex >= static_cast<FT_ULong>(Face->num_glyphs)) return Glyph{};
        if (FT_Load_Glyph(Face, glyphIndex, LoadFlags()) != 0) return Glyph{};
        return FromSlot(keepBitmap);
    }

    FT_Int32 LoadFlags() const { return Colour ? FT_LOAD_DEFAULT | FT_LOAD_COLOR : FT_LOAD_DEFAULT; }

    // A length at the colour strike's size scaled to the font's, rounded to
    // the nearest pixel (halves away from zero).
    int32_t FromStrike(int64_t length) const {
        const int64_t num = 2 * length * PixelSize;
        const int64_t den = 2 * static_cast<int64_t>(StrikeSize);
        return static_cast<int32_t>(num >= 0 ? (num + StrikeSize) / den : -((-num + StrikeSize) / den));
    }

    // The glyph just loaded into the face's slot: its advance, and its
    // bitmap when the caller will draw it.
    Glyph FromSlot(bool keepBitmap) const {
        Glyph glyph;
        const FT_GlyphSlot slot = Face->glyph;
        glyph.Present = true;
        if (Colour) return FromColourSlot(keepBitmap);
        glyph.Advance = static_cast<int32_t>(slot->advance.x >> 6);
        if (!keepBitmap) return glyph;
        // Rasterised apart from loading (as FT_LOAD_RENDER would do inside
        // it), so that a damaged glyph that loads but cannot be rasterised,
        // or is absurdly large, keeps its advance and draws nothing:
        // measuring, which never rasterises, and drawing then agree on where
        // the following characters go.
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && IsAbsurdlyLarge(slot->outline)) return glyph;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;

        const FT_Bitmap& bitmap = slot->bitmap;
        const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
        const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO; // bitmap-only strikes
        if (!(gray || mono) || bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer) return glyph;
        glyph.Left = slot->bitmap_left;
        glyph.Top = slot->bitmap_top;
        glyph.Width = static_cast<int32_t>(bitmap.width);
        glyph.Rows = static_cast<int32_t>(bitmap.rows);
        glyph.Coverage.resize(static_cast<size_t>(glyph.Width) * static_cast<size_t>(glyph.Rows));
        for (int32_t y = 0; y < glyph.Rows; ++y) {
            const unsigned char* src = BitmapRow(bitmap, y);
            uint8_t* dst = glyph.Coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(glyph.Width);
            for (int32_t x = 0; x < glyph.Width; ++x) {
                dst[x] = gray ? src[x] : ((src[x >> 3] >> (7 - (x & 7))) & 1u ? 255 : 0);
            }
            int32_t first = 0;
            while (first < glyph.Width && dst[first] < DrawnCoverage) ++first;
            if (first == glyph.Width) continue;
            int32_t last = glyph.Width - 1;
            while (dst[last] < DrawnCoverage) --last;
            glyph.Ink = Union(glyph.Ink, PixelRect{first, y, last + 1, y + 1});
        }
        return glyph;
    }

    // A colour glyph: its BGRA bitmap (premultiplied, as FreeType gives it)
    // scaled from the strike to the font's size.
    Glyph FromColourSlot(bool keepBitmap) const {
        Glyph glyph;
        const FT_GlyphSlot slot = Face->glyph;
        glyph.Present = true;
        glyph.Advance = FromStrike(slot->advance.x) / 64;
        if (!keepBitmap) return glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer) return glyph;
        ColourBitmap strike;
        strike.Width = static_cast<int32_t>(bitmap.width);
        strike.Rows = static_cast<int32_t>(bitmap.rows);
        strike.Pixels.resize(static_cast<size_t>(strike.Width) * static_cast<size_t>(strike.Rows));
        for (int32_t y = 0; y < strike.Rows; ++y) {
            const unsigned char* src = BitmapRow(bitmap, y);
            for (int32_t x = 0; x < strike.Width; ++x) {
                const unsigned char* bgra = src + 4 * x;
                strike.Pixels[static_cast<size_t>(y) * static_cast<size_t>(strike.Width) + static_cast<size_t>(x)] =
                    uint32_t{bgra[3]} << 24 | uint32_t{bgra[2]} << 16 | uint32_t{bgra[1]} << 8 | bgra[0];
            }
        }
        const ColourBitmap scaled = ScaleColourBitmap(strike, PixelSize, StrikeSize);
        if (scaled.Pixels.empty()) return glyph;
        glyph.Left = FromStrike(slot->bitmap_left);
        glyph.Top = FromStrike(slot->bitmap_top);
        glyph.Width = scaled.Width;
        glyph.Rows = scaled.Rows;
        glyph.Coverage.resize(scaled.Pixels.size());
        glyph.Colour.resize(scaled.Pixels.size());
        for (size_t i = 0; i < scaled.Pixels.size(); ++i) {
            glyph.Coverage[i] = static_cast<uint8_t>(scaled.Pixels[i] >> 24);
            glyph.Colour[i] = Unpremultiply(scaled.Pixels[i]);
            if (glyph.Coverage[i] < DrawnCoverage) continue;
            const auto x = static_cast<int32_t>(i % static_cast<size_t>(glyph.Width));
            const auto y = static_cast<int32_t>(i / static_cast<size_t>(glyph.Width));
            glyph.Ink = Union(glyph.Ink, PixelRect{x, y, x + 1, y + 1});
        }
        return glyph;
    }
};

namespace {

// Sets the face to `pixelSize` or the largest smaller size it accepts (a
// bitmap-only face accepts only its strikes) and fills in the metrics.
bool ApplyPixelSize(Font::Impl& impl, int32_t pixelSize) {
    // A colour bitmap face is used at its largest strike whatever the size
    // asked for; everything it gives is scaled from there.
    if (FT_HAS_COLOR(impl.Face) && !FT_IS_SCALABLE(impl.Face) && impl.Face->num_fixed_sizes > 0) {
        if (pixelSize < 1) return false;
        int largest = 0;
        for (int i = 1; i < impl.Face->num_fixed_sizes; ++i) {
            if (impl.Face->available_sizes[i].y_ppem > impl.Face->available_sizes[largest].y_ppem) largest = i;
        }
        if (FT_Select_Size(impl.Face, largest) != 0) return false;
        const int32_t strike = static_cast<int32_t>(impl.Face->size->metrics.y_ppem);
        if (strike < 1) return false;
        impl.Colour = true;
        impl.StrikeSize = strike;
        impl.PixelSize = pixelSize;
        impl.LineHeight = impl.FromStrike(impl.Face->size->metrics.height) / 64;
        impl.Ascender = impl.FromStrike(impl.Face->size->metrics.ascender) / 64;
        return true;
    }
    for (int32_t size = pixelSize; size >= 1; --size) {
        if (FT_Set_Pixel_Sizes(impl.Face, 0, static_cast<FT_UInt>(size)) == 0) {
            impl.PixelSize = size;
            impl.LineHeight = static_cast<int32_t>(impl.Face->size->metrics.height >> 6);
            impl.Ascender = static_cast<int32_t>(impl.Face->size->metrics.ascender >> 6);
            return true;
        }
    }
    return false;
}

// Opens the face over `size` bytes at `data`, which must live as long as
// the face, and sizes it; false when the bytes are not a usable font.
bool OpenMemoryFace(Font::Impl& impl, const unsigned char* data, size_t size, int32_t pixelSize) {
    impl.Library = SharedLibrary();
    if (!impl.Library || size == 0) return false;
    const CountFaceBytes counting(impl.FaceBytes);
    impl.FaceData = data;
    impl.FaceDataSize = size;
    impl.RequestedSize = pixelSize;
    int opened = 0;
    {
        const std::lock_guard<std::mutex> lock(FaceListMutex());
        opened = FT_New_Memory_Face(impl.Library.get(), data, static_cast<FT_Long>(size), 0, &impl.Face);
    }
    if (opened != 0) {
        impl.Face = nullptr; // FreeType leaves it unspecified on failure
        return false;
    }
    return ApplyPixelSize(impl, pixelSize);
}

// A glyph that is not there, for answers that must not be cached.
const Glyph& NoGlyph() {
    static const Glyph none;
    return none;
}

} // namespace

bool Font::Impl::OpenFace() {
    if (Face) return true;
    if (FaceData == nullptr) return false;
    const int32_t size = PixelSize;
    const int32_t height = LineHeight;
    const int32_t ascender = Ascender;
    if (!OpenMemoryFace(*this, FaceData, FaceDataSize, RequestedSize)) {
        CloseFace();
        return false;
    }
    // FreeType sizes the same bytes the same way every time; should it not,
    // the cached answers would no longer fit the face.
    if (PixelSize != size || LineHeight != height || Ascender != ascender) {
        PixelSize = size;
        LineHeight = height;
        Ascender = ascender;
        CloseFace();
        return false;
    }
    return true;
}

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path, int32_t pixelSize) {
    auto impl = std::make_unique<Impl>();
    impl->Library = SharedLibrary();
    if (!impl->Library) return nullptr;
    const CountFaceBytes counting(impl->FaceBytes);
    int opened = 0;
    {
        const std::lock_guard<std::mutex> lock(FaceListMutex());
        opened = FT_New_Face(impl->Library.get(), path.c_str(), 0, &impl->Face);
    }
    if (opened != 0) {
        impl->Face = nullptr; // FreeType leaves it unspecified on failure
        return nullptr;
    }
    if (!ApplyPixelSize(*impl, pixelSize)) return nullptr;
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

std::unique_ptr<Font> Font::LoadFromMemory(std::vector<uint8_t> bytes, int32_t pixelSize) {
    auto impl = std::make_unique<Impl>();
    impl->Bytes = std::move(bytes);
    if (!OpenMemoryFace(*impl, impl->Bytes.data(), impl->Bytes.size(), pixelSize)) return nullptr;
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

std::unique_ptr<Font> Font::LoadShared(std::shared_ptr<const std::vector<uint8_t>> bytes, int32_t pixelSize) {
    if (!bytes) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->SharedBytes = std::move(bytes);
    if (!OpenMemoryFace(*impl, impl->SharedBytes->data(), impl->SharedBytes->size(), pixelSize)) return nullptr;
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

// The built-in font, or an empty stand-in when the bytes compiled in are
// not a usable font (only a build configured with some other file gets
// there). The stand-in has no face: every character lacks a glyph, so text
// measures 0 and draws nothing, and BuiltInStatus says why.
const Font& Font::BuiltIn() {
    static const std::unique_ptr<Font> builtIn = [] {
        std::unique_ptr<Font> font = LoadBuiltIn(BuiltInPixelSize);
        if (!font) font = std::unique_ptr<Font>(new Font(std::make_unique<Impl>()));
        font->impl_->SharedAcrossThreads = true;
        return font;
    }();
    return *builtIn;
}

Status Font::BuiltInStatus() {
    // Made first: a stand-in has no pixel size, the real font always one.
    if (BuiltIn().PixelSize() > 0) return {};
    return Fail("the built-in font compiled into this program is not usable");
}

std::unique_ptr<Font> Font::LoadBuiltIn(int32_t pixelSize) {
    // The embedded bytes live as long as the program, so the face reads them
    // in place instead of from a copy.
    auto impl = std::make_unique<Impl>();
    const auto size = static_cast<size_t>(glyphmint_builtin_font_end - glyphmint_builtin_font_start);
    if (!OpenMemoryFace(*impl, glyphmint_builtin_font_start, size, pixelSize)) return nullptr;
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

int32_t Font::PixelSize() const { return impl_->PixelSize; }
bool Font::IsColour() const { return impl_->Colour; }
int32_t Font::LineHeight() const { return impl_->LineHeight; }
int32_t Font::Ascender() const { return impl_->Ascender; }

int32_t Font::Advance(char16_t ch) const {
    std::unique_lock<std::mutex> lock(impl_->CacheMutex, std::defer_lock);
    if (impl_->SharedAcrossThreads) lock.lock();
    int32_t& advance = impl_->AdvanceSlot(ch);
    if (advance == UnknownAdvance) {
        const auto found = impl_->Glyphs.find(ch);
        if (found != impl_->Glyphs.end()) {
            advance = found->second.Advance;
        } else {
            if (!impl_->OpenFace()) return 0;
            advance = impl_->Render(ch, false).Advance;
        }
    }
    return advance;
}

int32_t Font::TextWidth(std::u16string_view text) const {
    // Summed in unsigned so an absurdly long text wraps rather than overflows.
    uint32_t width = 0;
    for (const char16_t ch : text) width += static_cast<uint32_t>(Advance(ch));
    return static_cast<int32_t>(width);
}

const Glyph& Font::GlyphFor(char16_t ch) const {
    // A glyph once made never changes and stays where it is, so the
    // reference stays good after the lock is let go.
    std::unique_lock<std::mutex> lock(impl_->CacheMutex, std::defer_lock);
    if (impl_->SharedAcrossThreads) lock.lock();
    const auto found = impl_->Glyphs.find(ch);
    if (found != impl_->Glyphs.end()) return found->second;
    if (!impl_->OpenFace()) return NoGlyph();
    const Glyph& glyph = impl_->Keep(impl_->Glyphs, ch, impl_->Render(ch, true));
    impl_->AdvanceSlot(ch) = glyph.Advance;
    return glyph;
}

uint32_t Font::GlyphIndex(char32_t code) const {
    std::unique_lock<std::mutex> lock(impl_->CacheMutex, std::defer_lock);
    if (impl_->SharedAcrossThreads) lock.lock();
    std::vector<std::pair<char32_t, uint32_t>>& indexes = impl_->Indexes;
    const auto at = std::lower_bound(indexes.begin(), indexes.end(), code,
                                     [](const std::pair<char32_t, uint32_t>& entry, char32_t c) { return entry.first < c; });
    if (at != indexes.end() && at->first == code) return at->second;
    if (!impl_->OpenFace()) return 0;
    const CountFaceBytes counting(impl_->FaceBytes);
    const auto index = static_cast<uint32_t>(FT_Get_Char_Index(impl_->Face, static_cast<FT_ULong>(code)));
    const size_t before = indexes.capacity();
    indexes.insert(at, {code, index});
    impl_->CachedBytes += (indexes.capacity() - before) * sizeof(indexes.front());
    return index;
}

bool Font::Has(char32_t code) const { return GlyphIndex(code) != 0; }

const Glyph& Font::GlyphById(uint32_t glyphIndex) const {
    std::unique_lock<std::mutex> lock(impl_->CacheMutex, std::defer_lock);
    if (impl_->SharedAcrossThreads) lock.lock();
    const auto found = impl_->GlyphsById.find(glyphIndex);
    if (found != impl_->GlyphsById.end()) return found->second;
    if (!impl_->OpenFace()) return NoGlyph();
    return impl_->Keep(impl_->GlyphsById, glyphIndex, impl_->RenderById(glyphIndex, true));
}

size_t Font::CachedBytes() const {
    std::unique_lock<std::mutex> lock(impl_->CacheMutex, std::defer_lock);
    if (impl_->SharedAcrossThreads) lock.lock();
    return impl_->CachedBytes;
}

size_t Font::FaceBytes() const {
    std::unique_lock<std::mutex> lock(impl_->CacheMutex, std::defer_lock);
    if (impl_->SharedAcrossThreads) lock.lock();
    return static_cast<size_t>(std::max<int64_t>(impl_->FaceBytes, 0));
}

bool Font::FaceOpen() const {
    std::unique_lock<std::mutex> lock(impl_->CacheMutex, std::defer_lock);
    if (impl_->SharedAcrossThreads) lock.lock();
    return impl_->Face != nullptr;
}

void Font::CloseFace() {
    const std::lock_guard<std::mutex> lock(impl_->CacheMutex);
    // A font read by path could not open its face again.
    if (impl_->FaceData != nullptr) impl_->CloseFace();
}

void Font::DropGlyphBitmaps(size_t largerThan) {
    const std::lock_guard<std::mutex> lock(impl_->CacheMutex);
    if (largerThan > 0 && largerThan >= impl_->LargestGlyph) return;
    impl_->DropLarger(impl_->Glyphs, largerThan);
    impl_->DropLarger(impl_->GlyphsById, largerThan);
    if (largerThan == 0) {
        // The emptied tables' buckets go too.
        std::unordered_map<char16_t, Glyph>().swap(impl_->Glyphs);
        std::unordered_map<uint32_t, Glyph>().swap(impl_->GlyphsById);
    }
    impl_->LargestGlyph = largerThan;
}

size_t Font::LargestGlyphBytes() const {
    std::unique_lock<std::mutex> lock(impl_->CacheMutex, std::defer_lock);
    if (impl_->SharedAcrossThreads) lock.lock();
    return impl_->LargestGlyph;
}

bool RangesHold(const std::vector<CodeRange>& ranges, char32_t code) {
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), code,
                                        [](char32_t c, const CodeRange& range) { return c < range.First; });
    return after != ranges.begin() && code <= std::prev(after)->Last;
}

std::vector<CodeRange> CharacterRanges(const std::vector<uint8_t>& faceBytes) {
    std::vector<CodeRange> ranges;
    const LibraryHandle library = SharedLibrary();
    if (!library || faceBytes.empty()) return ranges;
    FT_Face face = nullptr;
    {
        const std::lock_guard<std::mutex> lock(FaceListMutex());
        if (FT_New_Memory_Face(library.get(), faceBytes.data(), static_cast<FT_Long>(faceBytes.size()), 0, &face) != 0) {
            return ranges;
        }
    }
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index)) {
        const auto c = static_cast<char32_t>(code);
        if (!ranges.empty() && ranges.back().Last + 1 == c) {
            ranges.back().Last = c;
        } else {
            ranges.push_back({c, c});
        }
    }
    const std::lock_guard<std::mutex> lock(FaceListMutex());
    FT_Done_Face(face);
    return ranges;
}

} // namespace glyphmint
