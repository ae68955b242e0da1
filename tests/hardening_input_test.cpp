// Files that users put together by hand: the palette sheet and the fonts
// folder. Every shape of damage must end in the described outcome or in a
// clear error that names the file, never in a crash, a hang or a half-filled
// table.
#include <gtest/gtest.h>

#include <png.h>

#include <csetjmp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/png_io.h"
#include "render/assets.h"
#include "app/desktop_render.h"
#include "render/renderer.h"
#include "png_test_support.h"
#include "render_test_support.h"

namespace glyphmint {
namespace {

namespace fs = std::filesystem;
using testing::Encode;
using testing::PackRow;
using testing::RawImage;
using testing::ScratchDir;

// ---- Palette sheets ----

// A sheet whose every sample is given by `sample(x, y, channel)`.
RawImage MakeSheet(int colourType, int bitDepth, int channels,
                   const std::function<uint32_t(uint32_t, uint32_t, int)>& sample) {
    RawImage image;
    image.Width = 8;
    image.Height = 32;
    image.ColourType = colourType;
    image.BitDepth = bitDepth;
    for (uint32_t y = 0; y < image.Height; ++y) {
        std::vector<uint32_t> samples;
        for (uint32_t x = 0; x < image.Width; ++x) {
            for (int c = 0; c < channels; ++c) samples.push_back(sample(x, y, c));
        }
        image.Rows.push_back(PackRow(samples, bitDepth));
    }
    return image;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(PaletteSheetInput, EveryShapeLoadsExactlyOrFailsNamingTheFile) {
    // 16-bit samples are written as v * 257, whose high byte is v, so both
    // ways of cutting 16 bits to 8 give the same colour.
    const auto wide = [](uint32_t v) { return v * 257u; };
    RawImage palette4 = MakeSheet(PNG_COLOR_TYPE_PALETTE, 4, 1, [](uint32_t x, uint32_t y, int) { return (x + y) % 16; });
    for (int i = 0; i < 16; ++i) {
        palette4.Palette.push_back(png_color{static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i),
                                             static_cast<png_byte>(i * 3)});
    }
    palette4.PaletteAlpha = {255, 10, 200}; // entries 3..15 stay opaque
    RawImage grey8 = MakeSheet(PNG_COLOR_TYPE_GRAY, 8, 1, [](uint32_t x, uint32_t y, int) { return x * 30 + y; });
    RawImage grey2 = MakeSheet(PNG_COLOR_TYPE_GRAY, 2, 1, [](uint32_t x, uint32_t y, int) { return (x + y) % 4; });
    RawImage rgb16 = MakeSheet(PNG_COLOR_TYPE_RGB, 16, 3, [&](uint32_t x, uint32_t y, int c) {
        return wide(c == 0 ? x * 31 : c == 1 ? y * 8 : 200);
    });
    RawImage greyAlpha16 = MakeSheet(PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2, [&](uint32_t x, uint32_t y, int c) {
        return wide(c == 0 ? y * 7 : x * 36);
    });
    RawImage tiny = MakeSheet(PNG_COLOR_TYPE_RGB, 8, 3, [](uint32_t, uint32_t, int) { return 255u; });
    tiny.Width = tiny.Height = 1;
    tiny.Rows.resize(1);
    tiny.Rows[0].resize(3);
    const std::vector<uint8_t> whole = Encode(rgb16);

    struct Case {
        const char* Name;
        std::function<void(const fs::path&)> Write; // nothing written: the file is missing
        bool Loads;
        // On success: the entry of palette y, colour x for a few (x, y).
        std::function<uint32_t(uint32_t x, uint32_t y)> Expected;
    };
    const Case cases[] = {
        {"missing", nullptr, false, nullptr},
        {"empty", [](const fs::path& p) { WriteBytes(p, {}); }, false, nullptr},
        {"not a PNG", [](const fs::path& p) { std::ofstream(p) << "GIF89a, or any other text"; }, false, nullptr},
        {"truncated", [&](const fs::path& p) { WriteBytes(p, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2))); },
         false, nullptr},
        {"1 x 1", [&](const fs::path& p) { WriteBytes(p, Encode(tiny)); }, false, nullptr},
        {"folder named like the sheet", [](const fs::path& p) { fs::create_directory(p); }, false, nullptr},
        {"16-bit RGB", [&](const fs::path& p) { WriteBytes(p, Encode(rgb16)); }, true,
         [](uint32_t x, uint32_t y) { return MakeArgb(255, x * 31, y * 8, 200); }},
        {"16-bit grey with alpha", [&](const fs::path& p) { WriteBytes(p, Encode(greyAlpha16)); }, true,
         [](uint32_t x, uint32_t y) { return MakeArgb(x * 36, y * 7, y * 7, y * 7); }},
        {"4-bit palette with transparency", [&](const fs::path& p) { WriteBytes(p, Encode(palette4)); }, true,
         [](uint32_t x, uint32_t y) {
             const uint32_t i = (x + y) % 16;
             return MakeArgb(i == 1 ? 10 : i == 2 ? 200 : 255, i * 16, 255 - i, i * 3);
         }},
        {"8-bit grey", [&](const fs::path& p) { WriteBytes(p, Encode(grey8)); }, true,
         [](uint32_t x, uint32_t y) { return MakeArgb(255, x * 30 + y, x * 30 + y, x * 30 + y); }},
        {"2-bit grey", [&](const fs::path& p) { WriteBytes(p, Encode(grey2)); }, true,
         [](uint32_t x, uint32_t y) {
             const uint32_t level = (x + y) % 4 * 85; // 2-bit levels spread over 0..255
             return MakeArgb(255, level, level, level);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDir dir;
        const fs::path path = dir.Path() / "colours.png";
        if (c.Write) c.Write(path);
        PaletteTable table;
        table.fill(-1);
        std::string error;
        const bool loaded = testing::Unpack(LoadPaletteTable(path.string()), table, error);
        ASSERT_EQ(loaded, c.Loads) << error;
        if (!loaded) {
            EXPECT_NE(error.find(path.string()), std::string::npos) << error;
            // Nothing half-filled: the table is as it was.
            for (const int32_t entry : table) ASSERT_EQ(entry, -1);
            continue;
        }
        for (uint32_t y = 0; y < 32; ++y) {
            for (uint32_t x = 0; x < 8; ++x) {
                EXPECT_EQ(static_cast<uint32_t>(table[y * 8 + x]), c.Expected(x, y)) << x << ", " << y;
            }
        }
        for (size_t i = 256; i < table.size(); ++i) ASSERT_EQ(table[i], 0) << i;
    }
}

// ---- The fonts folder ----

SettingsVector WordSettings() {
    SettingsVector settings;
    settings[FontIndex] = 1;
    settings[PaletteIndex] = 2;
    settings[LayoutSeed] = 5150;
    settings[ColourSeed] = 31;
    settings[LayerSeed] = 8;
    settings[ShadowKind] = 1;
    settings[ShadowSize] = 2;
    settings[FirstGapFlag] = 1;
    return settings;
}

Pixmap RenderWith(const std::string& fontsDir, const std::u16string& title, RenderPath path) {
    LogoState state;
    state.FontsDir = fontsDir;
    state.Palette = testing::BrightPalette();
    state.MakePreview = false;
    state.Path = path;
    state.CurrentSettings = WordSettings();
    state.Title = title;
    Canvas canvas;
    RenderHost host;
    host.Clock = [] { return 99u; };
    RenderLogo(state, canvas, host, 1, Saving::Preview, RenderMode::Current);
    return state.LogoPixmap;
}

std::vector<uint8_t> DejaVuBytes(const char* name) {
    std::ifstream in(std::string(testing::DejaVuDir) + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FontsFolderInput, UnusableFontsDrawInTheBuiltInFont) {
    const std::vector<uint8_t> sans = DejaVuBytes("DejaVuSans-Bold.ttf");
    ASSERT_GT(sans.size(), 10000u);
    std::vector<uint8_t> garbage(5000);
    uint32_t state = 1;
    for (uint8_t& b : garbage) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    std::vector<uint8_t> headerOnly(sans.begin(), sans.begin() + 1024); // table directory, no tables

    struct Case {
        const char* Name;
        std::function<void(const fs::path& fonts)> Arrange; // fonts/ itself is made only by the row
    };
    const Case cases[] = {
        {"missing folder", [](const fs::path&) {}},
        {"empty folder", [](const fs::path& f) { fs::create_directory(f); }},
        {"only .otf files",
         [&](const fs::path& f) {
             fs::create_directory(f);
             WriteBytes(f / "Sans.otf", sans);
             WriteBytes(f / "Sans.ttf.otf", sans);
         }},
        {"a folder named x.ttf", [](const fs::path& f) { fs::create_directories(f / "x.ttf"); }},
        {"a zero-byte .ttf",
         [](const fs::path& f) {
             fs::create_directory(f);
             WriteBytes(f / "empty.ttf", {});
         }},
        {"a corrupt .ttf",
         [&](const fs::path& f) {
             fs::create_directory(f);
             WriteBytes(f / "noise.ttf", garbage);
         }},
        {"a .ttf cut after its header",
         [&](const fs::path& f) {
             fs::create_directory(f);
             WriteBytes(f / "cut.ttf", headerOnly);
         }},
    };
    const std::u16string title = u"Broken Fonts";
    ScratchDir reference;
    const Pixmap builtIn = RenderWith((reference.Path() / "none").string() + "/", title, RenderPath::Straightforward);
    ASSERT_GT(testing::CountNonZero(builtIn), 100u); // the built-in font does draw the words

    for (const Case& c : cases) {
        for (const RenderPath path : {RenderPath::Fast, RenderPath::Straightforward}) {
            SCOPED_TRACE(std::string(c.Name) + (path == RenderPath::Fast ? ", fast path" : ", plain path"));
            ScratchDir dir;
            c.Arrange(dir.Path() / "fonts");
            ::testing::internal::CaptureStderr(); // the no-fonts warning is not this test's business
            const Pixmap logo = RenderWith(dir.Slash() + "fonts/", title, path);
            ::testing::internal::GetCapturedStderr();
            EXPECT_TRUE(logo == builtIn);
        }
    }
}

TEST(FontsFolderInput, CharactersTheFontLacksAreLeftOut) {
    ScratchDir dir;
    testing::CopyDejaVuFonts(dir.Path() / "fonts", {"DejaVuSans-Bold.ttf"});
    const std::string fonts = dir.Slash() + "fonts/";
    // DejaVu has no CJK: such characters have no width and draw nothing, and
    // the built-in font does not stand in for them.
    const std::unique_ptr<Font> font = Font::Load(fonts + "DejaVuSans-Bold.ttf", 20);
    ASSERT_NE(font, nullptr);
    for (const char16_t ch : std::u16string(u"漢字テ")) ASSERT_FALSE(font->GlyphFor(ch).Present);

    for (const RenderPath path : {RenderPath::Fast, RenderPath::Straightforward}) {
        SCOPED_TRACE(path == RenderPath::Fast ? "fast path" : "plain path");
        EXPECT_EQ(testing::CountNonZero(RenderWith(fonts, u"漢字 テ", path)), 0u);
        const Pixmap mixed = RenderWith(fonts, u"A漢B C字", path);
        EXPECT_GT(testing::CountNonZero(mixed), 100u);
        EXPECT_TRUE(mixed == RenderWith(fonts, u"AB C", path));
    }
}

TEST(FontsFolderInput, DamagedGlyphsMeasureAsTheyDrawAndDrawNothing) {
    // Found by fuzzing: damaged faces whose "A" loads at 480 pixels but
    // either fails to rasterise or claims to be some 30 ems across (a 282
    // million pixel bitmap, seconds to fill). Measuring, which does not
    // rasterise, once gave the first an advance that drawing did not, so the
    // word was placed for a width it never had. Each input is the fuzzer's:
    // a 7-byte header (size, pen, text length), the text, then the face.
    for (const char* name : {"found-glyph-loads-but-cannot-rasterise", "found-glyph-dozens-of-ems-across"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(GLYPHMINT_SOURCE_DIR) + "/tests/fuzz/corpus/font/" + name, std::ios::binary);
        const std::vector<uint8_t> input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(input.size(), 11u);
        const size_t textEnd = 7 + 2 * size_t{input[6]};
        const std::vector<uint8_t> face(input.begin() + static_cast<long>(textEnd), input.end());
        const std::unique_ptr<Font> measuring = Font::LoadFromMemory(face, 480);
        const std::unique_ptr<Font> drawing = Font::LoadFromMemory(face, 480);
        ASSERT_NE(measuring, nullptr);
        ASSERT_NE(drawing, nullptr);
        const Glyph& glyph = drawing->GlyphFor(u'A');
        EXPECT_TRUE(glyph.Present);
        EXPECT_GT(glyph.Advance, 0);
        EXPECT_TRUE(glyph.Coverage.empty()); // nothing to draw
        EXPECT_EQ(measuring->Advance(u'A'), glyph.Advance);
        EXPECT_EQ(measuring->TextWidth(u"AAgA"), 3 * glyph.Advance); // "g" has no glyph at all

        Canvas canvas;
        canvas.SelectFont(drawing.get());
        canvas.DrawText(u"AAgA", 10, 10);
        EXPECT_TRUE(canvas.Buffer() == Pixmap(Canvas::DefaultWidth, Canvas::DefaultHeight, 0xFF000000u));
    }
}

} // namespace
} // namespace glyphmint
