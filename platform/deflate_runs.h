// One zlib stream made of pieces: stretches of data that libdeflate
// compresses, and runs of zero bytes written here as deflate blocks of our
// own.
//
// libdeflate compresses a whole buffer in one call and spends about the same
// time on every byte it is given, zeros included: the transparent rows that
// make up much of a logo cost it as much as the drawn ones. Written here, a
// run of zeros costs next to nothing: a distance-1 match of 258 bytes is two
// bits. Deflate lets blocks of any kind follow one another, so the stream
// can switch between libdeflate's blocks and ours, given two things of each
// libdeflate piece that is not the last: where its final block's header is
// (to clear the "last block" bit) and at which bit it ends (to carry on from
// there). FindFinalBlock finds both by walking the piece's blocks, decoding
// the Huffman codes without producing any data. libdeflate starts each piece
// on a byte boundary, so a piece that follows one of ours comes after an
// empty stored block that aligns the stream.
//
// Every function here is plain computation on buffers the caller owns; none
// allocates.
#pragma once

#include <cstddef>
#include <cstdint>

namespace glyphmint::deflate {

// Bits into a buffer, least significant first, as deflate packs them. The
// caller makes sure the buffer has room.
class BitSink {
public:
    // Writing starts at `at`, a byte boundary of `base`.
    BitSink(uint8_t* base, size_t at) : Base(base), Next(at) {}

    void Put(uint32_t bits, int count); // count at most 32
    void PutZeros(size_t count);
    // A Huffman code, whose most significant bit goes first.
    void PutCode(uint32_t code, int length);
    // An empty stored block, which ends on a byte boundary; nothing when
    // the stream is on one already (then no block is needed).
    void AlignWithEmptyBlock();
    // Carries on after a piece written straight into the buffer: `endBit`
    // bits after `at`, the byte position where the piece began.
    void ResumeAfter(size_t at, uint64_t endBit);
    // Pads the last byte with zeros.
    void Flush();

    // The byte the next bit goes into, when on a byte boundary; or the
    // bytes written so far after a Flush.
    size_t BytePosition() const { return Next; }

private:
    uint8_t* Base;
    size_t Next;
    uint64_t Pending = 0;
    int PendingBits = 0;
};

// The most bytes WriteZeroRun writes for a run of `count` bytes, with
// AlignWithEmptyBlock after it.
size_t ZeroRunBound(size_t count);

// Deflate blocks that produce `count` zero bytes. `zeroBefore`: the byte
// before the run is a zero already in the stream, so that the run may start
// with a match. `last`: the final block of the stream.
void WriteZeroRun(BitSink& sink, size_t count, bool zeroBefore, bool last);

// zlib's running Adler-32 after `count` more zero bytes.
uint32_t Adler32AfterZeros(uint32_t adler, size_t count);

// The decoding tables FindFinalBlock fills for each block; kept by the
// caller so that walking allocates nothing.
struct WalkTables;
struct WalkTablesDeleter {
    void operator()(WalkTables* tables) const;
};
WalkTables* NewWalkTables();

// Walks the raw deflate stream in `bytes` bytes at `data` (which must be
// followed by WalkPadding readable bytes): the bit offsets of the final
// block's header and of the stream's end. False when the data is not a
// complete stream ending in its last byte.
constexpr size_t WalkPadding = 16;
bool FindFinalBlock(WalkTables& tables, const uint8_t* data, size_t bytes, uint64_t& finalHeaderBit,
                    uint64_t& endBit);

} // namespace glyphmint::deflate
