#include "platform/png_io.h"

#include <libdeflate.h>
#include <png.h>

#include <csetjmp>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/files.h"

namespace glyphmint {

namespace {

// libpng reports errors by calling this and expects it not to return. The
// message is kept in a plain buffer so that nothing with a destructor is
// skipped by the longjmp back to the frame that called setjmp.
struct PngErrorText {
    char Message[200] = "";
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<PngErrorText*>(png_get_error_ptr(png));
    std::snprintf(text->Message, sizeof text->Message, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

// Warnings (odd colour profiles and the like) do not stop a read and are not
// ours to print.
void OnPngWarning(png_structp, png_const_charp) {}

// ---- Reading ----

struct MemorySource {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t Offset = 0;
};

void ReadFromMemory(png_structp png, png_bytep destination, size_t length) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (length > source->Size - source->Offset) png_error(png, "file is truncated");
    std::memcpy(destination, source->Data + source->Offset, length);
    source->Offset += length;
}

// Everything a read keeps, owned by a frame that never calls setjmp.
struct ReadJob {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    PngErrorText Error;
    MemorySource Source;

    ReadJob() = default;
    ReadJob(const ReadJob&) = delete;
    ReadJob& operator=(const ReadJob&) = delete;
    ~ReadJob() { png_destroy_read_struct(&Png, &Info, nullptr); }
};

// Sets up a read of `size` bytes at `data` and runs `read` on it, the frame
// that calls setjmp. False with `error` set when either fails.
template <typename Job>
bool RunRead(Job& job, const uint8_t* data, size_t size, bool (*read)(Job&), std::string& error) {
    job.Source = {data, data ? size : 0, 0};
    job.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job.Error, OnPngError, OnPngWarning);
    if (job.Png) job.Info = png_create_info_struct(job.Png);
    if (!job.Png || !job.Info) {
        error = "cannot set up the PNG decoder";
        return false;
    }
    bool done = false;
    try {
        done = read(job);
    } catch (const std::bad_alloc&) {
        std::snprintf(job.Error.Message, sizeof job.Error.Message, "out of memory");
    }
    if (!done) error = job.Error.Message;
    return done;
}

// A memory reader applied to the whole of a file; its errors name the file.
template <typename Out>
bool ReadFileWith(const std::string& path, Out& out, std::string& error,
                  bool (*readMemory)(const uint8_t*, size_t, Out&, std::string&)) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes, error)) return false;
    if (!readMemory(bytes.data(), bytes.size(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Reads the header up to the image data, refusing an image too large to
// hold. Called from a frame that calls setjmp, and like it declares nothing
// with a destructor: libpng's errors jump straight back there.
bool ReadHeader(ReadJob& job, png_uint_32& width, png_uint_32& height) {
    png_set_read_fn(job.Png, &job.Source, ReadFromMemory);
    png_read_info(job.Png, job.Info);
    width = png_get_image_width(job.Png, job.Info);
    height = png_get_image_height(job.Png, job.Info);
    if (static_cast<uint64_t>(width) * height > MaxPngPixels) {
        std::snprintf(job.Error.Message, sizeof job.Error.Message, "image of %u x %u pixels is too large",
                      static_cast<unsigned>(width), static_cast<unsigned>(height));
        return false;
    }
    return true;
}

struct DecodeJob : ReadJob {
    Pixmap Image;
    std::vector<png_bytep> Rows;
};

// The frame that calls setjmp: it declares no object with a destructor, and
// after a longjmp reads nothing but the job.
bool Decode(DecodeJob& job) {
    if (setjmp(png_jmpbuf(job.Png))) return false;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    if (!ReadHeader(job, width, height)) return false;

    const png_byte colourType = png_get_color_type(job.Png, job.Info);
    const png_byte bitDepth = png_get_bit_depth(job.Png, job.Info);
    const bool hasTransparency = png_get_valid(job.Png, job.Info, PNG_INFO_tRNS) != 0;
    if (bitDepth == 16) png_set_strip_16(job.Png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job.Png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(job.Png);
    if (hasTransparency) png_set_tRNS_to_alpha(job.Png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(job.Png);
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency) {
        png_set_filler(job.Png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(job.Png);
    png_read_update_info(job.Png, job.Info);
    if (png_get_rowbytes(job.Png, job.Info) != static_cast<size_t>(width) * 4u) {
        png_error(job.Png, "unexpected pixel layout after conversion");
    }

    // libpng writes the R, G, B, A bytes straight into the pixmap's words,
    // which are then turned into ARGB in place: no second image in memory.
    job.Image = Pixmap(static_cast<int32_t>(width), static_cast<int32_t>(height));
    job.Rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        job.Rows[y] = reinterpret_cast<png_bytep>(job.Image.Row(static_cast<int32_t>(y)));
    }
    png_read_image(job.Png, job.Rows.data());
    png_read_end(job.Png, nullptr);
    return true;
}

void ConvertRgbaBytesToArgb(Pixmap& image) {
    for (uint32_t& word : image.Pixels) {
        unsigned char rgba[4];
        std::memcpy(rgba, &word, 4);
        word = MakeArgb(rgba[3], rgba[0], rgba[1], rgba[2]);
    }
}

// ---- Text chunks ----

// A file may hold any number of text chunks, and a compressed one may unpack
// to far more than its size. Glyphmint's own files carry three small ones, so
// libpng is told to keep only a few and to drop any larger than this; what it
// drops is a warning, not an error.
constexpr png_uint_32 MaxKeptTextChunks = 64;
constexpr png_alloc_size_t MaxTextChunkBytes = 1u << 20;

struct TextJob : ReadJob {
    std::vector<png_byte> Row;
};

// Text chunks may come after the image data too, so the rows are decoded
// (one at a time, into one row buffer) to reach the end of the file. The
// frame that calls setjmp; same rules as Decode.
bool CollectTexts(TextJob& job) {
    if (setjmp(png_jmpbuf(job.Png))) return false;
    png_set_chunk_cache_max(job.Png, MaxKeptTextChunks);
    png_set_chunk_malloc_max(job.Png, MaxTextChunkBytes);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    if (!ReadHeader(job, width, height)) return false;
    const int passes = png_set_interlace_handling(job.Png);
    png_read_update_info(job.Png, job.Info);
    job.Row.resize(png_get_rowbytes(job.Png, job.Info));
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(job.Png, job.Row.data(), nullptr);
    }
    png_read_end(job.Png, job.Info);
    return true;
}

std::string Latin1ToUtf8(const char* text, size_t length) {
    std::string utf8;
    utf8.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            utf8.push_back(static_cast<char>(c));
        } else {
            utf8.push_back(static_cast<char>(0xC0u | (c >> 6)));
            utf8.push_back(static_cast<char>(0x80u | (c & 0x3Fu)));
        }
    }
    return utf8;
}

// ---- Writing ----

// Code points of a UTF-8 text, or false when it is not valid UTF-8.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>& codePoints) {
    codePoints.clear();
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        uint32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            cp = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            cp = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            cp = lead & 0x07u;
        } else {
            return false;
        }
        if (text.size() - i <= static_cast<size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0u) != 0x80u) return false;
            cp = (cp << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < smallest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        codePoints.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// PNG keywords are 1 to 79 printable characters without leading, trailing or
// doubled spaces. libpng would quietly truncate or mangle a bad one, so it is
// refused here instead.
bool IsValidKeyword(const std::string& keyword) {
    if (keyword.empty() || keyword.size() > 79 || keyword.front() == ' ' || keyword.back() == ' ') return false;
    for (size_t i = 0; i < keyword.size(); ++i) {
        const auto c = static_cast<unsigned char>(keyword[i]);
        if (c < 32 || c > 126 || (c == ' ' && keyword[i + 1] == ' ')) return false;
    }
    return true;
}

// A text chunk ready to write: Latin-1 texts go into tEXt, the chunk every
// reader knows; anything else into iTXt, which holds UTF-8.
struct PreparedText {
    std::string Keyword;
    std::string Body; // Latin-1 bytes for tEXt, UTF-8 for iTXt
    bool Latin1 = true;
};

bool PrepareTexts(const std::vector<PngText>& texts, std::vector<PreparedText>& prepared, std::string& error) {
    prepared.clear();
    prepared.reserve(texts.size());
    std::vector<uint32_t> codePoints;
    for (const PngText& text : texts) {
        if (!IsValidKeyword(text.Keyword)) {
            error = "\"" + text.Keyword + "\" is not a usable PNG keyword";
            return false;
        }
        if (!DecodeUtf8(text.Text, codePoints)) {
            error = "text of \"" + text.Keyword + "\" is not valid UTF-8";
            return false;
        }
        PreparedText entry;
        entry.Keyword = text.Keyword;
        for (const uint32_t cp : codePoints) entry.Latin1 = entry.Latin1 && cp <= 0xFF;
        if (entry.Latin1) {
            for (const uint32_t cp : codePoints) entry.Body.push_back(static_cast<char>(cp));
        } else {
            entry.Body = text.Text;
        }
        prepared.push_back(std::move(entry));
    }
    return true;
}

// The prepared texts in libpng's form, pointing into `prepared`.
std::vector<png_text> LibpngTexts(std::vector<PreparedText>& prepared) {
    std::vector<png_text> entries(prepared.size(), png_text{});
    for (size_t i = 0; i < prepared.size(); ++i) {
        png_text& entry = entries[i];
        entry.compression = prepared[i].Latin1 ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
        entry.key = prepared[i].Keyword.data();
        entry.text = prepared[i].Body.data();
        if (prepared[i].Latin1) {
            entry.text_length = prepared[i].Body.size();
        } else {
            entry.itxt_length = prepared[i].Body.size();
        }
    }
    return entries;
}

struct EncodeJob {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    PngErrorText Error;
    const Pixmap* Image = nullptr;
    const GreyImage* Grey = nullptr; // set instead of Image for an 8-bit grey file
    int Filters = PngDefaultFilters;
    std::vector<uint8_t>* Out = nullptr;
    std::vector<uint8_t> Row;
    std::vector<png_text> Texts;

    EncodeJob() = default;
    EncodeJob(const EncodeJob&) = delete;
    EncodeJob& operator=(const EncodeJob&) = delete;
    ~EncodeJob() { png_destroy_write_struct(&Png, &Info); }
};

void AppendToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool full = false;
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        full = true;
    }
    // Raised outside the handler: a longjmp must not leave a catch block.
    if (full) png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

// The frame that calls setjmp; same rules as Decode.
bool Encode(EncodeJob& job) {
    if (setjmp(png_jmpbuf(job.Png))) return false;
    png_set_write_fn(job.Png, job.Out, AppendToVector, FlushNothing);
    const int32_t width = job.Grey ? job.Grey->Width : job.Image->Width;
    const int32_t height = job.Grey ? job.Grey->Height : job.Image->Height;
    png_set_IHDR(job.Png, job.Info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 job.Grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_compression_level(job.Png, 5);
    if (job.Filters != PngDefaultFilters) png_set_filter(job.Png, PNG_FILTER_TYPE_BASE, job.Filters);
    if (!job.Texts.empty()) png_set_text(job.Png, job.Info, job.Texts.data(), static_cast<int>(job.Texts.size()));
    png_write_info(job.Png, job.Info);

    if (job.Grey) {
        for (int32_t y = 0; y < height; ++y) {
            std::copy_n(job.Grey->Values.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                        static_cast<size_t>(width), job.Row.data());
            png_write_row(job.Png, job.Row.data());
        }
        png_write_end(job.Png, nullptr);
        return true;
    }
    for (int32_t y = 0; y < job.Image->Height; ++y) {
        const uint32_t* src = job.Image->Row(y);
        uint8_t* dst = job.Row.data();
        for (int32_t x = 0; x < job.Image->Width; ++x, dst += 4) {
            dst[0] = static_cast<uint8_t>(RedOf(src[x]));
            dst[1] = static_cast<uint8_t>(GreenOf(src[x]));
            dst[2] = static_cast<uint8_t>(BlueOf(src[x]));
            dst[3] = static_cast<uint8_t>(AlphaOf(src[x]));
        }
        png_write_row(job.Png, job.Row.data());
    }
    png_write_end(job.Png, nullptr);
    return true;
}

// ---- Writing with libdeflate ----
//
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

// Sets up libpng for a prepared job and encodes it; `out` is left empty when
// that fails.
bool RunEncode(EncodeJob& job, std::vector<uint8_t>& out, std::string& error) {
    job.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job.Error, OnPngError, OnPngWarning);
    if (job.Png) job.Info = png_create_info_struct(job.Png);
    if (!job.Png || !job.Info) {
        error = "cannot set up the PNG encoder";
        return false;
    }
    if (!Encode(job)) {
        error = job.Error.Message;
        out.clear();
        return false;
    }
    return true;
}

} // namespace

bool ReadPngMemory(const uint8_t* data, size_t size, Pixmap& out, std::string& error) {
    DecodeJob job;
    if (!RunRead(job, data, size, Decode, error)) return false;
    ConvertRgbaBytesToArgb(job.Image);
    out = std::move(job.Image);
    return true;
}

bool ReadPngFile(const std::string& path, Pixmap& out, std::string& error) {
    return ReadFileWith(path, out, error, ReadPngMemory);
}

bool WritePngMemory(const Pixmap& image, std::vector<uint8_t>& out, std::string& error,
                    const PngWriteOptions& options) {
    out.clear();
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Pixels.size() != static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height)) {
        error = "cannot encode an image of " + std::to_string(image.Width) + " x " + std::to_string(image.Height) +
                " pixels";
        return false;
    }
    std::vector<PreparedText> texts;
    if (!PrepareTexts(options.Texts, texts, error)) return false;
    if (options.Deflater == PngDeflater::Libdeflate) {
        return EncodeWithLibdeflate(image, texts, options.LibdeflateLevel, out, error);
    }
    EncodeJob job;
    job.Texts = LibpngTexts(texts);
    job.Image = &image;
    job.Filters = options.Filters;
    job.Out = &out;
    job.Row.resize(static_cast<size_t>(image.Width) * 4u);
    return RunEncode(job, out, error);
}

bool WriteGreyPngMemory(const GreyImage& image, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Values.size() != static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height)) {
        error = "cannot encode a grey image of " + std::to_string(image.Width) + " x " + std::to_string(image.Height) +
                " pixels";
        return false;
    }
    EncodeJob job;
    job.Grey = &image;
    job.Out = &out;
    job.Row.resize(static_cast<size_t>(image.Width));
    return RunEncode(job, out, error);
}

bool WritePngFile(const std::string& path, const Pixmap& image, std::string& error,
                  const PngWriteOptions& options) {
    std::vector<uint8_t> bytes;
    if (!WritePngMemory(image, bytes, error, options)) {
        error = path + ": " + error;
        return false;
    }
    return WriteFileAtomically(path, bytes.data(), bytes.size(), error);
}

WriteOutcome WritePngNewFile(const std::string& path, const Pixmap& image, std::string& error,
                             const PngWriteOptions& options) {
    std::vector<uint8_t> bytes;
    if (!WritePngMemory(image, bytes, error, options)) {
        error = path + ": " + error;
        return WriteOutcome::Failed;
    }
    return WriteNewFile(path, bytes.data(), bytes.size(), error);
}

bool ReadPngTextsMemory(const uint8_t* data, size_t size, std::vector<PngText>& out, std::string& error) {
    TextJob job;
    if (!RunRead(job, data, size, CollectTexts, error)) return false;
    png_textp texts = nullptr;
    const int count = png_get_text(job.Png, job.Info, &texts, nullptr);
    std::vector<PngText> found;
    for (int i = 0; i < count; ++i) {
        const png_text& entry = texts[i];
        const char* text = entry.text ? entry.text : "";
        // tEXt and zTXt hold Latin-1; iTXt holds UTF-8, passed on as stored.
        const bool international =
            entry.compression == PNG_ITXT_COMPRESSION_NONE || entry.compression == PNG_ITXT_COMPRESSION_zTXt;
        found.push_back({entry.key ? entry.key : "", international ? std::string(text, entry.itxt_length)
                                                                   : Latin1ToUtf8(text, entry.text_length)});
    }
    out = std::move(found);
    return true;
}

bool ReadPngTexts(const std::string& path, std::vector<PngText>& out, std::string& error) {
    return ReadFileWith(path, out, error, ReadPngTextsMemory);
}

} // namespace glyphmint
