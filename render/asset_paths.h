// Where a front end finds the fonts folder, the fallback faces' folder and
// the palette sheet when the user names none, and how it loads them once
// for all its renders.
//
// Every front end (the CLI, the Python module, the explorer's server) looks
// the same way: fonts/, fallback/ and colours.png of the current folder
// when it has them, else the installed ones (share/glyphmint/ of the prefix
// the program or module was installed under), or the source folder's for a
// binary that was built in the build tree and never installed. So a logo's
// code draws the same logo from any of them, in the same folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.h"
#include "render/renderer.h"

namespace glyphmint {

struct AssetPaths {
    std::string FontsDir;    // ends in '/'
    std::string FallbackDir; // ends in '/'
    std::string Palette;
};

// Where a program or module sits, to find the assets installed with it.
struct InstalledPlace {
    std::filesystem::path BinaryDir; // the folder of the program or module file
    // share/glyphmint/ relative to BinaryDir: "../share/glyphmint" for bin/,
    // "../../../share/glyphmint" for lib/python3/dist-packages/.
    std::filesystem::path RelativeShare;
    // The folder it lands in when built and not installed, and the source
    // folder whose assets it then uses ("" for none).
    std::string BuildDir;
    std::string SourceDir;
};

// The installed assets' folder (ending in '/') for a program at `place`:
// RelativeShare when that folder exists, else the source folder for a
// binary in its build folder; "" when there is neither.
std::string InstalledAssetsDir(const InstalledPlace& place);

// The folder of the running program (from /proc/self/exe), "" when unknown.
std::filesystem::path ProgramDir();

// Each asset from the current folder when it has it, else from `installed`
// (a folder ending in '/', "" for none: then the current folder's names).
AssetPaths DefaultAssetPaths(const std::string& installed);

// The palette sheet loaded and the fonts folder listed once for every render
// that shares the result, beside the fallback folder. Fails when the palette
// cannot be read. A fonts folder that is missing or empty is not an error
// here: renders then draw in the built-in font and say so.
Result<LogoAssets> LoadLogoAssets(const AssetPaths& paths);

// Whether the faces a settings code named are where a render looks for
// them: its font in the fonts folder, each fallback face there or in the
// fallback folder. The failure names the first that is missing and ends
// with what to do, "copy it there", followed by ", or " and the front end's
// own hint when it gives one (e.g. "choose the folder with --fonts").
struct FaceFolderHints {
    std::string Font;     // for a missing font
    std::string Fallback; // for a missing fallback face
};
Status CheckNamedFaces(const std::string& fontsDir, const std::string& fallbackDir, const std::string& fontFile,
                       const std::vector<std::string>& fallbacks, const FaceFolderHints& hints = {});

} // namespace glyphmint
