// The text path for words the 16-bit glyph walk cannot draw: fallback
// faces, composed accents, shaping, right-to-left order and colour emoji,
// rendered whole through RenderLogoImage with the repository's fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fast_path_test_support.h"
#include "platform/canvas.h"
#include "platform_test_support.h"
#include "render/effects/keying.h"
#include "render/renderer.h"
#include "text/unicode.h"

namespace glyphmint {
namespace {

// No shadow, no cut between words: the title is one word, and only its own
// pixels are in the logo.
constexpr const char* OneWordCode = "0.1.9.9.52992312.87366946.6480894.000000000000000000000";

class TextPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string repo = testing::RepositoryDir();
        if (!std::filesystem::is_regular_file(repo + "/fallback/NotoColorEmoji.ttf") ||
            !std::filesystem::is_regular_file(repo + "/fonts/Breip.ttf")) {
            GTEST_SKIP() << "fonts/ or fallback/ is not filled; run scripts/install-fonts.sh";
        }
        std::string error;
        ASSERT_TRUE(testing::Unpack(LoadPaletteTable(repo + "/colours.png"), assets_.Palette, error)) << error;
        assets_.FontsDir = repo + "/fonts/";
        assets_.FallbackDir = repo + "/fallback/";
        assets_ = WithFontCatalogue(assets_);
    }

    LogoRequest Request(const std::string& title) const {
        LogoRequest request;
        const Result<SettingsCode> parsed = ParseSettingsCode(OneWordCode);
        EXPECT_TRUE(parsed) << parsed.Error();
        if (parsed) request.Settings = parsed->Settings;
        request.Title = Utf8ToUtf16(title);
        request.Scale = 2;
        // Breip has Latin-1 only: é but no combining acute, no Greek.
        request.FontFile = "Breip.ttf";
        request.WantOwners = true;
        return request;
    }

    LogoImage Render(const LogoRequest& request) {
        RenderScratch scratch;
        return RenderLogoImage(request, assets_, scratch);
    }

    LogoAssets assets_;
};

// 8-connected groups of the pixels the owner map gives to word `position`.
int CountInkComponents(const LogoImage& image, int32_t position) {
    const int32_t width = image.Pixels.Width;
    const int32_t height = image.Pixels.Height;
    std::vector<uint8_t> seen(image.Owners.size(), 0);
    int components = 0;
    for (size_t start = 0; start < image.Owners.size(); ++start) {
        if (image.Owners[start] != position + 1 || seen[start]) continue;
        ++components;
        std::vector<size_t> stack{start};
        seen[start] = 1;
        while (!stack.empty()) {
            const size_t at = stack.back();
            stack.pop_back();
            const int32_t x = static_cast<int32_t>(at % static_cast<size_t>(width));
            const int32_t y = static_cast<int32_t>(at / static_cast<size_t>(width));
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const size_t next = static_cast<size_t>(ny) * static_cast<size_t>(width) + static_cast<size_t>(nx);
                    if (image.Owners[next] == position + 1 && !seen[next]) {
                        seen[next] = 1;
                        stack.push_back(next);
                    }
                }
            }
        }
    }
    return components;
}

struct ScriptCase {
    const char* Name;
    const char* Title;
    bool RightToLeft = false;
    bool Joined = false; // letters join: fewer ink pieces than letters
    bool Emoji = false;
};

TEST_F(TextPathTest, EveryScriptIsDrawnWholeAndTheSameEveryWay) {
    const ScriptCase cases[] = {
        {"decomposed accents", "e\xCC\x81te\xCC\x81"},
        {"Greek", "Ωμέγα"},
        {"Cyrillic", "Привет"},
        {"Hebrew", "שלום", true},
        {"Arabic", "سلام", true, true},
        {"Devanagari", "नमस्ते"},
        {"Thai", "สวัสดี"},
        {"CJK", "東京"},
        {"emoji", "🦊", false, false, true},
        // DejaVu in fonts/ has a plain outline of it: the colour face wins.
        {"emoji a font has in outline", "😀", false, false, true},
        {"ZWJ family", "👨‍👩‍👧", false, false, true},
        {"flag", "🇫🇷", false, false, true},
        {"mixed", "Café Ωmega 東京 😀 שלום"},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.Name);
        LogoRequest request = Request(c.Title);
        request.FallbackSearch = true;
        const LogoImage image = Render(request);
        ASSERT_TRUE(image.Drawn());
        EXPECT_TRUE(image.MissingGlyphs.empty()) << CodePointName(image.MissingGlyphs.front());
        ASSERT_EQ(image.Words.size(), 1u);
        const WordGeometry& word = image.Words[0];
        EXPECT_TRUE(word.Visible());
        for (const CharacterBox& character : word.Characters) {
            EXPECT_TRUE(character.Drawn) << CodePointName(character.Code);
            EXPECT_LE(character.Face, static_cast<int32_t>(image.FallbackFaces.size()));
        }

        request.Path = RenderPath::Straightforward;
        EXPECT_EQ(Render(request).Pixels.Pixels, image.Pixels.Pixels) << "straightforward path differs";

        // The faces the logo names, without the search, choose alike.
        LogoRequest named = Request(c.Title);
        named.FallbackFaces = image.FallbackFaces;
        const LogoImage replayed = Render(named);
        EXPECT_EQ(replayed.Pixels.Pixels, image.Pixels.Pixels) << "named faces draw otherwise";
        EXPECT_EQ(replayed.FallbackFaces, image.FallbackFaces);

        if (c.RightToLeft) {
            // Read from the right: the first cluster is the rightmost.
            const auto first = std::find_if(word.Characters.begin(), word.Characters.end(),
                                            [](const CharacterBox& box) { return box.Index == 0; });
            ASSERT_NE(first, word.Characters.end());
            EXPECT_EQ(first - word.Characters.begin(), static_cast<ptrdiff_t>(word.Characters.size()) - 1);
            for (const CharacterBox& other : word.Characters) EXPECT_LE(other.Box.X0, first->Box.X0);
        }
        if (c.Joined) {
            EXPECT_LT(CountInkComponents(image, 0), static_cast<int>(CodePoints(word.Text).size()));
        }
        if (c.Emoji) {
            std::set<uint32_t> colours;
            for (size_t i = 0; i < image.Owners.size(); ++i) {
                if (image.Owners[i] == 1) colours.insert(image.Pixels.Pixels[i]);
            }
            EXPECT_GT(colours.size(), 8u) << "an emoji is drawn in its own colours";
            EXPECT_EQ(word.Characters.size(), 1u) << "one emoji sequence is one character";
        }
    }
}

TEST_F(TextPathTest, DecomposedAccentsAreComposedWhereTheFontHasTheLetter) {
    // Even without any fallback face: Breip lacks U+0301 but has é.
    const LogoImage image = Render(Request("e\xCC\x81te\xCC\x81"));
    EXPECT_TRUE(image.MissingGlyphs.empty());
    EXPECT_TRUE(image.FallbackFaces.empty());
    ASSERT_EQ(image.Words[0].Characters.size(), 3u);
    EXPECT_EQ(image.Words[0].Characters[0].Text, u"\u00e9");
    EXPECT_EQ(image.Words[0].Characters[0].Face, 0);
}

TEST_F(TextPathTest, WithoutFallbackALostCharacterIsReportedAsBefore) {
    const LogoImage image = Render(Request("Ωmega"));
    EXPECT_EQ(image.MissingGlyphs, std::vector<char32_t>{U'Ω'});
    EXPECT_TRUE(image.FallbackFaces.empty());
    EXPECT_FALSE(image.Words[0].Characters[0].Drawn);
}

TEST_F(TextPathTest, ALatinTitleDrawsTheSameWithAndWithoutTheSearch) {
    LogoRequest request = Request("Café Über Naïve");
    request.FontFile = "Vollkorn-BoldItalic.ttf";
    const LogoImage plain = Render(request);
    request.FallbackSearch = true;
    const LogoImage searched = Render(request);
    EXPECT_EQ(searched.Pixels.Pixels, plain.Pixels.Pixels);
    EXPECT_TRUE(searched.FallbackFaces.empty());
    ASSERT_EQ(searched.Words.size(), plain.Words.size());
    for (size_t w = 0; w < plain.Words.size(); ++w) {
        ASSERT_EQ(searched.Words[w].Characters.size(), plain.Words[w].Characters.size());
        for (size_t c = 0; c < plain.Words[w].Characters.size(); ++c) {
            const CharacterBox& a = plain.Words[w].Characters[c];
            const CharacterBox& b = searched.Words[w].Characters[c];
            EXPECT_EQ(a.Box, b.Box);
            EXPECT_EQ(a.Text, b.Text);
            EXPECT_EQ(a.VisiblePixels, b.VisiblePixels);
        }
    }
}

TEST_F(TextPathTest, CoveringFontsGiveWayToAFontWithEveryCharacter) {
    LogoRequest request = Request("Ωmega");
    request.FontFile.clear();
    const std::vector<std::string>& listed = assets_.Fonts->TrueTypeNames();
    const auto breip = std::find(listed.begin(), listed.end(), "Breip.ttf");
    ASSERT_NE(breip, listed.end());
    request.Settings[FontIndex] = static_cast<int32_t>(breip - listed.begin()) + 1;
    const LogoImage picked = Render(request);
    request.CoveringFonts = true;
    const LogoImage covering = Render(request);
    EXPECT_FALSE(picked.MissingGlyphs.empty());
    EXPECT_NE(covering.FontFile, picked.FontFile);
    EXPECT_TRUE(covering.MissingGlyphs.empty());
    EXPECT_TRUE(covering.FallbackFaces.empty());
    // A title the picked font covers keeps it.
    request.Title = u"omega";
    EXPECT_EQ(Render(request).FontFile, picked.FontFile);
}

TEST(CanvasGlyphs, ColourGlyphsKeepTheirColoursAndSurviveKeying) {
    Glyph glyph;
    glyph.Present = true;
    glyph.Width = 3;
    glyph.Rows = 1;
    glyph.Coverage = {255, 255, 100};
    glyph.Colour = {0xFF000000u, 0xFF12AB34u, 0x64FFFFFFu};
    glyph.Ink = {0, 0, 2, 1};
    Canvas canvas(8, 2);
    canvas.SetColour(200, 0, 0);
    canvas.DrawGlyph(glyph, 1, 1);
    const uint32_t* row = canvas.Buffer().Row(1);
    EXPECT_EQ(row[1], 0xFF010101u); // black kept just above the key
    EXPECT_EQ(row[2], 0xFF12AB34u);
    EXPECT_EQ(row[3], 0xFF000000u); // under the mask threshold
    uint32_t keyed[8];
    KeyRow(row, keyed, 8);
    EXPECT_NE(keyed[1], 0u);
    canvas.DrawGlyph(glyph, 1, 0, true); // in the word's colour
    EXPECT_EQ(canvas.Buffer().Row(0)[1], 0xFFC80000u);
    EXPECT_EQ(canvas.Buffer().Row(0)[2], 0xFFC80000u);
}

} // namespace
} // namespace glyphmint
