#include "server/tile_cache.h"

#include "text/unicode.h"

namespace glyphmint::serve {

std::string TileCache::Key(const std::u16string& title, const std::string& code, int32_t scale) {
    // A code never holds a line feed, and the scale is last, so no two
    // logos share a key; the title is last but one and may hold anything.
    return code + "\n" + std::to_string(scale) + "\n" + Utf16ToUtf8(title);
}

LogoBytes TileCache::Find(const std::string& key) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = index_.find(key);
    if (found == index_.end()) {
        ++misses_;
        return nullptr;
    }
    ++hits_;
    recent_.splice(recent_.begin(), recent_, found->second);
    return found->second->Bytes;
}

void TileCache::Keep(const std::string& key, LogoBytes bytes) {
    if (!bytes) return;
    const auto size = static_cast<int64_t>(bytes->size());
    if (size > maxBytes_) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (const auto found = index_.find(key); found != index_.end()) {
        bytes_ -= static_cast<int64_t>(found->second->Bytes->size());
        recent_.erase(found->second);
        index_.erase(found);
    }
    recent_.push_front({key, std::move(bytes)});
    index_.emplace(key, recent_.begin());
    bytes_ += size;
    while (bytes_ > maxBytes_ && !recent_.empty()) {
        bytes_ -= static_cast<int64_t>(recent_.back().Bytes->size());
        index_.erase(recent_.back().Key);
        recent_.pop_back();
    }
}

TileCacheStats TileCache::Stats() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return {static_cast<int64_t>(index_.size()), bytes_, hits_, misses_};
}

} // namespace glyphmint::serve
