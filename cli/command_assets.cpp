// The steps every rendering command takes before its first logo, kept in one
// place so that they answer alike: the assets loaded, the folders made.
#include <filesystem>
#include <system_error>

#include "cli/commands.h"
#include "platform/files.h"
#include "platform/font.h"
#include "render/asset_paths.h"

namespace glyphmint::cli {

PaletteTable LoadCommandPalette(const std::string& palettePath) {
    const Result<PaletteTable> palette = LoadPaletteTable(palettePath);
    if (!palette) FailWork(palette.Error());
    return *palette;
}

LogoAssets LoadCommandAssets(const std::string& fontsDir, const std::string& palettePath,
                             const std::string& fallbackDir) {
    // Words fall back to the built-in font; a build without a usable one
    // could only make wrong logos. Checked here, by the commands that draw,
    // so that the others never load a face.
    if (const Status builtIn = Font::BuiltInStatus(); !builtIn) FailWork(builtIn.Error());
    Result<LogoAssets> assets = LoadLogoAssets({fontsDir, fallbackDir, palettePath});
    if (!assets) FailWork(assets.Error());
    return std::move(*assets);
}

bool MakeFolder(const std::string& dir) {
    const bool existed = IsDirectory(dir);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !IsDirectory(dir)) {
        FailWork("cannot create the folder '" + dir + "'" + (ec ? ": " + ec.message() : std::string()));
    }
    return !existed;
}

} // namespace glyphmint::cli
