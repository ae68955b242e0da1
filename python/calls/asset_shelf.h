// The fonts, fallback faces and palette sheet that the Python module draws
// with, found as glyphmint-cli finds them and opened once per folder for
// every call and thread of the process.
//
// A call names a fonts folder and a palette sheet or leaves them to the
// defaults: fonts/, fallback/ and colours.png of the current folder when it
// has them, else those installed beside the module (share/glyphmint/ of its
// prefix), else the source folder's for a module in the build tree
// (render/asset_paths.h). The shelf keeps what it opened under the absolute
// paths, so a notebook that changes its working folder gets the assets of
// the new one, and reopens a folder or sheet whose modification time or
// size changed, so a font copied into the folder is seen by the next call.
//
// A process made by fork() (a DataLoader worker) opens its own: the first
// call in it drops what the parent had opened.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "render/asset_paths.h"
#include "render/renderer.h"

namespace glyphmint::python {

struct AssetChoice {
    std::optional<std::string> Fonts;   // a fonts folder; none: the default
    std::optional<std::string> Palette; // a palette sheet; none: the default
    bool operator==(const AssetChoice&) const = default;
};

class AssetShelf {
public:
    // `place` is where the module file lies, to find the installed assets.
    explicit AssetShelf(InstalledPlace place);
    AssetShelf(const AssetShelf&) = delete;
    AssetShelf& operator=(const AssetShelf&) = delete;

    // The absolute paths `choice` stands for (fonts and fallback folders
    // ending in '/'), found in the current folder now.
    AssetPaths PathsFor(const AssetChoice& choice) const;

    // The assets of `choice`, shared read-only. Throws CallError:
    // MissingFile when the fonts folder or the palette sheet is not there,
    // BadValue when the palette sheet is not one, FileSystem when it cannot
    // be read.
    std::shared_ptr<const LogoAssets> Open(const AssetChoice& choice);

    // How many times this process has loaded assets here: the same
    // choice again, unchanged, loads nothing.
    int64_t Loads();

private:
    // What tells a changed folder or sheet: modification time and size.
    struct Stamp {
        int64_t FontsTime = 0, FallbackTime = 0, PaletteTime = 0, PaletteSize = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Shelved {
        Stamp Seen;
        std::shared_ptr<const LogoAssets> Assets;
    };

    InstalledPlace place_;
    std::mutex mutex_;
    pid_t pid_;
    int64_t loads_ = 0;
    std::map<std::string, Shelved> shelved_; // by the three paths
};

} // namespace glyphmint::python
