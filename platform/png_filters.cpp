// The libdeflate writer's row filters. Plain loops over a row each, which
// the compiler vectorises (the file is built with -O3): done a pixel at a
// time, filtering was the largest single item in a profile of saving; this
// way Up takes under a tenth of libdeflate's time.
#include <cstdlib>
#include <cstring>

#include "platform/png_detail.h"

namespace glyphmint::png_detail {

namespace {

// An ARGB word as the R, G, B, A bytes a PNG stores, in memory order.
inline uint32_t RgbaBytesOf(uint32_t argb) {
    if constexpr (std::endian::native == std::endian::little) {
        return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
    } else {
        return (argb << 8) | (argb >> 24);
    }
}

// The sum the heuristic ranks filters by: each byte read as signed, its
// absolute value. A row of 2^24 bytes cannot overflow it.
uint64_t AbsoluteSum(const uint8_t* __restrict bytes, size_t count) {
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const int value = static_cast<int8_t>(bytes[i]);
        sum += static_cast<uint64_t>(value < 0 ? -value : value);
    }
    return sum;
}

} // namespace

bool RowIsClear(const uint32_t* __restrict row, size_t width) {
    // A block at a time, each in one vectorised pass: a drawn row is told
    // from its first drawn block on, without a branch a pixel.
    constexpr size_t Block = 64;
    size_t x = 0;
    for (; x + Block <= width; x += Block) {
        uint32_t any = 0;
        for (size_t i = 0; i < Block; ++i) any |= row[x + i];
        if (any != 0) return false;
    }
    uint32_t any = 0;
    for (; x < width; ++x) any |= row[x];
    return any == 0;
}

void ToRgbaBytes(const uint32_t* __restrict argb, size_t width, uint32_t* __restrict rgba) {
    for (size_t x = 0; x < width; ++x) rgba[x] = RgbaBytesOf(argb[x]);
}

void FilterUp(const uint8_t* __restrict now, const uint8_t* __restrict above, size_t count, uint8_t* __restrict out) {
    if (above == nullptr) {
        std::memcpy(out, now, count);
        return;
    }
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(now[i] - above[i]);
}

void FilterLeastSum(const uint8_t* __restrict now, const uint8_t* __restrict above, size_t count,
                    uint8_t* __restrict scratch, uint8_t* __restrict out) {
    // Sub, Up and Paeth side by side in the scratch; None is the row itself.
    uint8_t* __restrict sub = scratch;
    uint8_t* __restrict up = scratch + count;
    uint8_t* __restrict paeth = scratch + 2 * count;
    const size_t first = count < 4 ? count : 4; // the first pixel has nothing to its left
    for (size_t i = 0; i < first; ++i) sub[i] = now[i];
    for (size_t i = 4; i < count; ++i) sub[i] = static_cast<uint8_t>(now[i] - now[i - 4]);
    if (above == nullptr) {
        // Above the first row is zero: Up is None, and Paeth predicts from
        // the left alone, which is Sub.
        std::memcpy(up, now, count);
        std::memcpy(paeth, sub, count);
    } else {
        for (size_t i = 0; i < count; ++i) up[i] = static_cast<uint8_t>(now[i] - above[i]);
        for (size_t i = 0; i < first; ++i) paeth[i] = static_cast<uint8_t>(now[i] - above[i]);
        for (size_t i = 4; i < count; ++i) {
            const int left = now[i - 4];
            const int top = above[i];
            const int corner = above[i - 4];
            const int towardsLeft = std::abs(top - corner);
            const int towardsTop = std::abs(left - corner);
            const int towardsCorner = std::abs(left + top - 2 * corner);
            const int predicted = towardsLeft <= towardsTop && towardsLeft <= towardsCorner ? left
                                  : towardsTop <= towardsCorner                             ? top
                                                                                            : corner;
            paeth[i] = static_cast<uint8_t>(now[i] - predicted);
        }
    }
    const uint8_t* candidates[4] = {now, sub, up, paeth};
    uint8_t best = 0;
    uint64_t bestSum = AbsoluteSum(now, count);
    for (uint8_t filter = 1; filter < 4 && bestSum > 0; ++filter) {
        const uint64_t sum = AbsoluteSum(candidates[filter], count);
        if (sum < bestSum) {
            bestSum = sum;
            best = filter;
        }
    }
    // The filter type bytes: 0 None, 1 Sub, 2 Up, 4 Paeth.
    out[0] = best == 3 ? 4 : best;
    std::memcpy(out + 1, candidates[best], count);
}

} // namespace glyphmint::png_detail
