// Saved logos against the straightforward path's files (libpng's filter
// choice, zlib) and against the files 0.1.0 wrote (every row Up, libdeflate
// level 6): real logos of random titles and settings at every scale.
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

TEST(LogoPng, RandomLogosAtEveryScaleDecodeToTheStraightforwardPixelsNoLargerThanBeforeAndPassPngcheck) {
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
    // Saved logos' choice, what 0.1.0 wrote, and the other choices the
    // encoder bench tried (its level sweep takes the path of level 4).
    const auto variant = [](PngRowFilter filter, bool apart, int level, int sparse) {
        PngWriteOptions options = LogoPngOptions();
        options.RowFilter = filter;
        options.ClearRowsApart = apart;
        options.LibdeflateLevel = level;
        options.SparseRowsLevel = sparse;
        return options;
    };
    const PngWriteOptions variants[] = {
        LogoPngOptions(),
        variant(PngRowFilter::Up, false, 6, 0), // 0.1.0's
        variant(PngRowFilter::UpNoneOnClearRows, false, 6, 0),
        variant(PngRowFilter::LeastSum, false, 6, 0),
        variant(PngRowFilter::Up, true, 4, 0),
        variant(PngRowFilter::LeastSum, true, 6, 0),
        variant(PngRowFilter::Up, true, 6, 3),
    };
    PngEncoder encoder; // as a batch keeps one
    const int logos = testing::ByEffort(1, 3, 12);
    for (int logo = 0; logo < logos; ++logo) {
        LogoRequest request;
        RandomiseSettings(request.Settings, rng);
        request.Title = GenerateTitle(rng, static_cast<uint32_t>(rng.RandomInt(0, 1000000)));
        for (int32_t scale = 1; scale <= 8; ++scale) {
            SCOPED_TRACE("scale " + std::to_string(scale) + ", settings " + FormatSettingsCode(request.Settings));
            request.Scale = scale;
            const LogoImage image = RenderLogoImage(request, assets, scratch);
            const std::vector<PngText> texts = LogoTexts(request.Title, request.Settings, image.FontFile);
            PngWriteOptions plain;
            plain.Texts = texts;
            std::vector<uint8_t> straightforward;
            ASSERT_TRUE(testing::Unpack(WritePngMemory(image.Pixels, plain), straightforward, error)) << error;
            Pixmap expected;
            ASSERT_TRUE(testing::Unpack(ReadPngMemory(straightforward.data(), straightforward.size()), expected, error))
                << error;
            ASSERT_EQ(expected, image.Pixels);

            std::vector<size_t> sizes;
            for (PngWriteOptions options : variants) {
                options.Texts = texts;
                std::vector<uint8_t> bytes;
                ASSERT_TRUE(testing::Unpack(encoder.Write(image.Pixels, options), bytes, error)) << error;
                Pixmap decoded;
                ASSERT_TRUE(testing::Unpack(ReadPngMemory(bytes.data(), bytes.size()), decoded, error)) << error;
                EXPECT_EQ(decoded, expected);
                EXPECT_EQ(ChunksButImageData(bytes), ChunksButImageData(straightforward));
                sizes.push_back(bytes.size());
                const std::string path = dir.Path("logo_" + std::to_string(logo) + "_" + std::to_string(scale) + "_" +
                                                  std::to_string(sizes.size()) + ".png");
                testing::WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
                pngcheck += " " + Quoted(path);
            }
            EXPECT_LE(sizes[0], sizes[1]) << "a saved file no larger than the one 0.1.0 wrote";

            RememberedLogo remembered;
            const std::string path = dir.Path("logo_" + std::to_string(logo) + "_" + std::to_string(scale) + ".png");
            PngWriteOptions options = LogoPngOptions();
            options.Texts = texts;
            ASSERT_TRUE(testing::Unpack(WritePngFile(path, image.Pixels, options), error)) << error;
            ASSERT_TRUE(testing::Unpack(ReadRememberedLogo(path), remembered, error)) << error;
            EXPECT_EQ(remembered.Title, request.Title);
            EXPECT_EQ(remembered.SettingsCode, FormatSettingsCode(request.Settings, image.FontFile));
            EXPECT_EQ(remembered.FontFile, image.FontFile);
        }
    }
    // pngcheck checks every chunk's CRC, the zlib stream and the filter
    // bytes on its own, without libpng; -q prints only what is wrong.
    EXPECT_EQ(std::system((pngcheck + " >&2").c_str()), 0) << pngcheck;
}

} // namespace
} // namespace glyphmint
