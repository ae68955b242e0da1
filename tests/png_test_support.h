// A reference PNG encoder for tests: libpng's own writer, so that every
// colour type, bit depth and interlacing can be made as input for the
// reader, and the writer's output compared with it.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/png_io.h"

namespace glyphmint::testing {

struct RawImage {
    uint32_t Width = 0;
    uint32_t Height = 0;
    int ColourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int BitDepth = 8;
    bool Interlaced = false;
    std::vector<std::vector<uint8_t>> Rows; // packed as the PNG stores them
    std::vector<png_color> Palette;
    std::vector<png_byte> PaletteAlpha;     // tRNS of a palette image
    bool HasTransparentColour = false;      // tRNS of a grey or RGB image
    png_color_16 TransparentColour{};
    int CompressionLevel = 5;
    int Filters = PngDefaultFilters;
};

inline void AppendBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline bool EncodeRaw(RawImage& image, std::vector<uint8_t>& out, std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, image.Width, image.Height, image.BitDepth, image.ColourType,
                 image.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_set_compression_level(png, image.CompressionLevel);
    if (image.Filters != PngDefaultFilters) png_set_filter(png, PNG_FILTER_TYPE_BASE, image.Filters);
    if (!image.Palette.empty()) png_set_PLTE(png, info, image.Palette.data(), static_cast<int>(image.Palette.size()));
    if (!image.PaletteAlpha.empty()) {
        png_set_tRNS(png, info, image.PaletteAlpha.data(), static_cast<int>(image.PaletteAlpha.size()), nullptr);
    }
    if (image.HasTransparentColour) png_set_tRNS(png, info, nullptr, 0, &image.TransparentColour);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

inline std::vector<uint8_t> Encode(RawImage image) {
    std::vector<uint8_t> out;
    std::vector<png_bytep> rows;
    for (auto& row : image.Rows) rows.push_back(row.data());
    EXPECT_TRUE(EncodeRaw(image, out, rows));
    return out;
}

// Packs samples of `depth` bits, most significant first, 16-bit big-endian.
inline std::vector<uint8_t> PackRow(const std::vector<uint32_t>& samples, int depth) {
    std::vector<uint8_t> row;
    if (depth >= 8) {
        for (const uint32_t s : samples) {
            if (depth == 16) row.push_back(static_cast<uint8_t>(s >> 8));
            row.push_back(static_cast<uint8_t>(s));
        }
        return row;
    }
    row.assign((samples.size() * static_cast<size_t>(depth) + 7) / 8, 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        const size_t bit = i * static_cast<size_t>(depth);
        row[bit / 8] |= static_cast<uint8_t>(samples[i] << (8 - depth - static_cast<int>(bit % 8)));
    }
    return row;
}

// Every chunk of a PNG file but IDAT, whole (length, type, data, CRC), in
// order: what two encoders of the same image and texts must agree on.
inline std::vector<uint8_t> ChunksButImageData(const std::vector<uint8_t>& png) {
    std::vector<uint8_t> kept(png.begin(), png.begin() + std::min<ptrdiff_t>(8, static_cast<ptrdiff_t>(png.size())));
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const size_t length = (size_t{png[at]} << 24) | (size_t{png[at + 1]} << 16) | (size_t{png[at + 2]} << 8) |
                              png[at + 3];
        const size_t end = std::min(png.size(), at + 12 + length);
        if (std::string(png.begin() + static_cast<ptrdiff_t>(at) + 4, png.begin() + static_cast<ptrdiff_t>(at) + 8) !=
            "IDAT") {
            kept.insert(kept.end(), png.begin() + static_cast<ptrdiff_t>(at), png.begin() + static_cast<ptrdiff_t>(end));
        }
        at = end;
    }
    return kept;
}

} // namespace glyphmint::testing
