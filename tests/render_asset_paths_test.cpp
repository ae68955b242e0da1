/*
 * Checks how the asset folders are located, chosen and loaded, using folder trees built in scratch
 * directories. The first test covers finding the installed folder from a program's or module's
 * place, the second covers how the current folder overrides it, and the third covers loading and
 * the messages for missing files. The current folder is state of the whole process, so the test
 * that changes it does so through a scoped guard.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform_test_support.h"
#include "render/asset_paths.h"

namespace glyphmint {
namespace {

using testing::ScratchDir;

// Runs the test from `dir`, as a user who starts a program there.
class InFolder {
public:
    // The old folder is read in the initialiser, before the body changes it.
    explicit InFolder(const std::filesystem::path& dir) : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InFolder() { std::filesystem::current_path(before_); }

private:
    std::filesystem::path before_;
};

TEST(AssetPaths, TheInstalledFolderIsFoundFromWhereTheProgramOrModuleLies) {
    ScratchDir root;
    const std::filesystem::path prefix = root.Path() / "prefix";
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "lib/python3/dist-packages");
    std::filesystem::create_directories(prefix / "share/glyphmint");
    std::filesystem::create_directories(root.Path() / "build/python");
    const std::string share = (prefix / "share/glyphmint").string() + "/";

    EXPECT_EQ(InstalledAssetsDir({prefix / "bin", "../share/glyphmint", "", ""}), share);
    EXPECT_EQ(InstalledAssetsDir({prefix / "lib/python3/dist-packages", "../../../share/glyphmint", "", ""}), share);
    // Built and not installed: the source folder's assets.
    const std::string build = (root.Path() / "build/python").string();
    // The place equals the build folder given third, so the fourth, the source folder, is returned
    // with a '/' added, though no such folder was made here.
    EXPECT_EQ(InstalledAssetsDir({build, "../../../share/glyphmint", build, "/src/glyphmint"}), "/src/glyphmint/");
    // The parent of the build folder doesn't count as the build folder, and no share folder lies
    // beside it, so nothing is found.
    EXPECT_EQ(InstalledAssetsDir({root.Path() / "build", "../share/glyphmint", build, "/src/glyphmint"}), "");
    EXPECT_EQ(InstalledAssetsDir({"", "../share/glyphmint", "", ""}), "");
}

TEST(AssetPaths, TheCurrentFolderWinsAssetByAsset) {
    ScratchDir here;
    std::filesystem::create_directories(here.Path() / "fonts");
    {
        // Declared after `here` and in an inner block, so the old current folder is back before
        // the scratch folder is deleted.
        const InFolder in(here.Path());
        const AssetPaths mixed = DefaultAssetPaths("/usr/share/glyphmint/");
        EXPECT_EQ(mixed.FontsDir, "fonts/");
        EXPECT_EQ(mixed.FallbackDir, "/usr/share/glyphmint/fallback/");
        EXPECT_EQ(mixed.Palette, "/usr/share/glyphmint/colours.png");
        // Making the file changes the next answer, so the lookup is done afresh on each call.
        std::ofstream(here.Path() / "colours.png") << "x";
        EXPECT_EQ(DefaultAssetPaths("/usr/share/glyphmint/").Palette, "colours.png");
        // Nothing installed: the current folder's names, found or not.
        const AssetPaths none = DefaultAssetPaths("");
        EXPECT_EQ(none.FallbackDir, "fallback/");
    }
}

TEST(AssetPaths, LoadingNamesAnUnreadablePaletteAndNamedFacesThatAreMissing) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.Path() / "fonts");
    std::filesystem::create_directories(dir.Path() / "fallback");
    // One letter is no font, yet loading is expected to succeed and list the name.
    std::ofstream(dir.Path() / "fonts/Main.ttf") << "x";
    std::ofstream(dir.Path() / "fallback/Extra.ttf") << "x";

    const Result<LogoAssets> missing = LoadLogoAssets({dir.Slash() + "fonts", dir.Slash() + "fallback", dir.Path("no.png")});
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.Error().find(dir.Path("no.png")), std::string::npos) << missing.Error();
    const Result<LogoAssets> loaded = LoadLogoAssets(
        {dir.Slash() + "fonts", dir.Slash() + "fallback", std::string(GLYPHMINT_SOURCE_DIR) + "/colours.png"});
    ASSERT_TRUE(loaded) << loaded.Error();
    // The folder was passed without its trailing '/'; loading adds it.
    EXPECT_EQ(loaded->FontsDir, dir.Slash() + "fonts/");
    ASSERT_TRUE(loaded->Fonts);
    EXPECT_EQ(loaded->Fonts->TrueTypeNames(), std::vector<std::string>{"Main.ttf"});

    const std::string fonts = dir.Slash() + "fonts/", fallback = dir.Slash() + "fallback/";
    // A fallback face may lie in either folder: Extra.ttf is in the second, Main.ttf in the first.
    EXPECT_TRUE(CheckNamedFaces(fonts, fallback, "Main.ttf", {"Extra.ttf", "Main.ttf"}));
    // "builtin", like the empty name below, needs no file.
    EXPECT_TRUE(CheckNamedFaces(fonts, fallback, "builtin", {}));
    EXPECT_TRUE(CheckNamedFaces(fonts, fallback, "", {}));
    // The first hint is appended to the message after "or"; the call below passes none and its
    // message ends with the copying advice.
    EXPECT_EQ(CheckNamedFaces(fonts, fallback, "Gone.ttf", {}, {"choose the folder with --fonts", ""}).Error(),
              "the settings name the font 'Gone.ttf', which the fonts folder '" + fonts +
                  "' does not hold; copy it there, or choose the folder with --fonts");
    EXPECT_EQ(CheckNamedFaces(fonts, fallback, "Main.ttf", {"Gone.ttf"}).Error(),
              "the settings name the fallback face 'Gone.ttf', which neither the fonts folder '" + fonts +
                  "' nor the fallback folder '" + fallback + "' holds; copy it into one of them");
}

} // namespace
} // namespace glyphmint
