// Saved logos through libdeflate against the zlib encoder every save used
// before: real logos of random titles and settings at every scale.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>

#include "fast_path_test_support.h"
#include "platform/png_io.h"
#include "platform_test_support.h"
#include "png_test_support.h"
#include "render/logo_memory.h"
#include "render/output.h"
#include "render/renderer.h"
#include "state/settings.h"
#include "text/title.h"

namespace glyphmint {
namespace {

using testing::ChunksButImageData;
using testing::ScratchDir;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

TEST(LogoPng, RandomLogosAtEveryScaleDecodeToTheSamePixelsAsWithZlibAndPassPngcheck) {
    ASSERT_GE(testing::RepositoryFonts().size(), 20u) << "fonts/ is not filled; run scripts/install-fonts.sh";
    ASSERT_EQ(std::system("command -v pngcheck >/dev/null 2>&1"), 0)
        << "pngcheck is not installed; run scripts/setup.sh";
    LogoAssets assets;
    std::string error;
    ASSERT_TRUE(testing::Unpack(LoadPaletteTable(testing::RepositoryDir() + "/colours.png"), assets.Palette, error)) << error;
    assets.FontsDir = testing::RepositoryDir() + "/fonts/";
    RenderScratch scratch;
    RandomGenerator rng;
    rng.SeedRandom(8086);
    ScratchDir dir;
    std::string pngcheck = "pngcheck -q";
    size_t savedBytes = 0;
    size_t bytesBefore = 0;
    const int logos = testing::ByEffort(1, 3, 12);
    for (int logo = 0; logo < logos; ++logo) {
        LogoRequest request;
        RandomiseSettings(request.Settings, rng);
        request.Title = GenerateTitle(rng, static_cast<uint32_t>(rng.RandomInt(0, 1000000)));
        for (int32_t scale = 1; scale <= 8; ++scale) {
            SCOPED_TRACE("scale " + std::to_string(scale) + ", settings " + FormatSettingsCode(request.Settings));
            request.Scale = scale;
            const LogoImage image = RenderLogoImage(request, assets, scratch);
            PngWriteOptions options = LogoPngOptions();
            options.Texts = LogoTexts(request.Title, request.Settings, image.FontFile);
            PngWriteOptions zlib = options;
            zlib.Deflater = PngDeflater::Zlib;

            std::vector<uint8_t> saved;
            std::vector<uint8_t> before;
            ASSERT_TRUE(testing::Unpack(WritePngMemory(image.Pixels, options), saved, error)) << error;
            ASSERT_TRUE(testing::Unpack(WritePngMemory(image.Pixels, zlib), before, error)) << error;
            Pixmap decoded;
            Pixmap decodedBefore;
            ASSERT_TRUE(testing::Unpack(ReadPngMemory(saved.data(), saved.size()), decoded, error)) << error;
            ASSERT_TRUE(testing::Unpack(ReadPngMemory(before.data(), before.size()), decodedBefore, error)) << error;
            EXPECT_EQ(decoded, decodedBefore);
            EXPECT_EQ(decoded, image.Pixels);
            EXPECT_EQ(ChunksButImageData(saved), ChunksButImageData(before));
            // A few logos come out slightly larger than zlib made them
            // (render/output.h), none by much.
            EXPECT_LE(static_cast<double>(saved.size()), static_cast<double>(before.size()) * 1.02);
            savedBytes += saved.size();
            bytesBefore += before.size();

            RememberedLogo remembered;
            const std::string path = dir.Path("logo_" + std::to_string(logo) + "_" + std::to_string(scale) + ".png");
            ASSERT_TRUE(testing::Unpack(WritePngFile(path, image.Pixels, options), error)) << error;
            ASSERT_TRUE(testing::Unpack(ReadRememberedLogo(path), remembered, error)) << error;
            EXPECT_EQ(remembered.Title, request.Title);
            EXPECT_EQ(remembered.SettingsCode, FormatSettingsCode(request.Settings, image.FontFile));
            EXPECT_EQ(remembered.FontFile, image.FontFile);
            pngcheck += " " + Quoted(path);
        }
    }
    EXPECT_LT(savedBytes, bytesBefore);
    // pngcheck checks every chunk's CRC, the zlib stream and the filter
    // bytes on its own, without libpng; -q prints only what is wrong.
    EXPECT_EQ(std::system((pngcheck + " >&2").c_str()), 0) << pngcheck;
}

} // namespace
} // namespace glyphmint
