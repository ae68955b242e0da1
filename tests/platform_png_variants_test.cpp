// The libdeflate writer's choices (row filters, transparent runs written
// apart, levels) against the straightforward writer, libpng's own filter
// choice with zlib: every choice must decode to the same pixels, on images
// made to reach each path, through one encoder kept across them all.
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstdlib>
#include <random>
#include <set>

#include "platform/png_io.h"
#include "platform_test_support.h"
#include "png_test_support.h"

namespace glyphmint {
namespace {

using testing::ChunksButImageData;
using testing::ScratchDir;

// Random pixels, alpha included; rows in [first, last) of `clear` fully
// transparent, of `opaque` opaque.
Pixmap Rows(int32_t width, int32_t height, std::vector<std::pair<int32_t, int32_t>> clear,
            std::vector<std::pair<int32_t, int32_t>> opaque = {}) {
    std::mt19937 rng(static_cast<uint32_t>(width * 7919 + height));
    Pixmap image(width, height);
    for (int32_t y = 0; y < height; ++y) {
        bool isClear = false;
        bool isOpaque = false;
        for (const auto& [first, last] : clear) isClear |= y >= first && y < last;
        for (const auto& [first, last] : opaque) isOpaque |= y >= first && y < last;
        for (int32_t x = 0; x < width; ++x) {
            // Runs of equal pixels as well as noise, so that every filter
            // wins somewhere.
            const uint32_t word = x % 5 < 2 ? 0x40C08020u + static_cast<uint32_t>(y) : static_cast<uint32_t>(rng());
            image.SetPixel(x, y, isClear ? 0u : isOpaque ? word | 0xFF000000u : word);
        }
    }
    return image;
}

// v = 3x + 5y in every channel: Paeth predicts it exactly, and wins.
Pixmap Gradient(int32_t width, int32_t height) {
    Pixmap image(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) image.SetPixel(x, y, 0x01010101u * static_cast<uint32_t>((3 * x + 5 * y) & 0xFF));
    }
    return image;
}

// The image data of a PNG file: its IDAT chunks joined.
std::vector<uint8_t> ImageData(const std::vector<uint8_t>& png) {
    std::vector<uint8_t> data;
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = (size_t{png[at]} << 24) | (size_t{png[at + 1]} << 16) | (size_t{png[at + 2]} << 8) | png[at + 3];
        if (std::equal(png.begin() + static_cast<ptrdiff_t>(at) + 4, png.begin() + static_cast<ptrdiff_t>(at) + 8, "IDAT")) {
            data.insert(data.end(), png.begin() + static_cast<ptrdiff_t>(at) + 8,
                        png.begin() + static_cast<ptrdiff_t>(at + 8 + length));
        }
        at += 12 + length;
    }
    return data;
}

// What every row filtered Up and compressed by libdeflate in one call makes,
// filtered a pixel at a time here.
std::vector<uint8_t> UpInOneCall(const Pixmap& image, int level) {
    std::vector<uint8_t> rows;
    for (int32_t y = 0; y < image.Height; ++y) {
        rows.push_back(2);
        for (int32_t x = 0; x < image.Width; ++x) {
            const uint32_t now = image.GetPixel(x, y);
            const uint32_t above = y > 0 ? image.GetPixel(x, y - 1) : 0;
            for (const int shift : {16, 8, 0, 24}) rows.push_back(static_cast<uint8_t>((now >> shift) - (above >> shift)));
        }
    }
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    std::vector<uint8_t> stream(libdeflate_zlib_compress_bound(compressor, rows.size()));
    stream.resize(libdeflate_zlib_compress(compressor, rows.data(), rows.size(), stream.data(), stream.size()));
    libdeflate_free_compressor(compressor);
    return stream;
}

PngWriteOptions Libdeflate(PngRowFilter filter, bool clearRowsApart, int level = 6, int sparseLevel = 0) {
    PngWriteOptions options;
    options.Deflater = PngDeflater::Libdeflate;
    options.RowFilter = filter;
    options.ClearRowsApart = clearRowsApart;
    options.LibdeflateLevel = level;
    options.SparseRowsLevel = sparseLevel;
    options.Texts = {{"Title", "Runs \u2192 rows"}, {"Comment", "kept"}};
    return options;
}

TEST(PngWriteVariants, EveryChoiceDecodesToTheStraightforwardFilesPixels) {
    ASSERT_EQ(std::system("command -v pngcheck >/dev/null 2>&1"), 0) << "pngcheck is not installed; run scripts/setup.sh";
    // A transparent run is written apart from PngClearRunBytes of image
    // data on: 41 rows of a 100-pixel row (401 bytes), 3277 rows of a
    // 1-pixel one.
    const struct {
        const char* Name;
        Pixmap Image;
        bool HasRunApart;
    } images[] = {
        {"47 x 33, alpha", Rows(47, 33, {}), false},
        {"47 x 33, a clear row, opaque rows", Rows(47, 33, {{10, 11}}, {{20, 33}}), false},
        {"one pixel", Rows(1, 1, {}), false},
        {"opaque only", Rows(64, 40, {}, {{0, 40}}), false},
        {"all clear", Rows(300, 80, {{0, 80}}), true},
        {"clear top and bottom around a drawn middle", Rows(400, 90, {{0, 40}, {50, 90}}), true},
        {"clear runs just short of and at the length written apart", Rows(100, 200, {{0, 40}, {41, 82}, {83, 123}, {160, 200}}), true},
        {"1 pixel wide, long clear runs", Rows(1, 12000, {{100, 4000}, {8000, 12000}}), true},
        {"2048 wide, drawn rows between clear ones", Rows(2048, 24, {{0, 3}, {4, 9}, {10, 11}, {20, 24}}), true},
        {"a gradient", Gradient(61, 20), false},
    };
    const struct {
        const char* Name;
        PngWriteOptions Options;
    } variants[] = {
        {"Up", Libdeflate(PngRowFilter::Up, false)},
        {"Up, level 1", Libdeflate(PngRowFilter::Up, false, 1)},
        {"Up, None on clear rows", Libdeflate(PngRowFilter::UpNoneOnClearRows, false)},
        {"least sum", Libdeflate(PngRowFilter::LeastSum, false)},
        {"clear rows apart", Libdeflate(PngRowFilter::Up, true)},
        {"clear rows apart, level 1", Libdeflate(PngRowFilter::Up, true, 1)},
        {"clear rows apart, level 12", Libdeflate(PngRowFilter::Up, true, 12)},
        {"clear rows apart, least sum", Libdeflate(PngRowFilter::LeastSum, true)},
        {"clear rows apart, sparse rows at 3", Libdeflate(PngRowFilter::Up, true, 6, 3)},
    };
    ScratchDir dir;
    std::string pngcheck = "pngcheck -q";
    PngEncoder kept; // across every image and choice: sizes grow and shrink
    int file = 0;
    std::set<uint8_t> leastSumFilters; // the filter types the least-sum choice used
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    for (const auto& image : images) {
        PngWriteOptions plain;
        plain.Texts = variants[0].Options.Texts;
        std::vector<uint8_t> straightforward;
        Pixmap expected;
        std::string error;
        ASSERT_TRUE(testing::Unpack(WritePngMemory(image.Image, plain), straightforward, error)) << error;
        ASSERT_TRUE(testing::Unpack(ReadPngMemory(straightforward.data(), straightforward.size()), expected, error)) << error;
        ASSERT_EQ(expected, image.Image) << image.Name;
        for (const auto& variant : variants) {
            SCOPED_TRACE(std::string(image.Name) + ", " + variant.Name);
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(testing::Unpack(kept.Write(image.Image, variant.Options), bytes, error)) << error;
            Pixmap decoded;
            ASSERT_TRUE(testing::Unpack(ReadPngMemory(bytes.data(), bytes.size()), decoded, error)) << error;
            EXPECT_EQ(decoded, expected);
            EXPECT_EQ(ChunksButImageData(bytes), ChunksButImageData(straightforward));
            std::vector<uint8_t> fresh;
            ASSERT_TRUE(testing::Unpack(WritePngMemory(image.Image, variant.Options), fresh, error)) << error;
            EXPECT_EQ(fresh, bytes) << "a kept encoder makes the bytes a fresh one makes";

            const PngWriteOptions& options = variant.Options;
            if (options.RowFilter == PngRowFilter::LeastSum) {
                const std::vector<uint8_t> stream = ImageData(bytes);
                const size_t stride = static_cast<size_t>(image.Image.Width) * 4 + 1;
                std::vector<uint8_t> rows(stride * static_cast<size_t>(image.Image.Height));
                ASSERT_EQ(libdeflate_zlib_decompress(inflater, stream.data(), stream.size(), rows.data(), rows.size(), nullptr),
                          LIBDEFLATE_SUCCESS);
                for (size_t at = 0; at < rows.size(); at += stride) leastSumFilters.insert(rows[at]);
            }
            if (options.RowFilter == PngRowFilter::Up && !options.ClearRowsApart) {
                EXPECT_EQ(ImageData(bytes), UpInOneCall(image.Image, options.LibdeflateLevel));
            }
            if (options.ClearRowsApart) {
                // Written apart, the runs change the stream; were the
                // writer to fall back to one call, it would not.
                PngWriteOptions oneCall = options;
                oneCall.ClearRowsApart = false;
                oneCall.SparseRowsLevel = 0;
                if (oneCall.RowFilter == PngRowFilter::Up) oneCall.RowFilter = PngRowFilter::UpNoneOnClearRows;
                std::vector<uint8_t> together;
                ASSERT_TRUE(testing::Unpack(kept.Write(image.Image, oneCall), together, error)) << error;
                if (image.HasRunApart) {
                    EXPECT_NE(ImageData(bytes), ImageData(together));
                } else if (options.SparseRowsLevel == 0) {
                    EXPECT_EQ(bytes, together);
                }
            }
            const std::string path = dir.Path("file_" + std::to_string(file++) + ".png");
            testing::WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
            pngcheck += " '" + path + "'";
        }
    }
    libdeflate_free_decompressor(inflater);
    EXPECT_EQ(leastSumFilters, (std::set<uint8_t>{0, 1, 2, 4})) << "None, Sub, Up and Paeth each chosen somewhere";
    // pngcheck checks every chunk's CRC, the zlib stream and the filter
    // bytes on its own, without libpng; -q prints only what is wrong.
    EXPECT_EQ(std::system((pngcheck + " >&2").c_str()), 0);
}

TEST(PngWriteVariants, LevelsOutsideOneToTwelveAreRefused) {
    PngEncoder encoder;
    for (const auto& [level, sparse] : {std::pair{6, 13}, std::pair{6, -1}, std::pair{0, 3}}) {
        const Result<std::vector<uint8_t>> refused =
            encoder.Write(Pixmap(3, 2, 0xFF00FF00u), Libdeflate(PngRowFilter::Up, true, level, sparse));
        EXPECT_FALSE(refused) << level << " " << sparse;
        EXPECT_NE(refused.Error().find("level"), std::string::npos) << refused.Error();
    }
    EXPECT_TRUE(encoder.Write(Pixmap(3, 2, 0xFF00FF00u), Libdeflate(PngRowFilter::Up, true)));
}

} // namespace
} // namespace glyphmint
