// Zlib streams made of pieces: libdeflate's, with their ends found by
// walking their blocks, and zero runs written as blocks of our own. Checked
// by decoding with libdeflate's decompressor (the PNG tests decode whole
// files with libpng's zlib and pngcheck).
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/deflate_runs.h"

namespace glyphmint {
namespace {

using deflate::BitSink;

struct Decompressor {
    libdeflate_decompressor* Handle = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(Handle); }
};

// The raw deflate stream decoded, or "" with `ok` false when it is not one
// that ends exactly at its last byte with `expectedSize` bytes of data.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& stream, size_t expectedSize, bool& ok) {
    Decompressor decompressor;
    std::vector<uint8_t> out(expectedSize + 1);
    size_t used = 0;
    size_t produced = 0;
    ok = libdeflate_deflate_decompress_ex(decompressor.Handle, stream.data(), stream.size(), out.data(), out.size(),
                                          &used, &produced) == LIBDEFLATE_SUCCESS &&
         used == stream.size() && produced == expectedSize;
    out.resize(ok ? produced : 0);
    return out;
}

// Data of every kind libdeflate turns into a different kind of block:
// random bytes (stored), zeros (a few long matches), a short text (fixed
// codes) and image-like rows (dynamic codes, several blocks).
std::vector<std::pair<std::string, std::vector<uint8_t>>> Samples() {
    std::mt19937 rng(77);
    std::vector<uint8_t> random(70000);
    for (uint8_t& byte : random) byte = static_cast<uint8_t>(rng());
    std::vector<uint8_t> rows(400000);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>((i % 1021 < 300) ? (i * 7 / 13) % 5 : rng() % 3);
    const std::string text = "the stream goes on after this piece, and on";
    return {{"one byte", {42}},
            {"short text", std::vector<uint8_t>(text.begin(), text.end())},
            {"zeros", std::vector<uint8_t>(100000, 0)},
            {"random", random},
            {"image-like rows", rows}};
}

// A raw deflate piece from libdeflate, written at `at` in `stream`, with the
// walker's padding after it.
size_t CompressInto(std::vector<uint8_t>& stream, size_t at, const std::vector<uint8_t>& data, int level) {
    const std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(level), libdeflate_free_compressor);
    const size_t bound = libdeflate_deflate_compress_bound(compressor.get(), data.size());
    stream.resize(at + bound + deflate::WalkPadding);
    const size_t size = libdeflate_deflate_compress(compressor.get(), data.data(), data.size(), stream.data() + at, bound);
    std::fill(stream.begin() + static_cast<ptrdiff_t>(at + size), stream.end(), 0);
    return size;
}

TEST(DeflateRuns, LibdeflatePiecesRunsAndPiecesAgainMakeOneStream) {
    const std::unique_ptr<deflate::WalkTables, deflate::WalkTablesDeleter> tables(deflate::NewWalkTables());
    const auto samples = Samples();
    for (size_t i = 0; i < samples.size(); ++i) {
        // A piece, a run, the next sample's piece, a run to the end.
        const std::vector<uint8_t>& first = samples[i].second;
        const std::vector<uint8_t>& second = samples[(i + 1) % samples.size()].second;
        for (const int level : {1, 6, 12}) {
            SCOPED_TRACE(samples[i].first + ", level " + std::to_string(level));
            std::vector<uint8_t> stream;
            const size_t size = CompressInto(stream, 0, first, level);
            uint64_t header = 0;
            uint64_t end = 0;
            ASSERT_TRUE(deflate::FindFinalBlock(*tables, stream.data(), size, header, end));
            EXPECT_EQ(stream[header / 8] >> (header % 8) & 1, 1) << "the final block's bit";
            EXPECT_EQ(stream[size - 1] >> (end - 8 * (size - 1)), 0) << "only padding after the end";
            stream[header / 8] &= static_cast<uint8_t>(~(1u << (header % 8)));

            stream.resize(size + 4096);
            BitSink sink(stream.data(), 0);
            sink.ResumeAfter(0, end);
            deflate::WriteZeroRun(sink, 20000, first.back() == 0, false);
            sink.AlignWithEmptyBlock();
            const size_t at = sink.BytePosition();
            const size_t secondSize = CompressInto(stream, at, second, level);
            ASSERT_TRUE(deflate::FindFinalBlock(*tables, stream.data() + at, secondSize, header, end));
            stream[at + header / 8] &= static_cast<uint8_t>(~(1u << (header % 8)));
            stream.resize(at + secondSize + 4096);
            BitSink tail(stream.data(), 0);
            tail.ResumeAfter(at, end);
            deflate::WriteZeroRun(tail, 777, second.back() == 0, true);
            tail.Flush();
            stream.resize(tail.BytePosition());

            std::vector<uint8_t> expected = first;
            expected.insert(expected.end(), 20000, 0);
            expected.insert(expected.end(), second.begin(), second.end());
            expected.insert(expected.end(), 777, 0);
            bool ok = false;
            EXPECT_EQ(Inflate(stream, expected.size(), ok), expected);
            EXPECT_TRUE(ok);
        }
    }
}

TEST(DeflateRuns, AZeroRunOfAnyLengthDecodesToExactlyThatManyZeros) {
    // Around the match length (258) and the switch from fixed to dynamic
    // codes, with and without a zero before the run.
    for (const size_t count : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{257}, size_t{258}, size_t{259},
                               size_t{260}, size_t{261}, size_t{2322}, size_t{2581}, size_t{2582}, size_t{65536},
                               size_t{1234567}}) {
        for (const bool zeroBefore : {false, true}) {
            SCOPED_TRACE(std::to_string(count) + (zeroBefore ? " after a zero" : ""));
            std::vector<uint8_t> stream(deflate::ZeroRunBound(count + 1) + 16);
            BitSink sink(stream.data(), 0);
            // A stored byte 0 first, when the run may start with a match.
            if (zeroBefore) deflate::WriteZeroRun(sink, 1, false, false);
            deflate::WriteZeroRun(sink, count, zeroBefore, true);
            sink.Flush();
            ASSERT_LE(sink.BytePosition(), stream.size());
            stream.resize(sink.BytePosition());
            bool ok = false;
            EXPECT_EQ(Inflate(stream, count + (zeroBefore ? 1 : 0), ok), std::vector<uint8_t>(count + (zeroBefore ? 1 : 0), 0));
            EXPECT_TRUE(ok);
            EXPECT_LE(stream.size(), deflate::ZeroRunBound(count) + deflate::ZeroRunBound(1));
        }
    }
    // Long runs cost next to nothing: two bits a 258 bytes.
    std::vector<uint8_t> stream(deflate::ZeroRunBound(1u << 20));
    BitSink sink(stream.data(), 0);
    deflate::WriteZeroRun(sink, 1u << 20, false, true);
    sink.Flush();
    EXPECT_LT(sink.BytePosition(), (1u << 20) / 258 / 4 + 24);
}

TEST(DeflateRuns, AdlerAfterZerosIsTheChecksumOfTheZeros) {
    const std::vector<uint8_t> zeros(200000, 0);
    for (const uint32_t start : {1u, libdeflate_adler32(1, "glyph", 5), (1000u << 16) | 65520u}) {
        for (const size_t count : {size_t{0}, size_t{1}, size_t{65521}, size_t{65522}, size_t{200000}}) {
            EXPECT_EQ(deflate::Adler32AfterZeros(start, count), libdeflate_adler32(start, zeros.data(), count))
                << start << " then " << count << " zeros";
        }
    }
}

TEST(DeflateRuns, TheWalkerRefusesWhatIsNotACompleteStream) {
    const std::unique_ptr<deflate::WalkTables, deflate::WalkTablesDeleter> tables(deflate::NewWalkTables());
    const std::vector<uint8_t> data = Samples().back().second;
    std::vector<uint8_t> stream;
    const size_t size = CompressInto(stream, 0, std::vector<uint8_t>(data.begin(), data.begin() + 60000), 6);
    uint64_t header = 0;
    uint64_t end = 0;
    // Cut short anywhere (the rest zeros, as padding is): never read past
    // the padding (the sanitizer builds check that), never taken.
    for (size_t cut = 0; cut < size; cut += cut < 64 ? 1 : 97) {
        std::vector<uint8_t> shorter(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(cut));
        shorter.resize(cut + deflate::WalkPadding, 0);
        EXPECT_FALSE(deflate::FindFinalBlock(*tables, shorter.data(), cut, header, end)) << "cut at " << cut;
    }
    // Bytes after the end: not a stream that ends in its last byte.
    stream.insert(stream.begin() + static_cast<ptrdiff_t>(size), 0);
    EXPECT_FALSE(deflate::FindFinalBlock(*tables, stream.data(), size + 1, header, end));
    // Block type 3 does not exist.
    std::vector<uint8_t> reserved(1 + deflate::WalkPadding, 0);
    reserved[0] = 0x07;
    EXPECT_FALSE(deflate::FindFinalBlock(*tables, reserved.data(), 1, header, end));
}

} // namespace
} // namespace glyphmint
