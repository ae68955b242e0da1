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
// 5 or, when asked, by libdeflate over rows this writer filters itself; the
// files differ only in their IDAT chunks. A file is written under a temporary
// name beside the target and renamed over it only when complete, so a failed
// write leaves no partial file behind.
//
// All functions report failure through their Result, with a message; none
// throws or prints. The code is split by task: png_read.cpp decodes,
// png_write.cpp encodes through libpng, png_fast_write.cpp is the libdeflate
// writer (platform/deflate_runs.h the blocks it writes itself),
// png_filters.cpp its row filters and png_text.cpp reads and prepares text
// chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // Rows filtered as RowFilter says and compressed by libdeflate at
    // LibdeflateLevel (Filters is not used). Rather faster than zlib for
    // files no larger; see render/output.h for the choices saved logos use.
    Libdeflate,
};

// How the libdeflate writer filters each row.
enum class PngRowFilter {
    // Up on every row.
    Up,
    // Up, but None on the fully transparent rows (all bytes zero), which
    // then hold nothing but zeros.
    UpNoneOnClearRows,
    // Of None, Sub, Up and Paeth the one whose bytes, read as signed, have
    // the least sum of absolute values (the usual heuristic; the first of
    // those in that order on a tie, so None on a transparent row).
    LeastSum,
};

struct PngWriteOptions {
    std::vector<PngText> Texts;
    // A PNG_FILTER_* mask (or PNG_FILTER_VALUE_*) for png_set_filter, or
    // PngDefaultFilters.
    int Filters = PngDefaultFilters;
    PngDeflater Deflater = PngDeflater::Zlib;
    int LibdeflateLevel = 6; // 1 (fastest) to 12 (smallest)
    // The rest is for the libdeflate writer only.
    PngRowFilter RowFilter = PngRowFilter::Up;
    // Runs of fully transparent rows of at least PngClearRunBytes of image
    // data written as deflate blocks of this writer's own, which cost next
    // to no time, rather than handed to libdeflate; their rows are None
    // whatever RowFilter says.
    bool ClearRowsApart = false;
    // With ClearRowsApart and not 0: stretches of rows that are at most a
    // sixteenth drawn (the rows that compress well) compressed at this
    // level, the others at LibdeflateLevel.
    int SparseRowsLevel = 0;
};

// The shortest run of transparent rows ClearRowsApart writes apart, in bytes
// of image data. Each run ends one libdeflate call and starts another,
// whose fresh Huffman codes and empty history cost a few dozen bytes: worth
// it only where libdeflate would have spent time on many zeros.
constexpr size_t PngClearRunBytes = 16384;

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

namespace png_detail {
struct LibdeflateState;
struct LibdeflateStateDeleter {
    void operator()(LibdeflateState* state) const;
};
} // namespace png_detail

// The libdeflate writer's compressors and buffers (the filtered rows and the
// compressed data), kept from one file to the next: a caller that writes
// many files keeps one and spares each file the allocating, the page faults
// of fresh memory and the setting up of a compressor. The buffers keep the
// size of the largest image so far. One encoder serves one thread at a time.
class PngEncoder {
public:
    PngEncoder();
    ~PngEncoder();
    PngEncoder(PngEncoder&&) noexcept;
    PngEncoder& operator=(PngEncoder&&) noexcept;

    // The encoded file, as WritePngMemory makes it.
    Result<std::vector<uint8_t>> Write(const Pixmap& image, const PngWriteOptions& options = {});

private:
    std::unique_ptr<png_detail::LibdeflateState, png_detail::LibdeflateStateDeleter> State;
};

// The encoded file, through an encoder of its own that is gone on return.
Result<std::vector<uint8_t>> WritePngMemory(const Pixmap& image, const PngWriteOptions& options = {});
// An 8-bit greyscale PNG of `image` at the same compression level; reading
// it back gives opaque pixels whose red, green and blue are the value.
Result<std::vector<uint8_t>> WriteGreyPngMemory(const GreyImage& image);

// Creates or replaces the file at `path`.
Status WritePngFile(const std::string& path, const Pixmap& image, const PngWriteOptions& options = {});

} // namespace glyphmint
