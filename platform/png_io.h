// PNG files in and out of pixmaps, through libpng.
//
// Reading accepts every PNG colour type (grey, grey + alpha, RGB, RGBA,
// palette with or without tRNS) at any bit depth and interlaced or not: 16-bit
// channels are cut to 8 bits, low-depth grey and palettes expanded, and images
// without alpha read as opaque. No gamma or colour-profile correction is
// applied. Images of more than MaxPngPixels pixels are refused before any
// pixel memory is allocated, and a damaged or truncated file is an error.
//
// Writing always produces an 8-bit RGBA image (bytes R, G, B, A, not
// premultiplied), not interlaced, rows top to bottom, with no chunk beyond
// IHDR, IDAT and IEND unless text chunks are asked for (they come right after
// IHDR). The image data is compressed either by libpng's zlib stream at level
// 5 or, when asked, by libdeflate in one call over the Up-filtered rows; the
// files differ only in their IDAT chunks. A file is written under a temporary
// name beside the target and renamed over it only when complete, so a failed
// write leaves no partial file behind.
//
// All functions report failure through their Result, with a message; none
// throws or prints. The code is split by task: png_read.cpp decodes,
// png_write.cpp encodes through libpng, png_fast_write.cpp is the libdeflate
// writer and png_text.cpp reads and prepares text chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/pixmap.h"
#include "platform/result.h"

namespace glyphmint {

constexpr uint64_t MaxPngPixels = 64u * 1024u * 1024u;

struct PngText {
    std::string Keyword; // 1 to 79 printable ASCII characters, no leading, trailing or doubled spaces
    std::string Text;    // UTF-8; stored as tEXt when it fits Latin-1, else as iTXt
};

// Keeps libpng's own choice of row filters.
constexpr int PngDefaultFilters = -1;

// Who compresses the image data.
enum class PngDeflater {
    // libpng's zlib stream at level 5, row filters as Filters says.
    Zlib,
    // Every row filtered Up, the whole image data compressed by libdeflate
    // in one call at LibdeflateLevel (Filters is not used). Rather faster
    // than zlib for files no larger; see render/output.h for the level.
    Libdeflate,
};

struct PngWriteOptions {
    std::vector<PngText> Texts;
    // A PNG_FILTER_* mask (or PNG_FILTER_VALUE_*) for png_set_filter, or
    // PngDefaultFilters.
    int Filters = PngDefaultFilters;
    PngDeflater Deflater = PngDeflater::Zlib;
    int LibdeflateLevel = 6; // 1 (fastest) to 12 (smallest)
};

// One 8-bit value a pixel, rows top to bottom: masks and other images whose
// pixels are numbers rather than colours.
struct GreyImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Values; // Width * Height
};

Result<Pixmap> ReadPngFile(const std::string& path);
Result<Pixmap> ReadPngMemory(const uint8_t* data, size_t size);

// Every text chunk of the file (tEXt, zTXt and iTXt, before and after the
// image data) in file order, each text as UTF-8: Latin-1 chunks are converted
// and international ones passed on as stored. The image is decoded to reach
// the chunks after it, but not kept; a damaged file is an error as above. At
// most 64 text chunks of up to 1 MB each are kept; the rest are left out.
Result<std::vector<PngText>> ReadPngTexts(const std::string& path);
Result<std::vector<PngText>> ReadPngTextsMemory(const uint8_t* data, size_t size);

// The encoded file.
Result<std::vector<uint8_t>> WritePngMemory(const Pixmap& image, const PngWriteOptions& options = {});
// An 8-bit greyscale PNG of `image` at the same compression level; reading
// it back gives opaque pixels whose red, green and blue are the value.
Result<std::vector<uint8_t>> WriteGreyPngMemory(const GreyImage& image);

// Creates or replaces the file at `path`.
Status WritePngFile(const std::string& path, const Pixmap& image, const PngWriteOptions& options = {});

} // namespace glyphmint
