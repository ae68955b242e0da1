// Fuzzes the title split with any gap flags and any 16-bit title. Beyond not
// crashing, the result must keep the split's promises: 1 to 127 words; a
// title that is never cut stays one untrimmed word; once cut, every word is
// trimmed of codes 0 to 32 at both ends; the words are pieces of the title
// in title order, and no character above code 32 is lost or added.
//
// Input layout: 21 bytes of gap flags (an odd byte sets the flag to 1, an
// even byte to its half, so values other than 0 and 1 come up too), then the
// title as little-endian 16-bit units.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/renderer.h"

namespace {

bool IsTrimmed(char16_t ch) { return ch <= 32; }

std::u16string WithoutTrimmedCodes(const std::u16string& text) {
    std::u16string kept;
    for (const char16_t ch : text) {
        if (!IsTrimmed(ch)) kept.push_back(ch);
    }
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glyphmint;
    if (size < static_cast<size_t>(GapFlagCount)) return 0;
    SettingsVector settings;
    for (int i = 0; i < GapFlagCount; ++i) {
        const uint8_t byte = data[i];
        settings[FirstGapFlag + i] = (byte & 1u) ? 1 : byte >> 1;
    }
    std::u16string title;
    for (size_t offset = static_cast<size_t>(GapFlagCount); offset + 2 <= size; offset += 2) {
        title.push_back(static_cast<char16_t>(data[offset] | (data[offset + 1] << 8)));
    }

    // How many cuts the flags ask for: the n-th space follows flag slot
    // 10 + n - 1, the 21st and later all the last slot.
    int64_t cutsAsked = 0;
    int slot = FirstGapFlag;
    for (const char16_t ch : title) {
        if (ch != u' ') continue;
        if (settings[slot] == 1) ++cutsAsked;
        if (slot < LastGapFlag) ++slot;
    }

    const std::vector<std::u16string> words = SplitTitle(title, settings);
    const auto count = static_cast<int32_t>(words.size());
    if (count < 1 || count > MaxTitleWords) std::abort();
    if (count - 1 != std::min<int64_t>(cutsAsked, MaxTitleWords - 1)) std::abort();
    if (count == 1) {
        if (words[0] != title) std::abort();
        return 0;
    }
    size_t from = 0;
    std::u16string joined;
    for (const std::u16string& word : words) {
        if (!word.empty() && (IsTrimmed(word.front()) || IsTrimmed(word.back()))) std::abort();
        const size_t at = title.find(word, from);
        if (at == std::u16string::npos) std::abort();
        from = at + word.size();
        joined += word;
    }
    if (WithoutTrimmedCodes(joined) != WithoutTrimmedCodes(title)) std::abort();
    return 0;
}
