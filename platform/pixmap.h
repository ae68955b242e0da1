// Pixmap: a width x height grid of 32-bit pixels that owns its memory.
//
// Rows top to bottom, each row left to right; every pixel is an ARGB word
// (alpha bits 24-31, red 16-23, green 8-15, blue 0-7), not premultiplied.
// 0 is transparent black. A value type: copies copy the pixels, == compares
// size and every pixel.
//
// Frame-sized pixmaps are megabytes, and touching fresh memory page by page
// can cost far more than writing it (about 15 us per 4 KB page on virtual
// machines, 30 ms for a 2048 x 1024 frame). So blocks of FreshZeroBytes and
// more are mapped from the system on their own, aligned for large pages and
// asked for them: such a block is zero when it is made, so a pixmap of 0s
// costs no clearing, and its pages go back to the system when it is freed.
// Smaller blocks come from the heap. Reshape gives a pixmap another size in
// the memory it has and writes nothing, for buffers reused from one image
// to the next whose every pixel is written before it is read; the
// constructors fill.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace glyphmint {

// Asks the system to back the memory [data, data + bytes) before it is
// first written: with large pages where it can, and all pages at once. Only
// a hint; small buffers and systems without such calls are left alone.
void BackLargeBuffer(void* data, size_t bytes);

// Blocks of this many bytes and more are mapped on their own and start as 0.
constexpr size_t FreshZeroBytes = 2u * 1024u * 1024u;

// The allocator of pixel buffers: see above. Elements it constructs without
// a value are left as the memory holds them (default-initialised), so that
// resizing a buffer writes nothing. With `MapLarge` false every block comes
// from the heap, where a freed block is soon reused with its pages: for
// scratch buffers made and dropped again and again.
void* AllocatePixelBlock(size_t bytes);
void FreePixelBlock(void* block, size_t bytes) noexcept;

template <typename T, bool MapLarge = true>
struct PixelAllocator {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = PixelAllocator<U, MapLarge>;
    };
    PixelAllocator() = default;
    template <typename U>
    PixelAllocator(const PixelAllocator<U, MapLarge>&) noexcept {}

    T* allocate(size_t n) {
        if constexpr (MapLarge) return static_cast<T*>(AllocatePixelBlock(n * sizeof(T)));
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        if constexpr (MapLarge) {
            FreePixelBlock(p, n * sizeof(T));
        } else {
            ::operator delete(p);
        }
    }
    template <typename U>
    void construct(U* p) noexcept {
        // Plain words keep the bytes the block holds: nothing is written.
        if constexpr (!std::is_trivially_default_constructible_v<U>) ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const PixelAllocator<U, MapLarge>&) const noexcept {
        return true;
    }
};

// A heap buffer whose resizing leaves the new elements unwritten: for
// scratch memory every element of which is written before it is read.
template <typename T>
using UninitialisedVector = std::vector<T, PixelAllocator<T, false>>;

struct Pixmap {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint32_t, PixelAllocator<uint32_t>> Pixels; // Width * Height words, row-major

    Pixmap() = default;
    // Width x height pixels of `fill`; a size of 0 or less gives no pixels.
    Pixmap(int32_t width, int32_t height, uint32_t fill = 0);
    Pixmap(const Pixmap& other);
    Pixmap(Pixmap&&) noexcept = default;
    Pixmap& operator=(const Pixmap& other) {
        if (this != &other) *this = Pixmap(other);
        return *this;
    }
    Pixmap& operator=(Pixmap&&) noexcept = default;

    bool Empty() const { return Pixels.empty(); }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
    uint32_t GetPixel(int32_t x, int32_t y) const {
        assert(Contains(x, y));
        return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
    }
    void SetPixel(int32_t x, int32_t y, uint32_t argb) {
        assert(Contains(x, y));
        Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] = argb;
    }
    uint32_t* Row(int32_t y) { return Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width); }
    const uint32_t* Row(int32_t y) const { return Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width); }
    // A new size (0 or less: no pixels) in the memory the pixmap has, which
    // grows only when it holds too few words. The pixels are not written:
    // the words the memory held stay, laid out in the new rows, and words
    // beyond what it ever held are unspecified (0 in a fresh large block).
    void Reshape(int32_t width, int32_t height);
    // How many pixels the memory holds without growing.
    size_t Capacity() const { return Pixels.capacity(); }
    // Frees the memory, not just the size.
    void Release() {
        Width = Height = 0;
        decltype(Pixels)().swap(Pixels);
    }

    bool operator==(const Pixmap&) const = default;
};

constexpr uint32_t AlphaOf(uint32_t argb) { return argb >> 24; }
constexpr uint32_t RedOf(uint32_t argb) { return (argb >> 16) & 255u; }
constexpr uint32_t GreenOf(uint32_t argb) { return (argb >> 8) & 255u; }
constexpr uint32_t BlueOf(uint32_t argb) { return argb & 255u; }
constexpr uint32_t MakeArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// One colour as its four channels, for palette entries and drawn colours
// where a packed word would need casts and shifts to read.
struct Colour {
    uint8_t Alpha = 0, Red = 0, Green = 0, Blue = 0;

    static constexpr Colour FromArgb(uint32_t argb) {
        return {static_cast<uint8_t>(AlphaOf(argb)), static_cast<uint8_t>(RedOf(argb)),
                static_cast<uint8_t>(GreenOf(argb)), static_cast<uint8_t>(BlueOf(argb))};
    }
    constexpr uint32_t Argb() const { return MakeArgb(Alpha, Red, Green, Blue); }
    bool operator==(const Colour&) const = default;
};

} // namespace glyphmint
