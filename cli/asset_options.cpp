// --fonts and --palette: where a rendering subcommand finds its assets.
//
// A user works in a folder of their own, which may hold fonts/ and
// colours.png of its own; when it does not, the assets installed with the
// program are used, found beside the executable (<prefix>/bin/../share/glyphmint),
// so a staged or relocated install works as well as the real one. A binary in
// the build tree uses the source folder's.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "cli/commands.h"
#include "platform/files.h"
#include "render/assets.h"

namespace glyphmint::cli {

namespace {

// The folder holding the installed fonts/ and colours.png, or "" when there
// is none.
std::string InstalledAssetsDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    const std::filesystem::path exeDir = exe.parent_path();
    const std::filesystem::path installed = exeDir.parent_path() / "share" / "glyphmint";
    if (std::filesystem::is_directory(installed, ec)) return installed.string() + "/";
    if (std::filesystem::equivalent(exeDir, GLYPHMINT_BUILD_DIR, ec)) return std::string(GLYPHMINT_SOURCE_DIR) + "/";
    return "";
}

} // namespace

void AddAssetOptions(CLI::App& sub, std::string& fontsDir, std::string& palette) {
    // The defaults are looked for only when this subcommand runs: other
    // subcommands, --version and --help need no file system probes.
    sub.preparse_callback([&fontsDir, &palette](size_t) {
        fontsDir = "fonts/";
        palette = "colours.png";
        const std::string installed = InstalledAssetsDir();
        if (!installed.empty()) {
            if (!IsDirectory("fonts")) fontsDir = installed + "fonts/";
            std::error_code ec;
            if (!std::filesystem::exists("colours.png", ec)) palette = installed + "colours.png";
        }
    });
    // A misspelt folder or file must not quietly give other logos.
    sub.add_option("--fonts", fontsDir,
                   "folder of .ttf fonts (default: fonts/ in the current folder if it has one, else the installed "
                   "share/glyphmint/fonts/, or the source folder's fonts/ for a binary in the build tree)")
        ->check(CLI::ExistingDirectory);
    sub.add_option("--palette", palette,
                   "palette sheet PNG (default: colours.png in the current folder if it has one, else the installed "
                   "share/glyphmint/colours.png, or the source folder's for a binary in the build tree)")
        ->check(CLI::ExistingFile);
}

std::string MissingNamedFont(const std::string& fontsDir, const std::string& fontFile) {
    if (fontFile.empty() || HasFontFile(fontsDir, fontFile)) return "";
    return "the settings name the font '" + fontFile + "', which the fonts folder '" + fontsDir +
           "' does not hold; copy it there, or choose the folder with --fonts";
}

} // namespace glyphmint::cli
