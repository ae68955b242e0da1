// The fast writer: libdeflate compresses the filtered rows, transparent
// runs are written as blocks of our own, and the few chunks of the file are
// laid out here.
#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "platform/deflate_runs.h"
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

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// Bytes that are never cleared: every byte used is written first.
struct Buffer {
    std::unique_ptr<uint8_t[]> Data;
    size_t Capacity = 0;

    // Room for `size` bytes (the contents are not kept); false when out of
    // memory. With `back`, fresh memory is backed at once: it is about to be
    // written from start to end, and a fault a page cost more.
    bool Reserve(size_t size, bool back) {
        if (size <= Capacity) return true;
        Data.reset();
        Capacity = 0;
        Data.reset(new (std::nothrow) uint8_t[size]);
        if (!Data) return false;
        if (back) BackLargeBuffer(Data.get(), size);
        Capacity = size;
        return true;
    }
};

// libpng writes its IDAT chunks 8 KB at a time; larger ones cost fewer
// chunk headers and every reader takes them.
constexpr size_t IdatChunkBytes = 256u * 1024u;

// The sparse-rows variant does not start a new stretch for less than this
// much image data.
constexpr size_t SparseBandBytes = 64u * 1024u;

// zlib's two header bytes as libdeflate writes them for `level`: deflate
// with a 32 KB window, the level's hint, and the check bits.
std::array<uint8_t, 2> ZlibHeader(int level) {
    const unsigned hint = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned header = (8u << 8) | (7u << 12) | (hint << 6);
    header += 31 - header % 31;
    return {static_cast<uint8_t>(header >> 8), static_cast<uint8_t>(header)};
}

} // namespace

struct LibdeflateState {
    std::array<std::unique_ptr<libdeflate_compressor, CompressorDeleter>, 13> Compressors;
    Buffer Filtered; // the filtered rows of one stretch
    Buffer Stream;   // the zlib stream
    std::unique_ptr<uint32_t[]> Rows; // this row and the one above, as R, G, B, A bytes
    size_t RowsWidth = 0;
    std::unique_ptr<uint8_t[]> Scratch; // the least-sum filter's candidates
    size_t ScratchBytes = 0;
    std::unique_ptr<deflate::WalkTables, deflate::WalkTablesDeleter> Walk;

    libdeflate_compressor* Compressor(int level) {
        auto& compressor = Compressors[static_cast<size_t>(level)];
        if (!compressor) compressor.reset(libdeflate_alloc_compressor(level));
        return compressor.get();
    }
};

LibdeflateState* NewLibdeflateState() { return new (std::nothrow) LibdeflateState; }

void LibdeflateStateDeleter::operator()(LibdeflateState* state) const { delete state; }

namespace {

// The zlib stream, a piece at a time: stretches of filtered rows that
// libdeflate compresses, and runs of transparent rows written here.
class StreamWriter {
public:
    StreamWriter(LibdeflateState& state, const PngWriteOptions& options)
        : State(state), Options(options), Sink(state.Stream.Data.get(), 2) {}

    // The next row of the current stretch, `stride` bytes to fill.
    uint8_t* NextRow() { return State.Filtered.Data.get() + StretchBytes; }
    void EndRow(size_t stride) { StretchBytes += stride; }
    bool StretchEmpty() const { return StretchBytes == 0; }
    void SetStretchSparse(bool sparse) { StretchSparse = sparse; }
    bool StretchIsSparse() const { return StretchSparse; }
    size_t StretchSize() const { return StretchBytes; }

    // Compresses the stretch so far (nothing when it is empty, unless it is
    // the end of the stream). False with `error` set, or with WalkFailed.
    bool EndStretch(bool last) {
        if (StretchBytes == 0) {
            if (last) deflate::WriteZeroRun(Sink, 0, ZeroBefore, true);
            return true;
        }
        const uint8_t* filtered = State.Filtered.Data.get();
        Adler = libdeflate_adler32(Adler, filtered, StretchBytes);
        const int level = StretchSparse && Options.SparseRowsLevel != 0 ? Options.SparseRowsLevel : Options.LibdeflateLevel;
        libdeflate_compressor* compressor = State.Compressor(level);
        if (!compressor) {
            Error = "out of memory";
            return false;
        }
        Sink.AlignWithEmptyBlock();
        const size_t at = Sink.BytePosition();
        uint8_t* stream = State.Stream.Data.get();
        const size_t room = State.Stream.Capacity - at - deflate::WalkPadding - 4;
        const size_t size = libdeflate_deflate_compress(compressor, filtered, StretchBytes, stream + at, room);
        if (size == 0) {
            Error = "libdeflate could not compress the image data";
            return false;
        }
        if (last) {
            Sink.ResumeAfter(at, static_cast<uint64_t>(size) * 8);
        } else {
            // The stream goes on: the final block is final no longer, and
            // the next piece starts at the bit after it.
            std::memset(stream + at + size, 0, deflate::WalkPadding);
            uint64_t header = 0;
            uint64_t end = 0;
            if (!deflate::FindFinalBlock(*State.Walk, stream + at, size, header, end)) {
                WalkFailed = true;
                return false;
            }
            stream[at + header / 8] &= static_cast<uint8_t>(~(1u << (header % 8)));
            Sink.ResumeAfter(at, end);
        }
        ZeroBefore = filtered[StretchBytes - 1] == 0;
        StretchBytes = 0;
        return true;
    }

    // `bytes` zero bytes: the rows of a transparent run.
    void ZeroRun(size_t bytes, bool last) {
        Adler = deflate::Adler32AfterZeros(Adler, bytes);
        deflate::WriteZeroRun(Sink, bytes, ZeroBefore, last);
        ZeroBefore = true;
    }

    // The stream's size, with its header and Adler-32.
    size_t Finish(int level) {
        Sink.Flush();
        uint8_t* stream = State.Stream.Data.get();
        const std::array<uint8_t, 2> header = ZlibHeader(level);
        stream[0] = header[0];
        stream[1] = header[1];
        size_t size = Sink.BytePosition();
        for (int shift = 24; shift >= 0; shift -= 8) stream[size++] = static_cast<uint8_t>(Adler >> shift);
        return size;
    }

    std::string Error;
    bool WalkFailed = false;

private:
    LibdeflateState& State;
    const PngWriteOptions& Options;
    deflate::BitSink Sink;
    uint32_t Adler = 1;
    size_t StretchBytes = 0;
    bool StretchSparse = false;
    bool ZeroBefore = false; // the last byte of the stream so far is a zero
};

// At most a sixteenth of the row's pixels drawn.
bool RowIsSparse(const uint32_t* row, size_t width) {
    size_t drawn = 0;
    for (size_t x = 0; x < width; ++x) drawn += row[x] != 0;
    return drawn * 16 <= width;
}

// The zlib stream of `image` in state.Stream; its size, or 0 with `error`
// set (or `walkFailed`).
size_t CompressImage(LibdeflateState& state, const Pixmap& image, const PngWriteOptions& options, bool runsApart,
                     std::string& error, bool& walkFailed) {
    const auto width = static_cast<size_t>(image.Width);
    const size_t rowBytes = width * 4;
    const size_t stride = rowBytes + 1;
    const size_t total = static_cast<size_t>(image.Height) * stride;
    const bool leastSum = options.RowFilter == PngRowFilter::LeastSum;
    const bool sparseBands = runsApart && options.SparseRowsLevel != 0;
    libdeflate_compressor* compressor = state.Compressor(options.LibdeflateLevel);
    // Every piece has room for libdeflate's bound on its own, and every run
    // for its blocks and the alignment after them.
    const size_t runRows = runsApart ? (PngClearRunBytes + stride - 1) / stride : 0;
    size_t pieces = runsApart ? 2 * (static_cast<size_t>(image.Height) / runRows + 1) + 2 : 1;
    if (sparseBands) pieces += 2 * (total / SparseBandBytes + 1);
    const size_t bound = compressor ? 2 + libdeflate_deflate_compress_bound(compressor, total) + total / 128 +
                                          (pieces + 1) * 160 + 4 + deflate::WalkPadding
                                    : 0;
    if (!compressor || !state.Filtered.Reserve(total, true) || !state.Stream.Reserve(bound, false)) {
        error = "out of memory";
        return 0;
    }
    if (state.RowsWidth < width) {
        state.Rows.reset(new (std::nothrow) uint32_t[width * 2]);
        state.RowsWidth = state.Rows ? width : 0;
    }
    if (leastSum && state.ScratchBytes < rowBytes * 3) {
        state.Scratch.reset(new (std::nothrow) uint8_t[rowBytes * 3]);
        state.ScratchBytes = state.Scratch ? rowBytes * 3 : 0;
    }
    if (runsApart && !state.Walk) state.Walk.reset(deflate::NewWalkTables());
    if (!state.Rows || (leastSum && !state.Scratch) || (runsApart && !state.Walk)) {
        error = "out of memory";
        return 0;
    }

    StreamWriter writer(state, options);
    const auto fail = [&]() -> size_t {
        error = writer.Error;
        walkFailed = writer.WalkFailed;
        return 0;
    };
    // Transparent rows held back until the run they belong to ends: a long
    // run is written apart, a short one goes into the stretch as it is.
    size_t heldClear = 0;
    const auto endClearRows = [&](bool last) {
        if (heldClear >= runRows) {
            if (!writer.EndStretch(false)) return false;
            writer.ZeroRun(heldClear * stride, last);
        } else {
            for (; heldClear > 0; --heldClear) {
                uint8_t* out = writer.NextRow();
                std::memset(out, 0, stride); // filter None, all zeros
                writer.EndRow(stride);
            }
            if (last && !writer.EndStretch(true)) return false;
        }
        heldClear = 0;
        return true;
    };

    const bool checkClear = options.RowFilter != PngRowFilter::Up || runsApart;
    bool aboveClear = true; // above the first row is zero
    size_t current = 0;
    for (int32_t y = 0; y < image.Height; ++y) {
        const uint32_t* source = image.Row(y);
        if (checkClear && RowIsClear(source, width)) {
            aboveClear = true;
            if (runsApart) {
                ++heldClear;
            } else {
                std::memset(writer.NextRow(), 0, stride);
                writer.EndRow(stride);
            }
            continue;
        }
        if (heldClear > 0 && !endClearRows(false)) return fail();
        if (sparseBands) {
            const bool sparse = RowIsSparse(source, width);
            if (writer.StretchEmpty()) {
                writer.SetStretchSparse(sparse);
            } else if (sparse != writer.StretchIsSparse() && writer.StretchSize() >= SparseBandBytes) {
                if (!writer.EndStretch(false)) return fail();
                writer.SetStretchSparse(sparse);
            }
        }
        uint32_t* now = state.Rows.get() + current * width;
        ToRgbaBytes(source, width, now);
        const auto* nowBytes = reinterpret_cast<const uint8_t*>(now);
        const auto* aboveBytes =
            aboveClear ? nullptr : reinterpret_cast<const uint8_t*>(state.Rows.get() + (current ^ 1) * width);
        uint8_t* out = writer.NextRow();
        if (leastSum) {
            FilterLeastSum(nowBytes, aboveBytes, rowBytes, state.Scratch.get(), out);
        } else {
            out[0] = 2; // Up
            FilterUp(nowBytes, aboveBytes, rowBytes, out + 1);
        }
        writer.EndRow(stride);
        aboveClear = false;
        current ^= 1;
    }
    if (heldClear > 0) {
        if (!endClearRows(true)) return fail();
    } else if (!writer.EndStretch(true)) {
        return fail();
    }
    return writer.Finish(options.LibdeflateLevel);
}

bool ValidLevel(int level) { return level >= 1 && level <= 12; }

} // namespace

bool EncodeWithLibdeflate(LibdeflateState& state, const Pixmap& image, const std::vector<PreparedText>& texts,
                          const PngWriteOptions& options, std::vector<uint8_t>& out, std::string& error) {
    if (!ValidLevel(options.LibdeflateLevel) || (options.SparseRowsLevel != 0 && !ValidLevel(options.SparseRowsLevel))) {
        const int level = ValidLevel(options.LibdeflateLevel) ? options.SparseRowsLevel : options.LibdeflateLevel;
        error = "libdeflate level " + std::to_string(level) + " is not 1 to 12";
        return false;
    }
    bool walkFailed = false;
    size_t streamSize = CompressImage(state, image, options, options.ClearRowsApart, error, walkFailed);
    if (walkFailed) {
        // Not a stream libdeflate would make; never seen, but one call over
        // everything is always right.
        walkFailed = false;
        streamSize = CompressImage(state, image, options, false, error, walkFailed);
    }
    if (streamSize == 0) return false;

    const uint8_t* stream = state.Stream.Data.get();
    try {
        size_t textBytes = 0;
        for (const PreparedText& text : texts) textBytes += text.Keyword.size() + text.Body.size() + 17;
        out.reserve(8 + 25 + textBytes + streamSize + (streamSize / IdatChunkBytes + 1) * 12 + 12);
        static constexpr uint8_t Signature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
        out.insert(out.end(), Signature, Signature + 8);
        std::vector<uint8_t> header;
        AppendBigEndian(header, static_cast<uint32_t>(image.Width));
        AppendBigEndian(header, static_cast<uint32_t>(image.Height));
        // 8 bits, RGBA, deflate, adaptive filter method, not interlaced.
        header.insert(header.end(), {8, PNG_COLOR_TYPE_RGB_ALPHA, 0, 0, 0});
        AppendChunk(out, "IHDR", header.data(), header.size());
        for (const PreparedText& text : texts) AppendTextChunk(out, text);
        for (size_t at = 0; at < streamSize; at += IdatChunkBytes) {
            AppendChunk(out, "IDAT", stream + at, std::min(IdatChunkBytes, streamSize - at));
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
