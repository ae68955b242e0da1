#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>

#include "platform/files.h"
#include "platform/png_io.h"
#include "app/desktop_render.h"
#include "render/logo_memory.h"
#include "render/output.h"
#include "render_test_support.h"

namespace glyphmint {
namespace {

using testing::ScratchDir;

TEST(LogoFileName, CounterHasAtLeastThreeDigits) {
    struct Case {
        int32_t Counter, Scale;
        const char* Name;
    };
    const Case cases[] = {
        {0, 1, "Output/05 Mar 202414 07 09_000_1.png"},
        {7, 4, "Output/05 Mar 202414 07 09_007_4.png"},
        {42, 8, "Output/05 Mar 202414 07 09_042_8.png"},
        {999, 1, "Output/05 Mar 202414 07 09_999_1.png"},
        // From 1000 on every digit stays, so no name of an earlier save comes back.
        {1000, 1, "Output/05 Mar 202414 07 09_1000_1.png"},
        {1007, 4, "Output/05 Mar 202414 07 09_1007_4.png"},
        {1234, 2, "Output/05 Mar 202414 07 09_1234_2.png"},
        {2147483647, 8, "Output/05 Mar 202414 07 09_2147483647_8.png"},
        {-5, 1, "Output/05 Mar 202414 07 09_-005_1.png"},
        {-2147483647 - 1, 1, "Output/05 Mar 202414 07 09_-2147483648_1.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(LogoFileName("Output/", "05 Mar 202414 07 09", c.Counter, c.Scale), c.Name);

    // Every counter of a long run gets its own name at every scale.
    std::set<std::string> names;
    for (int32_t counter = 0; counter < 3000; ++counter) {
        for (int32_t scale : {1, 4, 8}) names.insert(LogoFileName("Output/", "s", counter, scale));
    }
    EXPECT_EQ(names.size(), 3000u * 3u);
}

TEST(StartupStamp, JoinsDateAndTimeAndBlanksSeparators) {
    EXPECT_EQ(StartupStampFrom("05 Mar 2024", "14:07:09"), "05 Mar 202414 07 09");
    EXPECT_EQ(StartupStampFrom("05-Mar-2024", "14:07:09"), "05 Mar 202414 07 09");
    // "DD Mon YYYYhh mm ss": digits, blanks and a capitalised month.
    const std::string stamp = MakeStartupStamp();
    const std::string shape = "00 Aaa 000000 00 00";
    ASSERT_EQ(stamp.size(), shape.size()) << stamp;
    for (size_t i = 0; i < shape.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(stamp[i]);
        const bool fits = shape[i] == '0'   ? std::isdigit(ch) != 0
                          : shape[i] == 'A' ? std::isupper(ch) != 0
                          : shape[i] == 'a' ? std::islower(ch) != 0
                                            : ch == ' ';
        EXPECT_TRUE(fits) << stamp << " at " << i;
    }
}

LogoState StateWithLogo(const std::string& outputDir) {
    LogoState state;
    state.OutputDir = outputDir;
    state.StartupStamp = "01 Jan 200000 00 00";
    state.RenderCounter = 3;
    // An odd size with every kind of alpha.
    state.LogoPixmap = Pixmap(47, 33, 0);
    for (int32_t y = 0; y < 33; ++y) {
        for (int32_t x = 0; x < 47; ++x) {
            state.LogoPixmap.SetPixel(x, y, MakeArgb(static_cast<uint32_t>((x * 7 + y * 3) % 256),
                                                      static_cast<uint32_t>(x * 5), static_cast<uint32_t>(y * 7), 99));
        }
    }
    return state;
}

TEST(SaveLogo, WritesTheLogoUnderItsNameAndDecodesToTheSamePixels) {
    ScratchDir dir;
    LogoState state = StateWithLogo(dir.Slash());
    ASSERT_TRUE(SaveLogo(state, 4));
    const std::string expectedPath = dir.Slash() + "01 Jan 200000 00 00_003_4.png";
    EXPECT_EQ(state.LastSavedPath, expectedPath);
    Pixmap decoded;
    std::string error;
    ASSERT_TRUE(testing::Unpack(ReadPngFile(expectedPath), decoded, error)) << error;
    EXPECT_EQ(decoded, state.LogoPixmap);

    // Saving again at the same counter keeps the first file: the second
    // takes the next free counter, which the state now holds. An empty logo
    // saves as all transparent.
    const Pixmap first = state.LogoPixmap;
    state.LogoPixmap = Pixmap(47, 33, 0);
    ASSERT_TRUE(SaveLogo(state, 4));
    EXPECT_EQ(state.RenderCounter, 4);
    EXPECT_EQ(state.LastSavedPath, dir.Slash() + "01 Jan 200000 00 00_004_4.png");
    ASSERT_TRUE(testing::Unpack(ReadPngFile(expectedPath), decoded, error)) << error;
    EXPECT_EQ(decoded, first);
    ASSERT_TRUE(testing::Unpack(ReadPngFile(state.LastSavedPath), decoded, error)) << error;
    EXPECT_EQ(decoded, Pixmap(47, 33, 0));
}

TEST(WriteLogoAtFreeCounter, SkipsEveryTakenNameAndKeepsWhatWasThere) {
    ScratchDir dir;
    const std::string stamp = "01 Jan 200000 00 00";
    // Names another run (or the user) holds: counters 0, 1 and 3 at scale 4,
    // and 2 at scale 1 only.
    for (const char* name : {"_000_4.png", "_001_4.png", "_003_4.png", "_002_1.png"}) {
        testing::WriteWholeFile(dir.Slash() + stamp + name, std::string("kept ") + name);
    }
    const Pixmap logo(5, 3, MakeArgb(255, 1, 2, 3));
    const Result<std::vector<uint8_t>> bytes = EncodeLogoFile(logo, std::nullopt);
    ASSERT_TRUE(bytes) << bytes.Error();
    const struct {
        int32_t From, Scale, Used;
    } cases[] = {
        {0, 4, 2},  // 0 and 1 taken
        {2, 1, 3},  // its scale-4 name is ours now, but 2 at scale 1 is taken
        {3, 4, 4},  // 3 taken
        {-1, 8, -1}, // free at once
    };
    for (const auto& c : cases) {
        int32_t counter = c.From;
        const Result<std::string> written = WriteLogoAtFreeCounter(*bytes, dir.Slash(), stamp, counter, c.Scale);
        ASSERT_TRUE(written) << written.Error();
        const std::string& path = *written;
        std::string error;
        EXPECT_EQ(counter, c.Used) << "from " << c.From;
        EXPECT_EQ(path, LogoFileName(dir.Slash(), stamp, c.Used, c.Scale));
        Pixmap decoded;
        ASSERT_TRUE(testing::Unpack(ReadPngFile(path), decoded, error)) << error;
        EXPECT_EQ(decoded, logo);
    }
    for (const char* name : {"_000_4.png", "_001_4.png", "_003_4.png", "_002_1.png"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(testing::Unpack(ReadRegularFileBytes(dir.Slash() + stamp + name), bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("kept ") + name);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 8);
}

TEST(EncodeLogoFile, CarriesTheTagOnlyWhenGivenAndBothEncodingsKeepThePixels) {
    Pixmap logo(9, 4, 0);
    for (int32_t x = 0; x < 9; ++x) logo.SetPixel(x, x % 4, MakeArgb(200 + x, 10 * x, 3, 250 - x));
    LogoTag tag;
    tag.Title = u"D\u00e9j\u00e0 Vu";
    tag.Settings[ShadowKind] = 2;
    tag.Settings[ShadowSize] = 3;
    tag.Settings[FontIndex] = 7;
    tag.FontFile = "Serif.ttf";
    tag.Look.Outline = OutlineLook{2, 5};
    LogoEncoder kept;
    for (const LogoEncoding encoding : {LogoEncoding::Fast, LogoEncoding::Plain}) {
        const Result<std::vector<uint8_t>> tagged = EncodeLogoFile(logo, tag, ImageFormat::Png, encoding);
        ASSERT_TRUE(tagged) << tagged.Error();
        // A kept encoder, after a larger image, makes the same bytes.
        ASSERT_TRUE(EncodeLogoFile(kept, Pixmap(300, 200, MakeArgb(9, 8, 7, 6)), tag, ImageFormat::Png, encoding));
        const Result<std::vector<uint8_t>> again = EncodeLogoFile(kept, logo, tag, ImageFormat::Png, encoding);
        ASSERT_TRUE(again) << again.Error();
        EXPECT_EQ(*again, *tagged);
        Pixmap decoded;
        std::string error;
        ASSERT_TRUE(testing::Unpack(ReadPngMemory(tagged->data(), tagged->size()), decoded, error)) << error;
        EXPECT_EQ(decoded, logo);
        std::vector<PngText> texts;
        ASSERT_TRUE(testing::Unpack(ReadPngTextsMemory(tagged->data(), tagged->size()), texts, error)) << error;
        RememberedLogo recalled;
        ASSERT_TRUE(testing::Unpack(RecallLogo(texts, "logo"), recalled, error)) << error;
        EXPECT_EQ(recalled.Title, tag.Title);
        EXPECT_EQ(recalled.SettingsCode, AppendStyleSuffix(FormatSettingsCode(tag.Settings, "Serif.ttf"), tag.Look));
        EXPECT_EQ(recalled.FontFile, std::optional<std::string>("Serif.ttf"));

        const Result<std::vector<uint8_t>> bare = EncodeLogoFile(logo, std::nullopt, ImageFormat::Png, encoding);
        ASSERT_TRUE(bare) << bare.Error();
        ASSERT_TRUE(testing::Unpack(ReadPngTextsMemory(bare->data(), bare->size()), texts, error)) << error;
        EXPECT_TRUE(texts.empty());
    }
    EXPECT_EQ(FileExtension(ImageFormat::Png), ".png");
    EXPECT_FALSE(EncodeLogoFile(Pixmap(), tag));
}

TEST(WriteLogoBytes, ReplacesOnlyWhenAskedAndNeverLeavesHalfAFile) {
    ScratchDir dir;
    const std::string path = dir.Slash() + "logo.png";
    testing::WriteWholeFile(path, std::string("someone else's"));
    const std::vector<uint8_t> bytes{1, 2, 3};
    const Status refused = WriteLogoBytes(path, bytes, false);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.Error().find(path), std::string::npos) << refused.Error();
    EXPECT_EQ(testing::ReadWholeFile(path), std::vector<uint8_t>(std::begin("someone else's"), std::end("someone else's") - 1));
    EXPECT_TRUE(WriteLogoBytes(path, bytes, true));
    EXPECT_EQ(testing::ReadWholeFile(path), bytes);
    EXPECT_TRUE(WriteLogoBytes(dir.Slash() + "new.png", bytes, false));
    const Status noFolder = WriteLogoBytes(dir.Slash() + "absent/new.png", bytes, true);
    EXPECT_FALSE(noFolder);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

TEST(TitleSlug, KeepsLettersDigitsAndSingleDashesOnly) {
    const struct {
        std::u16string Title;
        std::string Slug;
    } cases[] = {
        {u"Night Cuts", "Night-Cuts"},
        {u"Café Ωmega 東京 😀", "Cafe-mega"},
        {u"Ærø Straße", "AEro-Strasse"},
        {u"../../etc/passwd", "etc-passwd"},
        {u"C:\\Windows\\x", "C-Windows-x"},
        {u"line\nbreak\ttab\x01one", "line-break-tab-one"},
        {u"--- ---", "untitled"},
        {u"", "untitled"},
        {u"東京", "untitled"},
        {u".", "untitled"},
        {u"The Ballad Of The Very Long Title That Goes On", "The-Ballad-Of-The-Very"},
        {u"Abcdefghijklmnopqrstuvwxyz0123", "Abcdefghijklmnopqrstuvwx"},
    };
    for (const auto& c : cases) {
        const std::string slug = TitleSlug(c.Title);
        EXPECT_EQ(slug, c.Slug);
        EXPECT_LE(slug.size(), 24u);
        for (const char ch : slug) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '-') << slug;
    }
}

TEST(SaveLogo, MissingFolderWritesNothingAndIsNotCreated) {
    ScratchDir dir;
    const std::string missing = (dir.Path() / "Output").string() + "/";
    LogoState state = StateWithLogo(missing);
    state.LastSavedPath = "stale";
    EXPECT_FALSE(SaveLogo(state, 1));
    EXPECT_EQ(state.LastSavedPath, "");
    EXPECT_FALSE(FileExists(missing));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));

    // Creating the folder makes the next save succeed.
    std::filesystem::create_directory(dir.Path() / "Output");
    EXPECT_TRUE(SaveLogo(state, 1));
    EXPECT_TRUE(FileExists(state.LastSavedPath));
}

} // namespace
} // namespace glyphmint
