/*
 * Checks the PNG reader and writer against each other and against files that libpng makes from the
 * same rows. Images come from RandomPixmap with fixed seeds or from tables of cases, go through
 * the writer or the Encode helper, and are compared pixel by pixel or byte by byte after
 * testing::Unpack has split a result into value and error text. ChunkTypes walks the written bytes
 * where the file structure matters. The refusal tests also check that targets, folders and earlier
 * files stay as they were. One test changes the file size limit and a signal handler of the whole
 * process and has to restore both before the next write.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <sys/resource.h>

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>

#include "platform/png_io.h"
#include "platform_test_support.h"
#include "png_test_support.h"

namespace glyphmint {
namespace {

using testing::AppendBytes;
using testing::ChunksButImageData;
using testing::Encode;
using testing::PackRow;
using testing::RawImage;
using testing::ReadWholeFile;
using testing::ScratchDir;
using testing::WriteWholeFile;

// Puts the signature and the IHDR chunk of an 8-bit RGBA image into out, 8 + 25 = 33 bytes. No
// pixel memory is involved, so even a 30000 x 30000 header costs next to nothing.
bool EncodeHeaderOnly(uint32_t width, uint32_t height, std::vector<uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, where setjmp then returns non-zero. This has
    // to stand before the first call that can fail, since without a jump target libpng aborts the
    // process.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // The struct is destroyed without png_write_end, so there is neither IDAT nor IEND; the caller
    // appends what should follow the header.
    png_destroy_write_struct(&png, &info);
    return true;
}

// The chunk types of a PNG file, in order.
std::vector<std::string> ChunkTypes(const std::vector<uint8_t>& png) {
    std::vector<std::string> types;
    // The signature takes the first 8 bytes; chunks start right behind it.
    size_t at = 8;
    while (at + 8 <= png.size()) {
        // Chunk lengths are big-endian. The bytes are widened to uint32_t before the shift because
        // a plain byte would be promoted to int, where a set top bit shifted by 24 does not fit.
        const uint32_t length = (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) |
                                (uint32_t{png[at + 2]} << 8) | png[at + 3];
        types.emplace_back(png.begin() + static_cast<ptrdiff_t>(at) + 4, png.begin() + static_cast<ptrdiff_t>(at) + 8);
        // A chunk is length (4), type (4), data and CRC (4). IHDR has 13 data bytes, so from
        // offset 8 the next chunk is found at 8 + 12 + 13 = 33. The CRC is skipped, not verified.
        at += 12 + length;
    }
    return types;
}

// The standard fixes the output of mt19937, so a seed gives the same pixels on every platform and
// a failure can be repeated. Taking whole 32-bit words makes alpha as random as the colours.
Pixmap RandomPixmap(int32_t width, int32_t height, uint32_t seed) {
    std::mt19937 rng(seed);
    Pixmap p(width, height);
    for (uint32_t& word : p.Pixels) word = static_cast<uint32_t>(rng());
    // Make sure fully transparent pixels with colour and opaque ones occur:
    // neither may be premultiplied or dropped. A one-column image has room
    // for the first only.
    const uint32_t planted[] = {0x00FF8040u, 0xFF123456u, 0x00000000u};
    for (int32_t x = 0; x < 3 && x < width; ++x) p.SetPixel(x, 0, planted[x]);
    return p;
}

TEST(PngRead, EveryColourTypeAndBitDepth) {
    // Each case describes its pixels by a sample function and the ARGB the
    // reader must give for them. Images are 13 x 3 so that low bit depths
    // end mid-byte.
    constexpr uint32_t W = 13, H = 3;
    // The 8-bit value expected for a sample. Low depths are stretched so that the largest sample
    // becomes 255: at depth 2 the sample 1 gives 1 * 255 / 3 = 85. At 16 bits the high byte
    // counts.
    auto scale = [](uint32_t v, int depth) { return depth == 16 ? v >> 8 : v * 255u / ((1u << depth) - 1u); };
    auto grey = [&](int depth) {
        // Samples are kept below 2^depth, or below 256 at 16 bits, where * 257 then puts the same
        // value in both bytes. The high byte is thus the exact answer, however a reader rounds. At
        // (12, 2) and depth 4: 66 % 16 = 2, which scale turns into 34.
        return [=](uint32_t x, uint32_t y) { return (x * 5u + y * 3u) % (1u << std::min(depth, 8)) * (depth == 16 ? 257u : 1u); };
    };

    // One image to build and decode: Samples yields what goes into the file, Expected the ARGB
    // word that has to come out. The defaults let plain cases leave out palette alpha and the
    // transparent colour.
    struct Case {
        std::string Name;
        int ColourType;
        int Depth;
        bool Interlaced = false;
        std::function<std::vector<uint32_t>(uint32_t, uint32_t)> Samples; // channels of pixel (x, y)
        std::function<uint32_t(uint32_t, uint32_t)> Expected;
        std::vector<png_byte> PaletteAlpha = {};
        bool TransparentColour = false;
    };
    std::vector<Case> cases;
    for (const int depth : {1, 2, 4, 8, 16}) {
        const auto g = grey(depth);
        cases.push_back({"grey " + std::to_string(depth), PNG_COLOR_TYPE_GRAY, depth, false,
                         [=](uint32_t x, uint32_t y) { return std::vector<uint32_t>{g(x, y)}; },
                         [=](uint32_t x, uint32_t y) {
                             const uint32_t v = scale(g(x, y), depth);
                             return MakeArgb(255, v, v, v);
                         }});
    }
    // Grey value 2 is the transparent colour.
    cases.push_back({"grey 8 with tRNS", PNG_COLOR_TYPE_GRAY, 8, false,
                     [](uint32_t x, uint32_t) { return std::vector<uint32_t>{x % 4u}; },
                     [](uint32_t x, uint32_t) { return MakeArgb(x % 4u == 2 ? 0 : 255, x % 4u, x % 4u, x % 4u); },
                     {}, true});
    // The factors keep the samples within a byte without a modulo: with x up to 12 and y up to 2,
    // the largest are 12 * 19 = 228, 2 * 100 + 12 = 212, 2 * 80 = 160 and 12 * 20 + 2 = 242. So
    // Expected can use the same terms without k.
    for (const int depth : {8, 16}) {
        const uint32_t k = depth == 16 ? 257u : 1u;
        cases.push_back({"grey+alpha " + std::to_string(depth), PNG_COLOR_TYPE_GRAY_ALPHA, depth, false,
                         [=](uint32_t x, uint32_t y) { return std::vector<uint32_t>{x * 19u * k, (y * 100u + x) * k}; },
                         [=](uint32_t x, uint32_t y) { return MakeArgb(y * 100u + x, x * 19u, x * 19u, x * 19u); }});
        cases.push_back({"RGB " + std::to_string(depth), PNG_COLOR_TYPE_RGB, depth, false,
                         [=](uint32_t x, uint32_t y) { return std::vector<uint32_t>{x * 19u * k, y * 80u * k, 7u * k}; },
                         [=](uint32_t x, uint32_t y) { return MakeArgb(255, x * 19u, y * 80u, 7); }});
        cases.push_back({"RGBA " + std::to_string(depth), PNG_COLOR_TYPE_RGB_ALPHA, depth, false,
                         [=](uint32_t x, uint32_t y) {
                             return std::vector<uint32_t>{x * 19u * k, y * 80u * k, 7u * k, (x * 20u + y) * k};
                         },
                         [=](uint32_t x, uint32_t y) { return MakeArgb(x * 20u + y, x * 19u, y * 80u, 7); }});
    }
    cases.push_back({"RGB 8 with tRNS", PNG_COLOR_TYPE_RGB, 8, false,
                     [](uint32_t x, uint32_t) { return std::vector<uint32_t>{x % 2u, 0, 0}; },
                     [](uint32_t x, uint32_t) { return MakeArgb(x % 2u == 1 ? 0 : 255, x % 2u, 0, 0); }, {}, true});
    cases.push_back({"RGBA 8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true,
                     [](uint32_t x, uint32_t y) { return std::vector<uint32_t>{x, y, x + y, 255 - x}; },
                     [](uint32_t x, uint32_t y) { return MakeArgb(255 - x, x, y, x + y); }});
    // Palette entry i is (i * 16, 255 - i, 3); with tRNS the first entries
    // get the listed alphas and the rest stay opaque.
    auto paletteColour = [](uint32_t i) { return MakeArgb(255, i * 16u, 255u - i, 3); };
    for (const int depth : {1, 2, 4, 8}) {
        // An 8-bit palette image also gets just 16 entries, which matches the resize of
        // raw.Palette below. An index beyond the palette would make the file invalid.
        const uint32_t entries = depth == 8 ? 16u : 1u << depth;
        cases.push_back({"palette " + std::to_string(depth), PNG_COLOR_TYPE_PALETTE, depth, false,
                         [=](uint32_t x, uint32_t y) { return std::vector<uint32_t>{(x + y) % entries}; },
                         [=](uint32_t x, uint32_t y) { return paletteColour((x + y) % entries); }});
    }
    const std::vector<png_byte> alphas = {0, 127, 128};
    cases.push_back({"palette 4 with tRNS", PNG_COLOR_TYPE_PALETTE, 4, true,
                     [](uint32_t x, uint32_t y) { return std::vector<uint32_t>{(x + y) % 16u}; },
                     [=](uint32_t x, uint32_t y) {
                         const uint32_t i = (x + y) % 16u;
                         // Alpha is replaced while the colour stays, even where alpha is 0: entry
                         // 0 is 0xFF00FF03 without tRNS and has to decode as 0x0000FF03 with it. A
                         // reader that blanks or premultiplies transparent entries fails here.
                         return (paletteColour(i) & 0x00FFFFFFu) | (uint32_t{i < 3 ? alphas[i] : png_byte{255}} << 24);
                     },
                     alphas});

    for (const Case& c : cases) {
        RawImage raw;
        raw.Width = W;
        raw.Height = H;
        raw.ColourType = c.ColourType;
        raw.BitDepth = c.Depth;
        raw.Interlaced = c.Interlaced;
        Pixmap expected(W, H);
        for (uint32_t y = 0; y < H; ++y) {
            std::vector<uint32_t> samples;
            for (uint32_t x = 0; x < W; ++x) {
                // The channels of a pixel are appended one after another, so samples holds the row
                // interleaved, as PNG stores it, before PackRow squeezes it to the bit depth.
                for (const uint32_t s : c.Samples(x, y)) samples.push_back(s);
                expected.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), c.Expected(x, y));
            }
            raw.Rows.push_back(PackRow(samples, c.Depth));
        }
        if (c.ColourType == PNG_COLOR_TYPE_PALETTE) {
            for (uint32_t i = 0; i < 16; ++i) {
                raw.Palette.push_back({static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i), 3});
            }
            // A palette may not have more entries than the bit depth can address, so depths 1, 2,
            // 4 and 8 keep 2, 4, 16 and 16 entries.
            raw.Palette.resize(std::min<size_t>(16, size_t{1} << c.Depth));
            raw.PaletteAlpha = c.PaletteAlpha;
        }
        // The two tRNS cases share these values: the grey one is matched by gray, the RGB one by
        // red. That is why Expected has alpha 0 at x % 4 == 2 in the first and at x % 2 == 1 in
        // the second.
        if (c.TransparentColour) {
            raw.HasTransparentColour = true;
            raw.TransparentColour.gray = 2;
            raw.TransparentColour.red = 1;
        }
        const std::vector<uint8_t> file = Encode(raw);
        Pixmap decoded;
        std::string error;
        // A failed decode ends the test, since there would be no pixels to compare; a wrong pixel
        // below is only recorded, so that the remaining cases still run.
        ASSERT_TRUE(testing::Unpack(ReadPngMemory(file.data(), file.size()), decoded, error)) << c.Name << ": " << error;
        EXPECT_EQ(decoded, expected) << c.Name << "\n" << testing::DumpPixels(decoded) << "expected\n" << testing::DumpPixels(expected);
    }
}

TEST(PngRoundTrip, OddSizeWithAlphaInMemoryAndOnDisk) {
    const Pixmap image = RandomPixmap(47, 33, 4711);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(testing::Unpack(WritePngMemory(image), bytes, error)) << error;
    Pixmap decoded;
    ASSERT_TRUE(testing::Unpack(ReadPngMemory(bytes.data(), bytes.size()), decoded, error)) << error;
    EXPECT_EQ(decoded, image);

    ScratchDir dir;
    const std::string path = dir.Path("logo.png");
    ASSERT_TRUE(testing::Unpack(WritePngFile(path, image), error)) << error;
    // The file writer has to give the same bytes as the memory writer, so checks made on one hold
    // for the other.
    EXPECT_EQ(ReadWholeFile(path), bytes);
    Pixmap fromDisk;
    ASSERT_TRUE(testing::Unpack(ReadPngFile(path), fromDisk, error)) << error;
    EXPECT_EQ(fromDisk, image);
    // One pixel wide and high is the smallest image there is.
    const Pixmap dot(1, 1, 0x80402010u);
    // The same path and the same target are used again on purpose: a much smaller file replaces
    // the 47 x 33 one, and fromDisk has to shrink to 1 x 1 as well.
    ASSERT_TRUE(testing::Unpack(WritePngFile(path, dot), error)) << error;
    ASSERT_TRUE(testing::Unpack(ReadPngFile(path), fromDisk, error)) << error;
    EXPECT_EQ(fromDisk, dot);
}

TEST(PngRoundTrip, GreyImageReadsBackAsOpaqueGreys) {
    GreyImage grey;
    grey.Width = 47;
    grey.Height = 33;
    // 7 has no common factor with 256, so the 47 * 33 = 1551 values run through all 256 greys
    // several times.
    for (int32_t i = 0; i < grey.Width * grey.Height; ++i) grey.Values.push_back(static_cast<uint8_t>(i * 7 % 256));
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(testing::Unpack(WriteGreyPngMemory(grey), bytes, error)) << error;
    // Guards the index below. Colour type is byte 25: 8 of signature, 8 of chunk length and type,
    // 4 each of width and height, 1 of bit depth.
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[25], 0) << "colour type: an 8-bit grey file has no colour or alpha channel";
    Pixmap decoded;
    ASSERT_TRUE(testing::Unpack(ReadPngMemory(bytes.data(), bytes.size()), decoded, error)) << error;
    ASSERT_EQ(decoded.Width, grey.Width);
    ASSERT_EQ(decoded.Height, grey.Height);
    for (int32_t y = 0; y < grey.Height; ++y) {
        for (int32_t x = 0; x < grey.Width; ++x) {
            const uint32_t v = grey.Values[static_cast<size_t>(y * grey.Width + x)];
            ASSERT_EQ(decoded.GetPixel(x, y), MakeArgb(255, v, v, v)) << "at " << x << ", " << y;
        }
    }
    // Now one value short of Width * Height. The writer has to notice this instead of reading past
    // the end of Values.
    grey.Values.pop_back();
    EXPECT_FALSE(WriteGreyPngMemory(grey));
}

TEST(PngWrite, ProducesExactlyThePlainRgbaFileAtLevelFive) {
    const Pixmap image = RandomPixmap(47, 33, 99);
    std::vector<uint8_t> written;
    std::string error;
    ASSERT_TRUE(testing::Unpack(WritePngMemory(image), written, error)) << error;

    // IHDR: 8-bit RGBA, compression 0, filter method 0, not interlaced.
    ASSERT_GE(written.size(), 33u);
    // Bytes 24 to 28 are the end of the IHDR data: behind the signature, the chunk length and
    // type, width and height come depth, colour type, compression, filter method and interlacing.
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 24, written.begin() + 29), (std::vector<uint8_t>{8, 6, 0, 0, 0}));
    std::vector<std::string> types = ChunkTypes(written);
    // libpng may split the image data over several IDAT chunks; unique folds neighbours of equal
    // type into one, so the number of chunks does not matter here.
    types.erase(std::unique(types.begin(), types.end()), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

    // Byte for byte what libpng makes of the same rows at level 5, with its
    // default filters and with a chosen one.
    RawImage raw;
    raw.Width = 47;
    raw.Height = 33;
    for (int32_t y = 0; y < 33; ++y) {
        std::vector<uint32_t> samples;
        for (int32_t x = 0; x < 47; ++x) {
            const uint32_t p = image.GetPixel(x, y);
            // Pixmap words are ARGB but PNG rows are RGBA, so the channels are taken out one by
            // one. The planted first pixel 0x00FF8040 becomes the samples FF, 80, 40, 00.
            samples.insert(samples.end(), {RedOf(p), GreenOf(p), BlueOf(p), AlphaOf(p)});
        }
        raw.Rows.push_back(PackRow(samples, 8));
    }
    EXPECT_EQ(written, Encode(raw));
    RawImage levelSix = raw;
    levelSix.CompressionLevel = 6;
    EXPECT_NE(written, Encode(levelSix)) << "the comparison cannot tell level 5 from the default";

    PngWriteOptions unfiltered;
    unfiltered.Filters = PNG_FILTER_NONE;
    std::vector<uint8_t> plain;
    ASSERT_TRUE(testing::Unpack(WritePngMemory(image, unfiltered), plain, error)) << error;
    // Changes the filters for both sides alike. The last check shows that the option had an
    // effect: if the writer ignored it, plain would equal written.
    raw.Filters = PNG_FILTER_NONE;
    EXPECT_EQ(plain, Encode(raw));
    EXPECT_NE(plain, written);
}

TEST(PngWrite, TextChunksUseTextForLatinOneAndInternationalTextOtherwise) {
    // Title and Author fit into Latin-1 and should become tEXt. The snowman, U+2603, lies above
    // U+00FF and needs iTXt.
    PngWriteOptions options;
    options.Texts = {{"Title", "Plain words"}, {"Author", "Caf\u00e9 cr\u00e8me"}, {"Comment", "Snow \u2603 man"}};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(testing::Unpack(WritePngMemory(Pixmap(3, 2, 0xFF00FF00u), options), bytes, error)) << error;
    const std::vector<std::string> types = ChunkTypes(bytes);
    EXPECT_EQ(std::count(types.begin(), types.end(), "tEXt"), 2);
    EXPECT_EQ(std::count(types.begin(), types.end(), "iTXt"), 1);

    // The Latin-1 text is stored as Latin-1 bytes, not UTF-8.
    auto contains = [&](const std::string& text) {
        const std::vector<uint8_t> needle(text.begin(), text.end());
        return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
    };
    // The keyword and its text are separated by a zero byte. It is added as a std::string because
    // a zero inside the literal would end the text when it is converted.
    EXPECT_TRUE(contains("tEXtAuthor" + std::string(1, '\0') + "Caf\xe9 cr\xe8me"));
    EXPECT_TRUE(contains("iTXtComment"));
    // Finding the words as they stand also shows that the iTXt chunk was written uncompressed.
    EXPECT_TRUE(contains("Snow \u2603 man"));

    Pixmap decoded;
    ASSERT_TRUE(testing::Unpack(ReadPngMemory(bytes.data(), bytes.size()), decoded, error)) << error;
    EXPECT_EQ(decoded, Pixmap(3, 2, 0xFF00FF00u));

    // Texts that must be refused. 0xC3 opens a two-byte sequence, but '(' cannot continue it; 0xC0
    // 0xAF is a two-byte form of '/', which has to be one byte. PNG allows keywords of 1 to 79
    // bytes, so 80 is just too long.
    const struct {
        const char* Name;
        PngText Text;
    } bad[] = {
        {"invalid UTF-8", {"Comment", "bad \xC3("}},
        {"overlong UTF-8", {"Comment", "\xC0\xAF"}},
        {"empty keyword", {"", "text"}},
        {"keyword too long", {std::string(80, 'k'), "text"}},
        {"keyword with a leading space", {" Title", "text"}},
        {"keyword with a control character", {"Ti\ntle", "text"}},
    };
    for (const auto& c : bad) {
        PngWriteOptions wrong;
        wrong.Texts = {c.Text};
        const Result<std::vector<uint8_t>> refused = WritePngMemory(Pixmap(3, 2, 0xFF00FF00u), wrong);
        EXPECT_FALSE(refused) << c.Name;
        EXPECT_FALSE(refused.Error().empty()) << c.Name;
    }
}

PngWriteOptions WithLibdeflate(int level, std::vector<PngText> texts = {}) {
    PngWriteOptions options;
    options.Deflater = PngDeflater::Libdeflate;
    options.LibdeflateLevel = level;
    options.Texts = std::move(texts);
    return options;
}

TEST(PngWriteLibdeflate, SamePixelsAndEveryChunkButTheImageDataAsLibpngWrites) {
    // Rows that repeat (Up leaves zeros), random bytes (every borrow of the
    // byte-wise subtraction), one pixel, one row, one column, and data that
    // does not compress, so that it spans several IDAT chunks.
    Pixmap stripes(64, 40);
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 64; ++x) stripes.SetPixel(x, y, x % 3 ? 0xFF2040F0u : 0x00FFFFFFu);
    }
    const struct {
        const char* Name;
        Pixmap Image;
    } images[] = {
        {"random 47 x 33", RandomPixmap(47, 33, 1234)},
        {"repeated rows", stripes},
        {"one pixel", Pixmap(1, 1, 0x80FF0001u)},
        {"one row", RandomPixmap(300, 1, 5)},
        {"one column", RandomPixmap(1, 300, 6)},
        {"random 600 x 300", RandomPixmap(600, 300, 7)},
    };
    // The first text needs iTXt and the other two fit tEXt. This mix makes a writer that groups
    // chunks by type show up if it puts tEXt first.
    const std::vector<PngText> texts = {
        {"Title", "Caf\u00e9 of the \u2603"}, {"Glyphmint-Settings", "1.2.3"}, {"Comment", "Caf\u00e9 cr\u00e8me"}};
    for (const auto& c : images) {
        // Both ends of the accepted range and a value between them.
        for (const int level : {1, 6, 12}) {
            SCOPED_TRACE(std::string(c.Name) + ", level " + std::to_string(level));
            std::vector<uint8_t> fast;
            std::string error;
            ASSERT_TRUE(testing::Unpack(WritePngMemory(c.Image, WithLibdeflate(level, texts)), fast, error)) << error;
            Pixmap decoded;
            ASSERT_TRUE(testing::Unpack(ReadPngMemory(fast.data(), fast.size()), decoded, error)) << error;
            EXPECT_EQ(decoded, c.Image);
            std::vector<PngText> readTexts;
            ASSERT_TRUE(testing::Unpack(ReadPngTextsMemory(fast.data(), fast.size()), readTexts, error)) << error;
            ASSERT_EQ(readTexts.size(), texts.size());
            for (size_t i = 0; i < texts.size(); ++i) {
                EXPECT_EQ(readTexts[i].Keyword, texts[i].Keyword);
                EXPECT_EQ(readTexts[i].Text, texts[i].Text);
            }

            PngWriteOptions zlib;
            zlib.Texts = texts;
            zlib.Filters = PNG_FILTER_UP;
            std::vector<uint8_t> reference;
            ASSERT_TRUE(testing::Unpack(WritePngMemory(c.Image, zlib), reference, error)) << error;
            // Everything apart from the image data has to match libpng's chunks, while the
            // compressed data may differ because another compressor made it. The decoded pixels
            // were compared above.
            EXPECT_EQ(ChunksButImageData(fast), ChunksButImageData(reference));
            std::vector<std::string> types = ChunkTypes(fast);
            types.erase(std::unique(types.begin(), types.end()), types.end());
            // After folding neighbours, the two tEXt chunks count as one entry, and the texts come
            // in the given order ahead of the image data.
            EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "iTXt", "tEXt", "IDAT", "IEND"}));
        }
    }
    std::vector<uint8_t> large;
    std::string error;
    // images[5] is the 600 x 300 entry, so this index depends on the order of the table. Its rows
    // take 300 * (1 + 2400) = 720300 bytes with the filter bytes, and random data hardly shrinks.
    ASSERT_TRUE(testing::Unpack(WritePngMemory(images[5].Image, WithLibdeflate(1)), large, error)) << error;
    const std::vector<std::string> types = ChunkTypes(large);
    EXPECT_GE(std::count(types.begin(), types.end(), "IDAT"), 3);
}

TEST(PngWriteLibdeflate, LevelsOutsideOneToTwelveAreRefused) {
    // 0 and 13 are the nearest values outside the range, -1 a negative one. The message has to
    // mention the level so that the user can tell what was wrong.
    for (const int level : {0, 13, -1}) {
        const Result<std::vector<uint8_t>> refused = WritePngMemory(Pixmap(3, 2, 0xFF00FF00u), WithLibdeflate(level));
        EXPECT_FALSE(refused) << level;
        EXPECT_NE(refused.Error().find("level"), std::string::npos) << refused.Error();
    }
    // Bad texts fail as they do with zlib.
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(testing::Unpack(WritePngMemory(Pixmap(3, 2, 0), WithLibdeflate(6, {{"", "no keyword"}})), bytes, error));
    EXPECT_FALSE(error.empty());
}

TEST(PngRead, DamagedInputIsAnErrorAndLeavesTheTargetAlone) {
    const Pixmap image = RandomPixmap(9, 7, 5);
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(testing::Unpack(WritePngMemory(image), good, error)) << error;
    // Differs from the 9 x 7 image in size and pixels, so even a partial store into the target
    // would be noticed.
    const Pixmap untouched(2, 2, 0x11223344u);

    // Cut off after every possible length: never a crash, always an error.
    for (size_t length = 0; length < good.size(); ++length) {
        Pixmap out = untouched;
        // Cleared in each round, or the message of the previous length would satisfy the check for
        // a non-empty error.
        error.clear();
        EXPECT_FALSE(testing::Unpack(ReadPngMemory(good.data(), length), out, error)) << "length " << length;
        EXPECT_FALSE(error.empty()) << "length " << length;
        EXPECT_EQ(out, untouched) << "length " << length;
    }

    std::vector<uint8_t> badCrc = good;
    // IEND fills the last 12 bytes and the CRC of IDAT the 4 before it, so size - 20 is the fourth
    // data byte from the end. With the stored CRC unchanged, the chunk no longer matches it.
    badCrc[good.size() - 20] ^= 0x55; // inside the IDAT data
    std::vector<uint8_t> garbage(300);
    std::mt19937 rng(3);
    for (uint8_t& b : garbage) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    for (const auto* bytes : {&badCrc, &garbage, &text}) {
        Pixmap out = untouched;
        EXPECT_FALSE(testing::Unpack(ReadPngMemory(bytes->data(), bytes->size()), out, error));
        EXPECT_EQ(out, untouched);
    }
    Pixmap out;
    EXPECT_FALSE(testing::Unpack(ReadPngMemory(nullptr, 0), out, error));
}

TEST(PngRead, RefusesAbsurdDimensionsBeforeAllocating) {
    // A well-formed header of a 30000 x 30000 RGBA image (3.6 GB decoded),
    // followed by the start of an empty IDAT so that the header reads fine.
    std::vector<uint8_t> header;
    ASSERT_TRUE(EncodeHeaderOnly(30000, 30000, header));
    // An IDAT chunk of length 0: four length bytes, the type and the CRC. libpng reads header
    // chunks up to the first IDAT, so without it the input would end too early and fail for that
    // reason.
    header.insert(header.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E});

    Pixmap out;
    std::string error;
    EXPECT_FALSE(testing::Unpack(ReadPngMemory(header.data(), header.size()), out, error));
    // Truncated input would be refused as well; the wording proves that the size was the reason.
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_TRUE(out.Empty());
}

TEST(PngFile, ReadingReportsMissingFilesAndNamesThem) {
    ScratchDir dir;
    Pixmap out;
    std::string error;
    EXPECT_FALSE(testing::Unpack(ReadPngFile(dir.Path("absent.png")), out, error));
    EXPECT_NE(error.find("absent.png"), std::string::npos) << error;
    // Path() without a name is the folder itself. On Linux a folder can be opened for reading and
    // fails only when it is read, so this reaches a later step than the absent file.
    EXPECT_FALSE(testing::Unpack(ReadPngFile(dir.Path()), out, error));
    // Exists and can be read, but has no PNG signature. The name has to appear in decoding errors
    // too, not just in those from opening.
    WriteWholeFile(dir.Path("fake.png"), std::string("GIF89a..."));
    EXPECT_FALSE(testing::Unpack(ReadPngFile(dir.Path("fake.png")), out, error));
    EXPECT_NE(error.find("fake.png"), std::string::npos) << error;
}

// No file under the target name or a temporary one may be left after a
// failed write; an earlier file of that name stays as it was.
TEST(PngFile, FailedWritesLeaveNoFileBehind) {
    ScratchDir dir;
    const Pixmap image = RandomPixmap(64, 64, 8);
    std::string error;

    EXPECT_FALSE(testing::Unpack(WritePngFile(dir.Path("missing/logo.png"), image), error));
    EXPECT_NE(error.find("missing/logo.png"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("missing")));

    // The target is a folder: the rename fails after the data was written.
    std::filesystem::create_directory(dir.Path("taken.png"));
    EXPECT_FALSE(testing::Unpack(WritePngFile(dir.Path("taken.png"), image), error));

    // PNG has no images of zero width or height, so an empty Pixmap cannot be written.
    EXPECT_FALSE(testing::Unpack(WritePngFile(dir.Path("empty.png"), Pixmap()), error));

    // A file size limit makes the write itself fail part-way.
    WriteWholeFile(dir.Path("old.png"), std::string("previous contents"));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write call fails with an error the writer can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowers the soft limit alone, as a process without privileges could not raise the hard one
    // again. The 64 x 64 random image has 16384 bytes of pixels and cannot fit into 1000.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The outcome is kept and checked only after limit and handler are restored. Otherwise a
    // failing check could itself run into the limit when its output goes to a file.
    const bool written = testing::Unpack(WritePngFile(dir.Path("old.png"), image), error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("old.png"), std::string::npos) << error;
    EXPECT_EQ(ReadWholeFile(dir.Path("old.png")), (std::vector<uint8_t>{'p', 'r', 'e', 'v', 'i', 'o', 'u', 's', ' ',
                                                                         'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) left.push_back(entry.path().filename());
    // A directory iterator has no fixed order, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"old.png", "taken.png"}));

    // And a good write replaces the old file.
    ASSERT_TRUE(testing::Unpack(WritePngFile(dir.Path("old.png"), image), error)) << error;
    Pixmap back;
    ASSERT_TRUE(testing::Unpack(ReadPngFile(dir.Path("old.png")), back, error)) << error;
    EXPECT_EQ(back, image);
}

} // namespace
} // namespace glyphmint
