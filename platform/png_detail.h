// The pieces the PNG reader, writers and text chunks share: libpng's error
// handling, a read from memory, and texts prepared for either writer. Only
// for platform/png_*.cpp; everything else uses platform/png_io.h.
#pragma once

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/png_io.h"

namespace glyphmint::png_detail {

// libpng reports errors by calling this and expects it not to return. The
// message is kept in a plain buffer so that nothing with a destructor is
// skipped by the longjmp back to the frame that called setjmp.
struct PngErrorText {
    char Message[200] = "";
};

[[noreturn]] inline void OnPngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<PngErrorText*>(png_get_error_ptr(png));
    std::snprintf(text->Message, sizeof text->Message, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

// Warnings (odd colour profiles and the like) do not stop a read and are not
// ours to print.
inline void OnPngWarning(png_structp, png_const_charp) {}

// ---- Reading from memory ----

struct MemorySource {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t Offset = 0;
};

inline void ReadFromMemory(png_structp png, png_bytep destination, size_t length) {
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
Result<Out> ReadFileWith(const std::string& path, Result<Out> (*readMemory)(const uint8_t*, size_t)) {
    Result<std::vector<uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes) return Fail(bytes.Error());
    Result<Out> read = readMemory(bytes->data(), bytes->size());
    if (!read) return Fail(path + ": " + read.Error());
    return read;
}

// Reads the header up to the image data, refusing an image too large to
// hold. Called from a frame that calls setjmp, and like it declares nothing
// with a destructor: libpng's errors jump straight back there.
bool ReadHeader(ReadJob& job, png_uint_32& width, png_uint_32& height);

// ---- Text chunks to write ----

// A text chunk ready to write: Latin-1 texts go into tEXt, the chunk every
// reader knows; anything else into iTXt, which holds UTF-8.
struct PreparedText {
    std::string Keyword;
    std::string Body; // Latin-1 bytes for tEXt, UTF-8 for iTXt
    bool Latin1 = true;
};

// Checks every keyword and text, false with `error` saying which is unusable.
bool PrepareTexts(const std::vector<PngText>& texts, std::vector<PreparedText>& prepared, std::string& error);
// The prepared texts in libpng's form, pointing into `prepared`.
std::vector<png_text> LibpngTexts(std::vector<PreparedText>& prepared);

// ---- The libdeflate writer ----

// The writer's compressors and buffers (png_fast_write.cpp).
LibdeflateState* NewLibdeflateState();

// Rows filtered as `options` says and compressed by libdeflate, the file
// laid out around them; false with `error` set on failure.
bool EncodeWithLibdeflate(LibdeflateState& state, const Pixmap& image, const std::vector<PreparedText>& texts,
                          const PngWriteOptions& options, std::vector<uint8_t>& out, std::string& error);

// Row filters (png_filters.cpp). A row of `count` bytes, the R, G, B, A
// bytes of its pixels; `above` is the row above, null for zeros.
bool RowIsClear(const uint32_t* row, size_t width); // every pixel all zero
void ToRgbaBytes(const uint32_t* argb, size_t width, uint32_t* rgba);
void FilterUp(const uint8_t* now, const uint8_t* above, size_t count, uint8_t* out);
// The filter type byte and the filtered row (count + 1 bytes at `out`) of
// the least-sum choice; `scratch` holds 3 * count bytes.
void FilterLeastSum(const uint8_t* now, const uint8_t* above, size_t count, uint8_t* scratch, uint8_t* out);

} // namespace glyphmint::png_detail
