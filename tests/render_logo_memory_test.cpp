// Logo files remember their title, settings code and font: written as PNG
// text chunks, read back into the same title and settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/png_io.h"
#include "render/logo_memory.h"
#include "render_test_support.h"
#include "state/random.h"

namespace glyphmint {
namespace {

SettingsVector SeededSettings(uint32_t seed) {
    RandomGenerator rng;
    rng.SeedRandomFromClock(seed);
    SettingsVector settings;
    RandomiseSettings(settings, rng);
    return settings;
}

// The settings a code can carry: slots 3..30, the rest zero.
SettingsVector CodedPart(const SettingsVector& settings) { return ParseSettingsCode(FormatSettingsCode(settings))->Settings; }

TEST(LogoMemory, TitleSettingsAndFontSurviveAPngFile) {
    const struct {
        const char* Name;
        std::u16string Title;
        std::string Font;
        std::string StyleText;
    } cases[] = {
        {"ASCII title", u"Night Cuts", "Kristi.ttf", ""},
        {"Latin-1 title", u"Caf\u00e9 \u00c9t\u00e9", "EBGaramond-Bold.ttf", ""},
        {"title beyond Latin-1", u"\u96ea \u2603 \U0001F600", "F500.ttf", ""},
        {"empty title, built-in font", u"", "", ""},
        {"a style", u"Night Cuts", "Kristi.ttf", "outline=2:3,fill=gradient:1:6,plate=7:12"},
        {"the built-in font in place of the font picked, a plate margin", u"Night Cuts", "builtin",
         "plate=7:12:3"},
    };
    uint32_t seed = 11;
    for (const auto& c : cases) {
        const SettingsVector settings = SeededSettings(seed++);
        const Style style = *ParseStyle(c.StyleText);
        PngWriteOptions options;
        options.Texts = LogoTexts(c.Title, settings, c.Font, style);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(testing::Unpack(WritePngMemory(Pixmap(4, 2, 0x7F102030u), options), bytes, error)) << c.Name << ": " << error;

        std::vector<PngText> texts;
        ASSERT_TRUE(testing::Unpack(ReadPngTextsMemory(bytes.data(), bytes.size()), texts, error)) << c.Name << ": " << error;
        RememberedLogo logo;
        ASSERT_TRUE(testing::Unpack(RecallLogo(texts, "logo.png"), logo, error)) << c.Name << ": " << error;
        EXPECT_EQ(logo.Title, c.Title) << c.Name;
        EXPECT_EQ(logo.Settings, CodedPart(settings)) << c.Name;
        // The stored code carries the font by name (none for the built-in
        // font), then the style.
        const std::string expected = FormatSettingsCode(settings, c.Font) + (c.StyleText.empty() ? "" : "~" + c.StyleText);
        EXPECT_EQ(texts[1].Text, expected) << c.Name;
        EXPECT_EQ(logo.SettingsCode, expected) << c.Name;
        EXPECT_EQ(logo.Look, style) << c.Name;
        EXPECT_EQ(logo.FontFile, std::optional<std::string>(c.Font)) << c.Name;
    }
}

TEST(LogoMemory, TheFontNamedInTheCodeWinsAndOlderFilesGiveTheirFontChunk) {
    const std::string code = FormatSettingsCode(SeededSettings(3));
    const struct {
        const char* Name;
        std::vector<PngText> Texts;
        std::optional<std::string> Font;
    } cases[] = {
        {"code with a font", {{"Title", "X"}, {"Glyphmint-Settings", code + "@Kristi.ttf"}}, "Kristi.ttf"},
        {"code and chunk disagree",
         {{"Title", "X"}, {"Glyphmint-Settings", code + "@Kristi.ttf"}, {"Glyphmint-Font", "F500.ttf"}},
         "Kristi.ttf"},
        {"older file: chunk only", {{"Title", "X"}, {"Glyphmint-Settings", code}, {"Glyphmint-Font", "F500.ttf"}},
         "F500.ttf"},
        {"older file: built-in font", {{"Title", "X"}, {"Glyphmint-Settings", code}, {"Glyphmint-Font", ""}}, ""},
        {"no font at all", {{"Title", "X"}, {"Glyphmint-Settings", code}}, std::nullopt},
    };
    for (const auto& c : cases) {
        RememberedLogo logo;
        std::string error;
        ASSERT_TRUE(testing::Unpack(RecallLogo(c.Texts, "a.png"), logo, error)) << c.Name << ": " << error;
        EXPECT_EQ(logo.FontFile, c.Font) << c.Name;
        EXPECT_EQ(logo.SettingsCode, FormatSettingsCode(logo.Settings, c.Font.value_or(""))) << c.Name;
    }
}

TEST(LogoMemory, FilesThatRememberNothingUsableSaySoByName) {
    const std::string code = FormatSettingsCode(SeededSettings(5));
    const struct {
        const char* Name;
        std::vector<PngText> Texts;
        const char* Says;
    } cases[] = {
        {"no text at all", {}, "no Glyphmint settings code or title"},
        {"another program's title", {{"Title", "Holiday"}, {"Software", "paint"}}, "no Glyphmint settings code;"},
        {"settings without a title", {{"Glyphmint-Settings", code}}, "but no title"},
        {"damaged code", {{"Title", "X"}, {"Glyphmint-Settings", "1.2.3"}}, "damaged settings code"},
        {"damaged style", {{"Title", "X"}, {"Glyphmint-Settings", code + "~outline=7:1"}}, "damaged style: style key 'outline'"},
        {"damaged code before a style", {{"Title", "X"}, {"Glyphmint-Settings", "1.2.3~outline=1:1"}},
         "damaged settings code"},
        {"palette out of range", {{"Title", "X"}, {"Glyphmint-Settings", "0.1.1.32.0.0.0.000000000000000000000"}},
         "damaged settings code"},
        {"font name leading out of the folder", {{"Title", "X"}, {"Glyphmint-Settings", code + "@../x.ttf"}},
         "damaged settings code"},
        {"font chunk leading out of the folder",
         {{"Title", "X"}, {"Glyphmint-Settings", code}, {"Glyphmint-Font", "../../x.ttf"}},
         "not a bare .ttf name"},
    };
    for (const auto& c : cases) {
        RememberedLogo logo;
        logo.SettingsCode = "untouched";
        std::string error;
        EXPECT_FALSE(testing::Unpack(RecallLogo(c.Texts, "shots/pick.png"), logo, error)) << c.Name;
        EXPECT_NE(error.find("shots/pick.png"), std::string::npos) << c.Name << ": " << error;
        EXPECT_NE(error.find(c.Says), std::string::npos) << c.Name << ": " << error;
        EXPECT_EQ(logo.SettingsCode, "untouched") << c.Name;
    }
}

TEST(LogoMemory, OlderOrForeignFilesWithoutTheFontStillRecallAndTheFirstChunkCounts) {
    const std::string first = FormatSettingsCode(SeededSettings(1));
    const std::string second = FormatSettingsCode(SeededSettings(2));
    RememberedLogo logo;
    std::string error;
    ASSERT_TRUE(testing::Unpack(RecallLogo({{"Title", "One"}, {"Glyphmint-Settings", first}, {"Title", "Two"},
                            {"Glyphmint-Settings", second}}, "a.png"), logo, error))
        << error;
    EXPECT_EQ(logo.Title, u"One");
    EXPECT_EQ(logo.SettingsCode, first);
    EXPECT_FALSE(logo.FontFile.has_value());
}

TEST(LogoMemory, ReadingAFileReportsMissingAndForeignFiles) {
    testing::ScratchDir dir;
    RememberedLogo logo;
    std::string error;
    const std::string missing = (dir.Path() / "missing.png").string();
    EXPECT_FALSE(testing::Unpack(ReadRememberedLogo(missing), logo, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    const std::string plain = (dir.Path() / "plain.png").string();
    ASSERT_TRUE(testing::Unpack(WritePngFile(plain, Pixmap(2, 2, 0xFF00FF00u)), error)) << error;
    EXPECT_FALSE(testing::Unpack(ReadRememberedLogo(plain), logo, error));
    EXPECT_NE(error.find("no Glyphmint settings code"), std::string::npos) << error;

    const std::string kept = (dir.Path() / "kept.png").string();
    PngWriteOptions options;
    options.Texts = LogoTexts(u"Kept", SeededSettings(3), "F500.ttf");
    ASSERT_TRUE(testing::Unpack(WritePngFile(kept, Pixmap(2, 2, 0xFF00FF00u), options), error)) << error;
    ASSERT_TRUE(testing::Unpack(ReadRememberedLogo(kept), logo, error)) << error;
    EXPECT_EQ(logo.Title, u"Kept");
}

} // namespace
} // namespace glyphmint
