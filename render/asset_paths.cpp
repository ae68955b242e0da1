/*
 * Works out where fonts, fallback faces and the palette lie and loads them into one LogoAssets.
 * InstalledAssetsDir's answer goes into DefaultAssetPaths, whose paths LoadLogoAssets then reads.
 * An empty string stands for "no such folder" along the way. The std::filesystem queries take an
 * error_code, so a path that cannot be examined counts as absent instead of throwing.
 */
#include "render/asset_paths.h"

#include <system_error>

#include "platform/files.h"
#include "render/assets.h"

namespace glyphmint {

std::string InstalledAssetsDir(const InstalledPlace& place) {
    std::error_code ec;
    if (place.BinaryDir.empty()) return "";
    // The ".." is resolved in the text alone, without following links: /usr/bin with
    // ../share/glyphmint gives /usr/share/glyphmint.
    const std::filesystem::path installed = (place.BinaryDir / place.RelativeShare).lexically_normal();
    if (std::filesystem::is_directory(installed, ec)) return WithSlash(installed.string());
    // equivalent() compares the folders themselves, not their spelling, so a build folder reached
    // through a link still matches.
    if (!place.BuildDir.empty() && !place.SourceDir.empty() &&
        std::filesystem::equivalent(place.BinaryDir, place.BuildDir, ec)) {
        return WithSlash(place.SourceDir);
    }
    return "";
}

std::filesystem::path ProgramDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

AssetPaths DefaultAssetPaths(const std::string& installed) {
    // The || binds before the ?:, so the current folder's name is used when it exists or when
    // nothing is installed. Each asset is decided separately: local fonts can go with an installed
    // palette.
    const auto folder = [&installed](const std::string& name) {
        return IsDirectory(name) || installed.empty() ? name + "/" : installed + name + "/";
    };
    std::error_code ec;
    AssetPaths paths;
    paths.FontsDir = folder("fonts");
    paths.FallbackDir = folder("fallback");
    paths.Palette = std::filesystem::exists("colours.png", ec) || installed.empty() ? "colours.png"
                                                                                     : installed + "colours.png";
    return paths;
}

Result<LogoAssets> LoadLogoAssets(const AssetPaths& paths) {
    Result<PaletteTable> palette = LoadPaletteTable(paths.Palette);
    if (!palette) return Fail(palette.Error());
    LogoAssets assets;
    assets.FontsDir = WithSlash(paths.FontsDir);
    assets.FallbackDir = WithSlash(paths.FallbackDir);
    assets.Palette = *palette;
    return WithFontCatalogue(std::move(assets));
}

Status CheckNamedFaces(const std::string& fontsDir, const std::string& fallbackDir, const std::string& fontFile,
                       const std::vector<std::string>& fallbacks, const FaceFolderHints& hints) {
    const auto hint = [](const std::string& text) { return text.empty() ? std::string() : ", or " + text; };
    // An empty name and the built-in font need no file, so neither is looked up.
    if (!fontFile.empty() && fontFile != BuiltInFontName && !HasFontFile(fontsDir, fontFile)) {
        return Fail("the settings name the font '" + fontFile + "', which the fonts folder '" + fontsDir +
                    "' does not hold; copy it there" + hint(hints.Font));
    }
    for (const std::string& face : fallbacks) {
        if (HasFontFile(fontsDir, face) || HasFontFile(fallbackDir, face)) continue;
        return Fail("the settings name the fallback face '" + face + "', which neither the fonts folder '" + fontsDir +
                    "' nor the fallback folder '" + fallbackDir + "' holds; copy it into one of them" +
                    hint(hints.Fallback));
    }
    return {};
}

} // namespace glyphmint
