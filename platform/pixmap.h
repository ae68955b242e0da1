// Pixmap: a width x height grid of 32-bit pixels that owns its memory.
//
// Rows top to bottom, each row left to right; every pixel is an ARGB word
// (alpha bits 24-31, red 16-23, green 8-15, blue 0-7), not premultiplied.
// 0 is transparent black. A value type: copies copy the pixels, == compares
// size and every pixel.
//
// Frame-sized pixmaps are megabytes that are written once right after they
// are allocated. Touching fresh memory page by page can cost far more than
// writing it (about 15 us per 4 KB page on virtual machines, 30 ms for a
// 2048 x 1024 frame), so large pixel buffers are backed in one go, with
// large pages where the system offers them, before they are filled.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace glyphmint {

// Asks the system to back the memory [data, data + bytes) before it is
// first written: with large pages where it can, and all pages at once. Only
// a hint; small buffers and systems without such calls are left alone.
void BackLargeBuffer(void* data, size_t bytes);

struct Pixmap {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint32_t> Pixels; // Width * Height words, row-major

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
    // Frees the memory, not just the size.
    void Release() {
        Width = Height = 0;
        std::vector<uint32_t>().swap(Pixels);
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
