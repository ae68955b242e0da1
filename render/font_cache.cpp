#include "render/font_cache.h"

#include <algorithm>
#include <functional>

namespace glyphmint {

namespace {

// An entry's own keep: its map node, key, control block and bookkeeping.
constexpr size_t EntryOverhead = 160;

} // namespace

FontCacheLimits BatchWorkerFontLimits(int64_t jobs, int64_t workers) {
    FontCacheLimits limits;
    const int64_t threads = std::max<int64_t>(workers, 1);
    const int64_t logos = jobs / threads + (jobs % threads != 0 ? 1 : 0); // the most one worker makes
    if (logos <= 1) {
        limits.MaxBytes = 0;
        return limits;
    }
    limits.MaxBytes = std::min(LongRunningThreadFontLimits(threads).MaxBytes, static_cast<size_t>(logos) * LogoFontBytes);
    return limits;
}

FontCacheLimits LongRunningThreadFontLimits(int64_t threads) {
    FontCacheLimits limits;
    limits.MaxBytes = std::max(limits.MaxBytes, BatchFontBytes / static_cast<size_t>(std::max<int64_t>(threads, 1)));
    return limits;
}

FontCache::FontCache(FontCacheLimits limits) : limits_(limits) {}

size_t FontCache::KeyHash::operator()(const Key& key) const {
    return std::hash<const void*>()(key.Bytes) ^
           (static_cast<size_t>(static_cast<uint32_t>(key.PixelSize)) * size_t{0x9E3779B97F4A7C15u});
}

std::shared_ptr<const Font> FontCache::Get(const std::shared_ptr<const std::vector<uint8_t>>& bytes, int32_t pixelSize) {
    if (!bytes) return nullptr;
    const Key key{bytes.get(), pixelSize};
    const auto [found, made] = entries_.try_emplace(key);
    Entry& entry = found->second;
    if (made) {
        entry.Bytes = bytes;
        entry.Kept = std::shared_ptr<Font>(Font::LoadShared(bytes, pixelSize));
    }
    // Only a font handed out can change, so Trim counts only these again.
    if (entry.LastUse <= trimmedAt_) handedOut_.push_back(key);
    entry.LastUse = ++clock_;
    return entry.Kept;
}

void FontCache::Forget(Entry& entry) {
    bytes_ -= entry.Counted;
    open_ -= entry.Open ? 1 : 0;
    entry.Counted = 0;
    entry.Open = false;
}

void FontCache::Recount(Entry& entry) {
    Forget(entry);
    entry.Open = entry.Kept && entry.Kept->FaceOpen();
    entry.Counted = EntryOverhead + (entry.Kept ? entry.Kept->CachedBytes() + entry.Kept->FaceBytes() : 0);
    bytes_ += entry.Counted;
    open_ += entry.Open ? 1 : 0;
}

void FontCache::CloseFaces(const std::function<bool(const Entry&)>& inUse) {
    std::vector<std::pair<uint64_t, Key>> open;
    std::vector<Key> listed;
    for (const Key& key : openKeys_) {
        Entry& entry = entries_.at(key);
        entry.Listed = entry.Open;
        if (!entry.Open) continue;
        listed.push_back(key);
        if (!inUse(entry)) open.emplace_back(entry.LastUse, key);
    }
    openKeys_ = std::move(listed);
    std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [use, key] : open) {
        if (open_ <= limits_.MaxOpenFaces) break;
        Entry& entry = entries_.at(key);
        entry.Kept->CloseFace();
        Recount(entry);
    }
}

void FontCache::Trim() {
    // A font still held elsewhere may change after this count: it is
    // counted again next time, and nothing of it is let go now.
    const auto inUse = [](const Entry& entry) { return entry.Kept && entry.Kept.use_count() > 1; };
    std::vector<Key> stillHeld;
    for (const Key& key : handedOut_) {
        Entry& entry = entries_.at(key);
        if (entry.Kept && !inUse(entry)) {
            if (entry.Kept->LargestGlyphBytes() > limits_.MaxGlyphBytes) entry.Kept->DropGlyphBitmaps(limits_.MaxGlyphBytes);
            if (entry.Kept->FaceBytes() > limits_.MaxFaceBytes) entry.Kept->CloseFace();
        }
        Recount(entry);
        if (entry.Open && !entry.Listed) {
            entry.Listed = true;
            openKeys_.push_back(key);
        }
        if (inUse(entry)) stillHeld.push_back(key);
    }
    handedOut_ = std::move(stillHeld);
    trimmedAt_ = clock_;
    for (const Key& key : handedOut_) entries_.at(key).LastUse = ++clock_;

    // Only the few open faces are sorted for this, not every entry.
    if (open_ > limits_.MaxOpenFaces) CloseFaces(inUse);
    // They take at most half the budget.
    shaping_.Trim(std::min(limits_.MaxShapingFaces, limits_.MaxBytes / 2 / ShapingFaceBytes));
    // The shaping faces' share is fixed here; the entries make up the rest.
    const size_t fixed = shaping_.Count() * ShapingFaceBytes;
    if (bytes_ + fixed <= limits_.MaxBytes) return;
    // Least recently used first.
    std::vector<std::pair<uint64_t, Key>> order;
    order.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) order.emplace_back(entry.LastUse, key);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // What is cheapest to make again goes first: a face (opened again in a
    // fraction of the time its glyphs took to load), then the bitmaps (one
    // rasterising each, at the one size a word is drawn), and only then the
    // advances, which the fit loop asks for at every size it tries.
    const size_t target = limits_.MaxBytes / 4 * 3 > fixed ? limits_.MaxBytes / 4 * 3 - fixed : 0;
    for (const auto& [use, key] : order) {
        if (bytes_ <= target) break;
        Entry& entry = entries_.at(key);
        if (!entry.Open || inUse(entry)) continue;
        entry.Kept->CloseFace();
        Recount(entry);
    }
    for (const auto& [use, key] : order) {
        if (bytes_ <= target) break;
        Entry& entry = entries_.at(key);
        if (!entry.Kept || inUse(entry)) continue;
        entry.Kept->DropGlyphBitmaps();
        Recount(entry);
    }
    for (const auto& [use, key] : order) {
        if (bytes_ <= target) break;
        const auto found = entries_.find(key);
        if (inUse(found->second)) continue;
        Forget(found->second);
        entries_.erase(found);
    }
    // Every face left open is listed; the erased entries' keys go.
    openKeys_.clear();
    for (auto& [key, entry] : entries_) {
        entry.Listed = entry.Open;
        if (entry.Open) openKeys_.push_back(key);
    }
}

} // namespace glyphmint
