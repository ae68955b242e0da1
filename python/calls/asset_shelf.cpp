/*
 * Turns a choice of folders into absolute paths and hands out one shared set of assets for them
 * until a modification time or the sheet's size changes. Open resolves, checks and stamps the
 * paths before it takes mutex_; lookup, load and replacement happen under the lock, so threads
 * asking together for the same unchanged choice wait for one load.
 */
#include "python/calls/asset_shelf.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "python/calls/call_error.h"

namespace glyphmint::python {

namespace {

std::string Absolute(const std::string& path) {
    std::error_code ec;
    // In /work, "a/../fonts" becomes "/work/fonts" by its text alone, without following links; on
    // an error the path stays as given.
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

// Modification time in nanoseconds and size; zeros for a path that is not
// there, which then reads as changed once it appears.
void StampOf(const std::string& path, int64_t& time, int64_t* size = nullptr) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        time = 0;
        if (size) *size = 0;
        return;
    }
    time = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    if (size) *size = info.st_size;
}

} // namespace

AssetShelf::AssetShelf(InstalledPlace place) : place_(std::move(place)), pid_(getpid()) {}

AssetPaths AssetShelf::PathsFor(const AssetChoice& choice) const {
    const AssetPaths defaults = DefaultAssetPaths(InstalledAssetsDir(place_));
    AssetPaths paths;
    paths.FontsDir = WithSlash(Absolute(choice.Fonts.value_or(defaults.FontsDir)));
    paths.FallbackDir = WithSlash(Absolute(defaults.FallbackDir));
    paths.Palette = Absolute(choice.Palette.value_or(defaults.Palette));
    return paths;
}

std::shared_ptr<const LogoAssets> AssetShelf::Open(const AssetChoice& choice) {
    const AssetPaths paths = PathsFor(choice);
    if (!IsDirectory(paths.FontsDir)) {
        throw CallError(CallErrorKind::MissingFile, "there is no fonts folder '" + paths.FontsDir + "'");
    }
    std::error_code ec;
    if (!std::filesystem::exists(paths.Palette, ec)) {
        throw CallError(CallErrorKind::MissingFile, "there is no palette sheet '" + paths.Palette + "'");
    }
    // Stamped before the load, so a file that changes while it is being read leaves an older stamp
    // here and the next call loads again.
    Stamp seen;
    StampOf(paths.FontsDir, seen.FontsTime);
    StampOf(paths.FallbackDir, seen.FallbackTime);
    StampOf(paths.Palette, seen.PaletteTime, &seen.PaletteSize);
    const std::string key = paths.FontsDir + '\n' + paths.FallbackDir + '\n' + paths.Palette;

    std::lock_guard<std::mutex> lock(mutex_);
    if (getpid() != pid_) {
        // A forked child: what the parent opened is left to the parent.
        shelved_.clear();
        pid_ = getpid();
        loads_ = 0;
    }
    const auto found = shelved_.find(key);
    if (found != shelved_.end() && found->second.Seen == seen) return found->second.Assets;
    Result<LogoAssets> loaded = LoadLogoAssets(paths);
    // A failed load throws before the map or the count is touched, so the next call tries again.
    if (!loaded) {
        const CallErrorKind kind =
            access(paths.Palette.c_str(), R_OK) != 0 ? CallErrorKind::FileSystem : CallErrorKind::BadValue;
        throw CallError(kind, loaded.Error());
    }
    ++loads_;
    auto assets = std::make_shared<const LogoAssets>(std::move(*loaded));
    // This also replaces an entry whose stamp is out of date; callers still holding the old assets
    // keep them alive through their shared_ptr.
    shelved_[key] = Shelved{seen, assets};
    return assets;
}

int64_t AssetShelf::Loads() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A forked child that has not called Open still holds the parent's count, say 3, and must
    // report 0.
    return getpid() == pid_ ? loads_ : 0;
}

} // namespace glyphmint::python
