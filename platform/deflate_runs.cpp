#include "platform/deflate_runs.h"

#include <array>
#include <cstring>

namespace glyphmint::deflate {

namespace {

constexpr std::array<uint16_t, 29> LengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> LengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint8_t, 30> DistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block's header gives the code lengths of
// the code-length alphabet.
constexpr std::array<uint8_t, 19> PrecodeOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A symbol of the fixed literal/length code.
void PutFixedLiteralLength(BitSink& sink, unsigned symbol) {
    if (symbol < 144) {
        sink.PutCode(0x30 + symbol, 8);
    } else if (symbol < 256) {
        sink.PutCode(0x190 + (symbol - 144), 9);
    } else if (symbol < 280) {
        sink.PutCode(symbol - 256, 7);
    } else {
        sink.PutCode(0xC0 + (symbol - 280), 8);
    }
}

// The bits of the dynamic block written for long runs, up to its first
// symbol: three literal/length symbols used (0, end of block, length 258)
// and two distances (only distance 1 is used; a second code keeps the
// distance code complete, which every decoder takes).
//
//   literal/length code: 258 '0', the zero byte '10', end of block '11'
//   distance code: 1 '0', 2 '1'
//   code-length code: length 1 '0', length 2 '10', "zeros 11 to 138" '11'
constexpr int RunHeaderBits = 105;

void PutRunHeader(BitSink& sink, bool last) {
    sink.Put(last ? 1 : 0, 1);
    sink.Put(2, 2);   // dynamic Huffman codes
    sink.Put(29, 5);  // 286 literal/length code lengths
    sink.Put(1, 5);   // 2 distance code lengths
    sink.Put(14, 4);  // 18 code-length code lengths
    for (int i = 0; i < 18; ++i) {
        const uint8_t symbol = PrecodeOrder[static_cast<size_t>(i)];
        sink.Put(symbol == 1 ? 1 : (symbol == 2 || symbol == 18) ? 2 : 0, 3);
    }
    const auto length1 = [&] { sink.PutCode(0, 1); };
    const auto length2 = [&] { sink.PutCode(2, 2); };
    const auto zeros = [&](unsigned count) {
        sink.PutCode(3, 2);
        sink.Put(count - 11, 7);
    };
    length2();             // the zero byte
    zeros(138);            // 1 to 138
    zeros(117);            // 139 to 255
    length2();             // end of block
    zeros(28);             // lengths 3 to 257
    length1();             // length 258
    length1();             // distance 1
    length1();             // distance 2
}

} // namespace

void BitSink::Put(uint32_t bits, int count) {
    Pending |= static_cast<uint64_t>(bits) << PendingBits;
    PendingBits += count;
    while (PendingBits >= 8) {
        Base[Next++] = static_cast<uint8_t>(Pending);
        Pending >>= 8;
        PendingBits -= 8;
    }
}

void BitSink::PutZeros(size_t count) {
    for (; count >= 32; count -= 32) Put(0, 32);
    if (count > 0) Put(0, static_cast<int>(count));
}

void BitSink::PutCode(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    Put(reversed, length);
}

void BitSink::AlignWithEmptyBlock() {
    if (PendingBits == 0) return;
    Put(0, 3); // not the last block, stored
    if (PendingBits > 0) Put(0, 8 - PendingBits);
    Put(0xFFFF0000u, 32); // length 0 and its complement
}

void BitSink::ResumeAfter(size_t at, uint64_t endBit) {
    Next = at + static_cast<size_t>(endBit / 8);
    PendingBits = static_cast<int>(endBit % 8);
    Pending = PendingBits > 0 ? Base[Next] & ((1u << PendingBits) - 1u) : 0;
}

void BitSink::Flush() {
    if (PendingBits > 0) Base[Next++] = static_cast<uint8_t>(Pending);
    Pending = 0;
    PendingBits = 0;
}

size_t ZeroRunBound(size_t count) { return count / 128 + 64; }

void WriteZeroRun(BitSink& sink, size_t count, bool zeroBefore, bool last) {
    // A run starts with a literal zero unless the byte before is one, so
    // that its matches have a zero one byte back to copy.
    size_t lead = zeroBefore ? 0 : 1;
    if (count >= lead) {
        const size_t matches = (count - lead) / 258;
        const size_t dynamicBits = RunHeaderBits + lead * 2 + matches * 2 + 2;
        const size_t fixedBits = 3 + lead * 8 + matches * 13 + 7;
        if (matches > 0 && dynamicBits < fixedBits) {
            const size_t rest = count - lead - matches * 258;
            PutRunHeader(sink, last && rest == 0);
            if (lead > 0) sink.PutCode(2, 2);
            sink.PutZeros(matches * 2); // length 258 '0', distance 1 '0'
            sink.PutCode(3, 2);
            if (rest == 0) return;
            count = rest;
            lead = 0;
        }
    }
    // What is left (or a short run) in a block of the fixed codes, exactly.
    sink.Put(last ? 1 : 0, 1);
    sink.Put(1, 2);
    if (lead > 0 && count > 0) {
        PutFixedLiteralLength(sink, 0);
        --count;
    }
    while (count > 0) {
        if (count < 3) {
            PutFixedLiteralLength(sink, 0);
            --count;
            continue;
        }
        // Never leave one or two bytes after a match when they can be the
        // end of a shorter one.
        size_t length = count > 258 ? 258 : count;
        if (count > 258 && count - 258 < 3) length = count - 3;
        size_t slot = LengthBase.size() - 1;
        while (LengthBase[slot] > length) --slot;
        PutFixedLiteralLength(sink, 257 + static_cast<unsigned>(slot));
        if (LengthExtra[slot] > 0) sink.Put(static_cast<uint32_t>(length - LengthBase[slot]), LengthExtra[slot]);
        sink.PutCode(0, 5); // distance 1
        count -= length;
    }
    PutFixedLiteralLength(sink, 256);
}

uint32_t Adler32AfterZeros(uint32_t adler, size_t count) {
    constexpr uint64_t Modulus = 65521;
    const uint64_t a = adler & 0xFFFFu;
    const uint64_t b = (adler >> 16) + (count % Modulus) * a;
    return static_cast<uint32_t>(((b % Modulus) << 16) | a);
}

// ---- Walking libdeflate's blocks ----

namespace {

// Codes of up to TableBits bits are looked up in one step; longer ones
// (rare, being the codes of rare symbols) are decoded a bit at a time.
constexpr int TableBits = 11;
constexpr uint64_t TableMask = (1u << TableBits) - 1;

// A table entry: bits 0 to 4 the bits to drop (the code and, for a length
// or a distance, its extra bits), bit 5 set for a length, bit 6 for the
// end of the block or a code the table does not hold, bits 7 and up the
// symbol.
constexpr uint16_t IsLength = 1u << 5;
constexpr uint16_t IsSpecial = 1u << 6;

enum class Alphabet { LiteralLength, Distance, CodeLength };

struct Code {
    std::array<uint16_t, 1u << TableBits> Table;
    std::array<uint16_t, 16> Count;  // codes of each length
    std::array<uint16_t, 320> Sorted; // symbols by code
};

// The entry of `symbol` coded in `length` bits, or 0 for a symbol that may
// not occur.
uint16_t EntryFor(Alphabet alphabet, unsigned symbol, unsigned length) {
    switch (alphabet) {
    case Alphabet::LiteralLength:
        if (symbol < 256) return static_cast<uint16_t>(symbol << 7 | length);
        if (symbol == 256) return static_cast<uint16_t>(symbol << 7 | IsSpecial | length);
        if (symbol <= 285) return static_cast<uint16_t>(symbol << 7 | IsLength | (length + LengthExtra[symbol - 257]));
        return 0;
    case Alphabet::Distance:
        if (symbol < 30) return static_cast<uint16_t>(symbol << 7 | (length + DistanceExtra[symbol]));
        return 0;
    case Alphabet::CodeLength:
        return static_cast<uint16_t>(symbol << 7 | length);
    }
    return 0;
}

// Canonical codes from code lengths; false for lengths no code can have.
bool BuildCode(Code& code, const uint8_t* lengths, unsigned symbols, Alphabet alphabet) {
    code.Count.fill(0);
    for (unsigned i = 0; i < symbols; ++i) code.Count[lengths[i]]++;
    code.Count[0] = 0;
    int left = 1;
    for (int length = 1; length <= 15; ++length) {
        left = (left << 1) - code.Count[static_cast<size_t>(length)];
        if (left < 0) return false;
    }
    std::array<uint16_t, 16> offsets{};
    for (size_t length = 1; length < 15; ++length) offsets[length + 1] = static_cast<uint16_t>(offsets[length] + code.Count[length]);
    for (unsigned i = 0; i < symbols; ++i) {
        if (lengths[i] != 0) code.Sorted[offsets[lengths[i]]++] = static_cast<uint16_t>(i);
    }
    code.Table.fill(IsSpecial); // longer than the table, or no code at all
    unsigned next = 0;
    size_t k = 0;
    for (unsigned length = 1; length <= static_cast<unsigned>(TableBits); ++length) {
        for (unsigned c = 0; c < code.Count[length]; ++c, ++k, ++next) {
            const uint16_t entry = EntryFor(alphabet, code.Sorted[k], length);
            if (entry == 0) continue; // left special: decoding it fails
            unsigned reversed = 0;
            for (unsigned i = 0; i < length; ++i) reversed |= ((next >> i) & 1u) << (length - 1 - i);
            for (unsigned x = reversed; x < (1u << TableBits); x += 1u << length) code.Table[x] = entry;
        }
        next <<= 1;
    }
    return true;
}

// Decodes a code of any length a bit at a time: the symbol with its code's
// `length`, or -1 when the bits are no code.
int DecodeSlowly(uint64_t bits, const Code& code, unsigned& length) {
    int value = 0;
    int first = 0;
    int index = 0;
    for (unsigned l = 1; l <= 15; ++l) {
        value |= static_cast<int>((bits >> (l - 1)) & 1u);
        const int count = code.Count[l];
        if (value - count < first) {
            length = l;
            return code.Sorted[static_cast<size_t>(index + value - first)];
        }
        index += count;
        first = (first + count) << 1;
        value <<= 1;
    }
    return -1;
}

} // namespace

struct WalkTables {
    Code LiteralLength;
    Code Distance;
    Code CodeLength;
    Code FixedLiteralLength;
    Code FixedDistance;
};

void WalkTablesDeleter::operator()(WalkTables* tables) const { delete tables; }

WalkTables* NewWalkTables() {
    auto* tables = new WalkTables;
    std::array<uint8_t, 288> lengths{};
    for (size_t i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    BuildCode(tables->FixedLiteralLength, lengths.data(), 288, Alphabet::LiteralLength);
    lengths.fill(5);
    BuildCode(tables->FixedDistance, lengths.data(), 30, Alphabet::Distance);
    return tables;
}

bool FindFinalBlock(WalkTables& tables, const uint8_t* data, size_t bytes, uint64_t& finalHeaderBit,
                    uint64_t& endBit) {
    const uint64_t totalBits = static_cast<uint64_t>(bytes) * 8;
    // The bits not yet used sit in `bits`, `have` of them; a refill reads 8
    // bytes at `next` (the padding after the data makes that safe) and
    // leaves at least 56, more than one symbol with its extra bits needs.
    const uint8_t* next = data;
    const uint8_t* const refillLimit = data + bytes + WalkPadding - 8;
    uint64_t bits = 0;
    unsigned have = 0;
    const auto refill = [&] {
        uint64_t word;
        std::memcpy(&word, next, 8);
        bits |= word << have;
        next += (63 - have) >> 3;
        have |= 56;
    };
    const auto drop = [&](unsigned count) {
        bits >>= count;
        have -= count;
    };
    const auto position = [&] { return static_cast<uint64_t>(next - data) * 8 - have; };

    for (;;) {
        if (next > refillLimit) return false;
        refill();
        const uint64_t header = position();
        if (header + 3 > totalBits) return false;
        const bool lastBlock = (bits & 1u) != 0;
        const unsigned type = static_cast<unsigned>(bits >> 1) & 3u;
        drop(3);
        if (type == 0) {
            // Stored: from the next byte boundary, a length, its
            // complement and that many bytes.
            const uint64_t aligned = (position() + 7) & ~uint64_t{7};
            if (aligned + 32 > totalBits) return false;
            const uint8_t* stored = data + aligned / 8;
            const unsigned length = stored[0] | stored[1] << 8;
            const unsigned complement = stored[2] | stored[3] << 8;
            if ((length ^ 0xFFFFu) != complement || aligned + 32 + uint64_t{length} * 8 > totalBits) return false;
            next = stored + 4 + length;
            bits = 0;
            have = 0;
        } else if (type == 3) {
            return false;
        } else {
            const Code* literalLength = &tables.FixedLiteralLength;
            const Code* distance = &tables.FixedDistance;
            if (type == 2) {
                const unsigned literalCodes = static_cast<unsigned>(bits & 31u) + 257;
                const unsigned distanceCodes = static_cast<unsigned>(bits >> 5 & 31u) + 1;
                const unsigned lengthCodes = static_cast<unsigned>(bits >> 10 & 15u) + 4;
                drop(14);
                if (literalCodes > 286 || distanceCodes > 30) return false;
                std::array<uint8_t, 19> precode{};
                for (unsigned i = 0; i < lengthCodes; ++i) {
                    if (have < 3) {
                        if (next > refillLimit) return false;
                        refill();
                    }
                    precode[PrecodeOrder[i]] = static_cast<uint8_t>(bits & 7u);
                    drop(3);
                }
                if (!BuildCode(tables.CodeLength, precode.data(), 19, Alphabet::CodeLength)) return false;
                std::array<uint8_t, 320> lengths{};
                const unsigned total = literalCodes + distanceCodes;
                for (unsigned i = 0; i < total;) {
                    if (next > refillLimit) return false;
                    refill();
                    const uint16_t entry = tables.CodeLength.Table[bits & TableMask];
                    unsigned symbol = entry >> 7;
                    unsigned length = entry & 31u;
                    if ((entry & IsSpecial) != 0) {
                        const int slow = DecodeSlowly(bits, tables.CodeLength, length);
                        if (slow < 0) return false;
                        symbol = static_cast<unsigned>(slow);
                    }
                    drop(length);
                    if (symbol < 16) {
                        lengths[i++] = static_cast<uint8_t>(symbol);
                        continue;
                    }
                    unsigned repeat = 0;
                    uint8_t value = 0;
                    if (symbol == 16) {
                        if (i == 0) return false;
                        value = lengths[i - 1];
                        repeat = 3 + static_cast<unsigned>(bits & 3u);
                        drop(2);
                    } else if (symbol == 17) {
                        repeat = 3 + static_cast<unsigned>(bits & 7u);
                        drop(3);
                    } else {
                        repeat = 11 + static_cast<unsigned>(bits & 127u);
                        drop(7);
                    }
                    if (i + repeat > total) return false;
                    while (repeat-- > 0) lengths[i++] = value;
                }
                if (!BuildCode(tables.LiteralLength, lengths.data(), literalCodes, Alphabet::LiteralLength) ||
                    !BuildCode(tables.Distance, lengths.data() + literalCodes, distanceCodes, Alphabet::Distance)) {
                    return false;
                }
                literalLength = &tables.LiteralLength;
                distance = &tables.Distance;
            }
            // The symbols, skipped: a literal is its code, a length its
            // code and extra bits followed by a distance's. The distance
            // is looked up after every symbol and dropped only after a
            // length, which spares a hard-to-predict branch a symbol.
            for (;;) {
                if (next > refillLimit) return false;
                refill();
                const uint16_t entry = literalLength->Table[bits & TableMask];
                if ((entry & IsSpecial) != 0) {
                    unsigned length = 0;
                    const int symbol = DecodeSlowly(bits, *literalLength, length);
                    if (symbol < 0 || symbol > 285) return false;
                    drop(length);
                    if (symbol == 256) break;
                    if (symbol < 256) continue;
                    drop(LengthExtra[static_cast<size_t>(symbol - 257)]);
                    const uint16_t code = distance->Table[bits & TableMask];
                    unsigned distanceLength = code & 31u;
                    if ((code & IsSpecial) != 0) {
                        const int slow = DecodeSlowly(bits, *distance, distanceLength);
                        if (slow < 0 || slow >= 30) return false;
                        distanceLength += DistanceExtra[static_cast<size_t>(slow)];
                    }
                    drop(distanceLength);
                    continue;
                }
                drop(entry & 31u);
                const unsigned isLength = (entry & IsLength) >> 5;
                const uint16_t code = distance->Table[bits & TableMask];
                if ((isLength & (code >> 6) & 1u) != 0) {
                    unsigned distanceLength = 0;
                    const int slow = DecodeSlowly(bits, *distance, distanceLength);
                    if (slow < 0 || slow >= 30) return false;
                    drop(distanceLength + DistanceExtra[static_cast<size_t>(slow)]);
                    continue;
                }
                drop((code & 31u) & (0u - isLength));
            }
        }
        const uint64_t end = position();
        if (end > totalBits) return false;
        if (lastBlock) {
            finalHeaderBit = header;
            endBit = end;
            // libdeflate ends a stream in the byte of its last bit.
            return totalBits - end < 8;
        }
    }
}

} // namespace glyphmint::deflate
