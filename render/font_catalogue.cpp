#include "render/font_catalogue.h"

#include <algorithm>

#include "platform/files.h"
#include "state/settings.h"

namespace glyphmint {

FontCatalogue::FontCatalogue(std::string fontsDir) : fontsDir_(std::move(fontsDir)) {}

const std::vector<std::string>& FontCatalogue::TrueTypeNames() const {
    std::call_once(listed_, [this] {
        DirectoryListing listing(fontsDir_);
        for (std::string entry = listing.Next(); !entry.empty(); entry = listing.Next()) {
            if (IsTrueTypeName(entry)) names_.push_back(std::move(entry));
        }
        sortedNames_ = names_;
        std::sort(sortedNames_.begin(), sortedNames_.end());
    });
    return names_;
}

const std::vector<std::string>& FontCatalogue::NamesInOrder() const {
    TrueTypeNames();
    return sortedNames_;
}

std::string FontCatalogue::Select(int32_t fontIndex) const {
    const std::vector<std::string>& names = TrueTypeNames();
    if (names.empty()) return "";
    // Index F picks entry ((F - 1) mod M) + 1 of the M fonts, as counting
    // down F matches over the listing, starting it again at its end, would.
    const int64_t count = static_cast<int64_t>(names.size());
    const int64_t index = fontIndex <= 1 ? 0 : (int64_t{fontIndex} - 1) % count;
    return names[static_cast<size_t>(index)];
}

std::string FontCatalogue::Choose(int32_t fontIndex, const std::string& namedFont) const {
    return namedFont.empty() ? Select(fontIndex) : namedFont;
}

std::shared_ptr<const std::vector<uint8_t>> FontCatalogue::FileBytes(const std::string& name) const {
    const std::lock_guard<std::mutex> lock(bytesMutex_);
    const auto found = bytes_.find(name);
    if (found != bytes_.end()) return found->second;
    Result<std::vector<uint8_t>> bytes = ReadRegularFileBytes(fontsDir_ + name);
    if (!bytes) return nullptr;
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes).Value());
    bytes_.emplace(name, shared);
    return shared;
}

std::shared_ptr<const std::vector<CodeRange>> FontCatalogue::Coverage(const std::string& name) const {
    // Held while a face's map is walked, so that renders on other threads
    // wait for the one walk rather than each doing it.
    const std::lock_guard<std::mutex> lock(coverageMutex_);
    const auto found = coverage_.find(name);
    if (found != coverage_.end()) return found->second;
    const std::shared_ptr<const std::vector<uint8_t>> bytes = FileBytes(name);
    auto ranges = std::make_shared<const std::vector<CodeRange>>(bytes ? CharacterRanges(*bytes) : std::vector<CodeRange>{});
    // An unreadable file is asked again next time, as FileBytes does.
    if (bytes) coverage_.emplace(name, ranges);
    return ranges;
}

} // namespace glyphmint
