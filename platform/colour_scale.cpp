#include "platform/colour_scale.h"

#include <algorithm>

namespace glyphmint {

namespace {

// One target pixel's share of the source along an axis: the source pixels
// it overlaps, each with its overlap in units of 1/num of a source pixel
// (equivalently 1/den of a target pixel).
struct Span {
    int32_t First = 0;
    std::vector<int64_t> Weights;
};

std::vector<Span> AxisSpans(int32_t sourceLength, int32_t targetLength, int64_t num, int64_t den) {
    std::vector<Span> spans(static_cast<size_t>(targetLength));
    for (int32_t i = 0; i < targetLength; ++i) {
        // In units of 1/num source pixels: source pixel s is [s*num, (s+1)*num),
        // target pixel i is [i*den, (i+1)*den).
        const int64_t lo = i * den;
        const int64_t hi = lo + den;
        const int64_t first = lo / num;
        const int64_t last = std::min<int64_t>((hi + num - 1) / num, sourceLength); // exclusive
        Span& span = spans[static_cast<size_t>(i)];
        span.First = static_cast<int32_t>(first);
        for (int64_t s = first; s < last; ++s) {
            const int64_t overlap = std::min(hi, (s + 1) * num) - std::max(lo, s * num);
            span.Weights.push_back(std::max<int64_t>(overlap, 0));
        }
    }
    return spans;
}

} // namespace

int32_t ScaledLength(int32_t length, int32_t num, int32_t den) {
    if (length <= 0 || num <= 0 || den <= 0) return 0;
    return static_cast<int32_t>((static_cast<int64_t>(length) * num + den - 1) / den);
}

ColourBitmap ScaleColourBitmap(const ColourBitmap& source, int32_t num, int32_t den) {
    ColourBitmap target;
    target.Width = ScaledLength(source.Width, num, den);
    target.Rows = ScaledLength(source.Rows, num, den);
    if (target.Width == 0 || target.Rows == 0) return ColourBitmap{};
    target.Pixels.assign(static_cast<size_t>(target.Width) * static_cast<size_t>(target.Rows), 0);
    const std::vector<Span> columns = AxisSpans(source.Width, target.Width, num, den);
    const std::vector<Span> rows = AxisSpans(source.Rows, target.Rows, num, den);
    // Each weight is at most den, so a channel's sum is at most 255 * den^2:
    // far inside 64 bits for any den a face's strike size can give.
    const uint64_t area = static_cast<uint64_t>(den) * static_cast<uint64_t>(den);
    for (int32_t ty = 0; ty < target.Rows; ++ty) {
        const Span& row = rows[static_cast<size_t>(ty)];
        for (int32_t tx = 0; tx < target.Width; ++tx) {
            const Span& column = columns[static_cast<size_t>(tx)];
            uint64_t sums[4] = {0, 0, 0, 0};
            for (size_t j = 0; j < row.Weights.size(); ++j) {
                const size_t sy = static_cast<size_t>(row.First) + j;
                const uint32_t* line = source.Pixels.data() + sy * static_cast<size_t>(source.Width);
                for (size_t i = 0; i < column.Weights.size(); ++i) {
                    const uint64_t weight = static_cast<uint64_t>(row.Weights[j] * column.Weights[i]);
                    const uint32_t pixel = line[static_cast<size_t>(column.First) + i];
                    for (int c = 0; c < 4; ++c) sums[c] += weight * ((pixel >> (8 * c)) & 0xFFu);
                }
            }
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c) out |= static_cast<uint32_t>((sums[c] + area / 2) / area) << (8 * c);
            target.Pixels[static_cast<size_t>(ty) * static_cast<size_t>(target.Width) + static_cast<size_t>(tx)] = out;
        }
    }
    return target;
}

uint32_t Unpremultiply(uint32_t argb) {
    const uint32_t alpha = argb >> 24;
    if (alpha == 0) return 0;
    uint32_t out = alpha << 24;
    for (int c = 0; c < 3; ++c) {
        const uint32_t value = (argb >> (8 * c)) & 0xFFu;
        out |= std::min<uint32_t>((value * 255 + alpha / 2) / alpha, 255) << (8 * c);
    }
    return out;
}

} // namespace glyphmint
