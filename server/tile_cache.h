// The explorer's bounded cache of logo files: the PNG bytes of a logo by
// its title, code and scale, the least recently used dropped first once the
// bytes held pass the budget.
//
// A grid renders its tiles and keeps them here under the codes that draw
// them again, so the page's image requests for those codes, and a download
// at the export scale, cost no second render. The bytes are those the
// core's one encoder made; a hit hands out the same bytes a fresh render of
// the code would make.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace glyphmint::serve {

using LogoBytes = std::shared_ptr<const std::vector<uint8_t>>;

struct TileCacheStats {
    int64_t Entries = 0;
    int64_t Bytes = 0;
    int64_t Hits = 0;
    int64_t Misses = 0;
};

class TileCache {
public:
    explicit TileCache(int64_t maxBytes) : maxBytes_(maxBytes) {}

    // The key of a logo: its title as UTF-8, its code as ParseLogoCode and
    // FormatLogoCode write it, and the scale.
    static std::string Key(const std::u16string& title, const std::string& code, int32_t scale);

    // The bytes under `key`, or nullptr; a hit becomes the most recent.
    LogoBytes Find(const std::string& key);
    // Keeps `bytes` under `key` (replacing what was there), then drops the
    // least recent entries while the cache holds more than its budget. A
    // file larger than the whole budget is not kept.
    void Keep(const std::string& key, LogoBytes bytes);

    TileCacheStats Stats() const;

private:
    struct Entry {
        std::string Key;
        LogoBytes Bytes;
    };
    const int64_t maxBytes_;
    mutable std::mutex mutex_;
    std::list<Entry> recent_; // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    int64_t bytes_ = 0;
    int64_t hits_ = 0;
    int64_t misses_ = 0;
};

} // namespace glyphmint::serve
