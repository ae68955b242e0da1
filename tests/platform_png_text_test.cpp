// Reading the text chunks of PNG files: what logo files remember is only as
// good as this reader.
#include <gtest/gtest.h>

#include <png.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "platform/png_io.h"
#include "platform_test_support.h"
#include "png_test_support.h"

namespace glyphmint {
namespace {

using testing::AppendBytes;
using testing::ScratchDir;
using testing::WriteWholeFile;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Keyword and text of each chunk, in a form gtest can compare and print.
Pairs AsPairs(const std::vector<PngText>& texts) {
    Pairs pairs;
    for (const PngText& t : texts) pairs.emplace_back(t.Keyword, t.Text);
    return pairs;
}

// One text chunk for EncodeWithTexts. Compression selects the chunk kind:
// PNG_TEXT_COMPRESSION_NONE gives tEXt, PNG_TEXT_COMPRESSION_zTXt gives zTXt and the two PNG_ITXT
// values give iTXt. Text is handed to libpng unconverted, so it must already be in the encoding of
// that kind.
struct RawText {
    std::string Keyword;
    std::string Text; // bytes as stored: Latin-1 for tEXt and zTXt, UTF-8 for iTXt
    int Compression = PNG_TEXT_COMPRESSION_NONE;
    bool AfterImage = false;
};

// A 5 x 3 grey image written by libpng itself, with each text chunk before or
// after the image data as asked: the placements and kinds other programs use.
std::vector<uint8_t> EncodeWithTexts(const std::vector<RawText>& texts, bool interlaced) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Errors inside libpng jump back here. ADD_FAILURE marks the test as failed without ending it,
    // so the caller goes on with an empty vector, which then fails to read as a PNG.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test image";
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, 5, 3, 8, PNG_COLOR_TYPE_GRAY, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // Collects the entries for one side of the image data in their given order. They point into
    // the strings of texts, which outlive the calls to png_set_text; libpng makes its own copies
    // there.
    auto entriesFor = [&texts](bool after) {
        std::vector<png_text> entries;
        for (const RawText& t : texts) {
            if (t.AfterImage != after) continue;
            // Zeroed so that the language fields of an iTXt entry are null, which libpng takes as
            // no language given.
            png_text entry{};
            entry.compression = t.Compression;
            entry.key = const_cast<char*>(t.Keyword.c_str());
            entry.text = const_cast<char*>(t.Text.c_str());
            entries.push_back(entry);
        }
        return entries;
    };
    std::vector<png_text> before = entriesFor(false);
    // Texts set before png_write_info are written ahead of the image data. Those set after the
    // rows are written by png_write_end, which skips the ones already done.
    if (!before.empty()) png_set_text(png, info, before.data(), static_cast<int>(before.size()));
    png_write_info(png, info);
    std::vector<png_byte> row = {10, 60, 110, 160, 210};
    // Gives 7 passes for Adam7 and 1 otherwise. In each pass libpng wants all rows of the image
    // again and picks the pixels that belong to the pass.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < 3; ++y) png_write_row(png, row.data());
    }
    std::vector<png_text> after = entriesFor(true);
    if (!after.empty()) png_set_text(png, info, after.data(), static_cast<int>(after.size()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(PngTexts, WrittenTextsReadBackInOrderAsUtf8AndThePixelsStayTheSame) {
    Pixmap image(47, 33);
    // The multiplier spreads the index over all 32 bits, and the cast keeps the low ones: pixel 1
    // is 0x9E3779B1, so alpha varies like the colours.
    for (size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = static_cast<uint32_t>(i * 2654435761u);
    PngWriteOptions options;
    // Covers accented Latin-1 text, a long ASCII value, text outside Latin-1 and an empty text.
    // Since the writer chooses the chunk kind from the text, the list only reads back equal if the
    // reader turns Latin-1 into UTF-8 again and keeps the order across kinds.
    options.Texts = {{"Title", "Caf\u00e9 \u00e0 minuit"},
                     {"Glyphmint-Settings", "2.4.1377.5.8812003.4410927.733021.010000000000000000000"},
                     {"Comment", "\u96ea\u3060\u308b\u307e \u2603"},
                     {"Empty", ""}};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(testing::Unpack(WritePngMemory(image, options), bytes, error)) << error;

    std::vector<PngText> texts;
    ASSERT_TRUE(testing::Unpack(ReadPngTextsMemory(bytes.data(), bytes.size()), texts, error)) << error;
    EXPECT_EQ(AsPairs(texts), AsPairs(options.Texts));

    Pixmap decoded;
    ASSERT_TRUE(testing::Unpack(ReadPngMemory(bytes.data(), bytes.size()), decoded, error)) << error;
    EXPECT_EQ(decoded, image);

    // A file without text chunks reads as an empty list, replacing what was there.
    ASSERT_TRUE(testing::Unpack(WritePngMemory(image), bytes, error)) << error;
    ASSERT_TRUE(testing::Unpack(ReadPngTextsMemory(bytes.data(), bytes.size()), texts, error)) << error;
    EXPECT_TRUE(texts.empty());
}

TEST(PngTexts, EveryKindAndPlaceOfTextChunkIsFound) {
    // The literal is split because e is a hex digit: written together, \xdfe would be read as a
    // single escape that does not fit a char.
    const std::string latin1Bytes = "Gr\xfc\xdf" "e";   // "Grüße" in Latin-1
    const std::string latin1AsUtf8 = "Gr\u00fc\u00dfe";
    const struct {
        const char* Name;
        RawText Text;
        std::string Expected;
    } cases[] = {
        {"tEXt before the image", {"Title", latin1Bytes, PNG_TEXT_COMPRESSION_NONE, false}, latin1AsUtf8},
        {"tEXt after the image", {"Title", latin1Bytes, PNG_TEXT_COMPRESSION_NONE, true}, latin1AsUtf8},
        {"zTXt", {"Title", latin1Bytes + std::string(500, 'z'), PNG_TEXT_COMPRESSION_zTXt, false},
         latin1AsUtf8 + std::string(500, 'z')},
        {"iTXt after the image", {"Title", "\u2603 snow", PNG_ITXT_COMPRESSION_NONE, true}, "\u2603 snow"},
        {"compressed iTXt", {"Title", "\u2603 snow", PNG_ITXT_COMPRESSION_zTXt, false}, "\u2603 snow"},
    };
    for (const bool interlaced : {false, true}) {
        for (const auto& c : cases) {
            // The Software text always stands before the image, so it comes first in the expected
            // list even when Title follows the image data. For those cases the reader has to get
            // past all the rows, in seven passes if interlaced, to reach the second text.
            const std::vector<uint8_t> bytes = EncodeWithTexts({{"Software", "test"}, c.Text}, interlaced);
            std::vector<PngText> texts;
            std::string error;
            ASSERT_TRUE(testing::Unpack(ReadPngTextsMemory(bytes.data(), bytes.size()), texts, error)) << c.Name << ": " << error;
            const Pairs expected = {{"Software", "test"}, {"Title", c.Expected}};
            EXPECT_EQ(AsPairs(texts), expected) << c.Name << (interlaced ? ", interlaced" : "");
        }
    }
}

TEST(PngTexts, HostileAmountsOfTextAreLeftOutWithoutFailing) {
    std::vector<RawText> many;
    // Texts are numbered in file order, so the check for "0" below shows that the first ones are
    // kept and the later ones dropped.
    for (int i = 0; i < 200; ++i) many.push_back({"Comment", std::to_string(i)});
    std::vector<uint8_t> bytes = EncodeWithTexts(many, false);
    std::vector<PngText> texts;
    std::string error;
    ASSERT_TRUE(testing::Unpack(ReadPngTextsMemory(bytes.data(), bytes.size()), texts, error)) << error;
    // An upper bound on the number of texts taken from one file; the surplus is no error.
    EXPECT_LE(texts.size(), 64u);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().Text, "0");

    // Two megabytes of zeros squeeze into a small zTXt chunk.
    bytes = EncodeWithTexts({{"Bomb", std::string(2u << 20, '0'), PNG_TEXT_COMPRESSION_zTXt}, {"Title", "kept"}},
                            false);
    // Makes sure that the chunk really is small in the file, so that the limit on the unpacked
    // size is what gets tested.
    ASSERT_LT(bytes.size(), 20000u);
    ASSERT_TRUE(testing::Unpack(ReadPngTextsMemory(bytes.data(), bytes.size()), texts, error)) << error;
    // The oversized text is dropped on its own; the one after it has to be read all the same.
    EXPECT_EQ(AsPairs(texts), (Pairs{{"Title", "kept"}}));
}

TEST(PngTexts, DamagedFilesAreErrorsThatLeaveTheListAlone) {
    PngWriteOptions options;
    options.Texts = {{"Title", "whole"}};
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(testing::Unpack(WritePngMemory(Pixmap(9, 7, 0x80FF0000u), options), good, error)) << error;
    const std::vector<PngText> untouched = {{"Old", "list"}};
    // Cut anywhere, even after the text was seen, the file is not whole.
    for (size_t length = 0; length < good.size(); ++length) {
        std::vector<PngText> texts = untouched;
        error.clear();
        // The longest cut, good.size() - 1, lacks just the last CRC byte of IEND, so the reader
        // has to go through to the end of the file before it may report success.
        EXPECT_FALSE(testing::Unpack(ReadPngTextsMemory(good.data(), length), texts, error)) << "length " << length;
        EXPECT_FALSE(error.empty()) << "length " << length;
        // The list must still hold the old entry, even for cuts behind the text chunk, where a
        // reader that fills the list as it goes would already have changed it.
        EXPECT_EQ(AsPairs(texts), AsPairs(untouched)) << "length " << length;
    }
    std::vector<PngText> texts;
    EXPECT_FALSE(testing::Unpack(ReadPngTextsMemory(nullptr, 0), texts, error));
}

TEST(PngTexts, FileErrorsNameTheFile) {
    ScratchDir dir;
    std::vector<PngText> texts;
    std::string error;
    EXPECT_FALSE(testing::Unpack(ReadPngTexts(dir.Path("absent.png")), texts, error));
    EXPECT_NE(error.find("absent.png"), std::string::npos) << error;
    // Opens without trouble but has no PNG signature, so the name has to be added to decoding
    // errors as well.
    WriteWholeFile(dir.Path("fake.png"), std::string("GIF89a..."));
    EXPECT_FALSE(testing::Unpack(ReadPngTexts(dir.Path("fake.png")), texts, error));
    EXPECT_NE(error.find("fake.png"), std::string::npos) << error;
    // The folder itself instead of a file; it has to give an error, not an empty list.
    EXPECT_FALSE(testing::Unpack(ReadPngTexts(dir.Path()), texts, error));

    PngWriteOptions options;
    options.Texts = {{"Title", "on disk"}};
    // After the refusals, one file that works, so that a reader which rejects every path would not
    // pass.
    ASSERT_TRUE(testing::Unpack(WritePngFile(dir.Path("real.png"), Pixmap(3, 3, 0xFF000000u), options), error)) << error;
    ASSERT_TRUE(testing::Unpack(ReadPngTexts(dir.Path("real.png")), texts, error)) << error;
    EXPECT_EQ(AsPairs(texts), AsPairs(options.Texts));
}

} // namespace
} // namespace glyphmint
