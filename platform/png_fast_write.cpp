// The fast writer: libdeflate compresses the Up-filtered rows in one call,
// and the few chunks of the file are laid out here.
#include <libdeflate.h>

#include <algorithm>
#include <bit>
#include <memory>

#include "platform/png_detail.h"

namespace glyphmint::png_detail {

namespace {

// libdeflate compresses a whole buffer in one call, several times faster
// than zlib's stream at the same or better ratio, but it has no streaming
// interface for libpng to feed, so this writer lays out the few chunks
// itself. Every chunk but IDAT comes out byte for byte as libpng writes it
// (the tests hold it to that), and libpng reads the files back.

void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

// One chunk: length, type, data and the CRC of type and data.
void AppendChunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* data, size_t length) {
    AppendBigEndian(out, static_cast<uint32_t>(length));
    const auto* typeBytes = reinterpret_cast<const uint8_t*>(type);
    out.insert(out.end(), typeBytes, typeBytes + 4);
    uint32_t crc = libdeflate_crc32(0, typeBytes, 4);
    // libdeflate_crc32 given no buffer starts over, so an empty chunk's CRC
    // is that of its type alone.
    if (length != 0) {
        out.insert(out.end(), data, data + length);
        crc = libdeflate_crc32(crc, data, length);
    }
    AppendBigEndian(out, crc);
}

void AppendChunk(std::vector<uint8_t>& out, const char (&type)[5], const std::string& data) {
    AppendChunk(out, type, reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

// tEXt: keyword, NUL, Latin-1 text. iTXt: keyword, NUL, not compressed (0),
// method 0, empty language tag and translated keyword (each NUL-ended), UTF-8
// text.
void AppendTextChunk(std::vector<uint8_t>& out, const PreparedText& text) {
    std::string data = text.Keyword;
    data.push_back('\0');
    if (!text.Latin1) data.append(4, '\0');
    data += text.Body;
    AppendChunk(out, text.Latin1 ? "tEXt" : "iTXt", data);
}

// An ARGB word as the R, G, B, A bytes a PNG stores, in memory order.
inline uint32_t RgbaBytesOf(uint32_t argb) {
    if constexpr (std::endian::native == std::endian::little) {
        return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
    } else {
        return (argb << 8) | (argb >> 24);
    }
}

// The Up-filtered scanlines: each row's filter byte (2) and its R, G, B, A
// bytes minus those of the row above (zero above the first row), modulo 256.
// Two plain loops over a row each, which the compiler vectorises (the file
// is built with -O3). Done a pixel at a time, this pass was the largest
// single item in a profile of saving; this way it takes under a tenth of
// libdeflate's time.
void FilterRowsUp(const Pixmap& image, uint8_t* out) {
    const auto width = static_cast<size_t>(image.Width);
    const size_t rowBytes = width * 4;
    std::vector<uint32_t> rows(width * 2, 0);
    for (int32_t y = 0; y < image.Height; ++y) {
        uint32_t* __restrict current = rows.data() + (y % 2 ? width : 0);
        const uint32_t* __restrict above = rows.data() + (y % 2 ? 0 : width);
        const uint32_t* __restrict source = image.Row(y);
        for (size_t x = 0; x < width; ++x) current[x] = RgbaBytesOf(source[x]);
        *out++ = 2;
        const auto* __restrict now = reinterpret_cast<const uint8_t*>(current);
        const auto* __restrict before = reinterpret_cast<const uint8_t*>(above);
        uint8_t* __restrict filtered = out;
        for (size_t i = 0; i < rowBytes; ++i) filtered[i] = static_cast<uint8_t>(now[i] - before[i]);
        out += rowBytes;
    }
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// libpng writes its IDAT chunks 8 KB at a time; larger ones cost fewer
// chunk headers and every reader takes them.
constexpr size_t IdatChunkBytes = 256u * 1024u;

} // namespace

bool EncodeWithLibdeflate(const Pixmap& image, const std::vector<PreparedText>& texts, int level,
                          std::vector<uint8_t>& out, std::string& error) {
    if (level < 1 || level > 12) {
        error = "libdeflate level " + std::to_string(level) + " is not 1 to 12";
        return false;
    }
    const size_t filteredSize = static_cast<size_t>(image.Height) * (1 + static_cast<size_t>(image.Width) * 4);
    const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(level));
    // Left uninitialised: the compressed data fills only the start of its
    // buffer, and pages never touched cost no memory.
    const std::unique_ptr<uint8_t[]> filtered(new (std::nothrow) uint8_t[filteredSize]);
    const size_t bound = compressor ? libdeflate_zlib_compress_bound(compressor.get(), filteredSize) : 0;
    const std::unique_ptr<uint8_t[]> compressed(compressor ? new (std::nothrow) uint8_t[bound] : nullptr);
    if (!compressor || !filtered || !compressed) {
        error = "out of memory";
        return false;
    }
    // Written once from start to end: backed at once rather than a fault a
    // page (the compressed buffer is sized for the worst case and mostly
    // left untouched, so it is not).
    BackLargeBuffer(filtered.get(), filteredSize);
    FilterRowsUp(image, filtered.get());
    const size_t compressedSize =
        libdeflate_zlib_compress(compressor.get(), filtered.get(), filteredSize, compressed.get(), bound);
    if (compressedSize == 0) {
        error = "libdeflate could not compress the image data";
        return false;
    }

    try {
        out.reserve(compressedSize + compressedSize / IdatChunkBytes * 12 + 1024);
        static constexpr uint8_t Signature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
        out.insert(out.end(), Signature, Signature + 8);
        std::vector<uint8_t> header;
        AppendBigEndian(header, static_cast<uint32_t>(image.Width));
        AppendBigEndian(header, static_cast<uint32_t>(image.Height));
        // 8 bits, RGBA, deflate, adaptive filter method, not interlaced.
        header.insert(header.end(), {8, PNG_COLOR_TYPE_RGB_ALPHA, 0, 0, 0});
        AppendChunk(out, "IHDR", header.data(), header.size());
        for (const PreparedText& text : texts) AppendTextChunk(out, text);
        for (size_t at = 0; at < compressedSize; at += IdatChunkBytes) {
            AppendChunk(out, "IDAT", compressed.get() + at, std::min(IdatChunkBytes, compressedSize - at));
        }
        AppendChunk(out, "IEND", nullptr, 0);
    } catch (const std::bad_alloc&) {
        out.clear();
        error = "out of memory";
        return false;
    }
    return true;
}

} // namespace glyphmint::png_detail
