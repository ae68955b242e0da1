// Helpers shared by the render tests: a fonts folder made from the system's
// DejaVu faces, a bright palette, and small pixmap dumps for failure output.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/pixmap.h"
#include "platform_test_support.h"
#include "render/assets.h"
#include "render/renderer.h"
#include "state/settings.h"

namespace glyphmint::testing {

// Copies the named DejaVu faces into `dir`.
inline void CopyDejaVuFonts(const std::filesystem::path& dir, const std::vector<std::string>& names) {
    std::filesystem::create_directories(dir);
    for (const std::string& name : names) {
        std::filesystem::copy_file(DejaVuDir + name, dir / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// A palette table whose 32 rows all hold the same eight bright colours, so
// every word is visible whatever PaletteIndex says.
inline PaletteTable BrightPalette() {
    const int32_t colours[8] = {
        static_cast<int32_t>(0xFFE63946u), static_cast<int32_t>(0xFFF1FAEEu), static_cast<int32_t>(0xFFA8DADCu),
        static_cast<int32_t>(0xFF457B9Du), static_cast<int32_t>(0xFFFFB703u), static_cast<int32_t>(0xFFFB8500u),
        static_cast<int32_t>(0xFF8ECAE6u), static_cast<int32_t>(0xFF2A9D8Fu),
    };
    PaletteTable table{};
    for (int p = 0; p < 32; ++p) {
        for (int i = 0; i < 8; ++i) table[static_cast<size_t>(p * 8 + i)] = colours[i];
    }
    return table;
}

// The core's render alone: a fonts folder of the named DejaVu faces, the
// bright palette and a scratch.
struct DejaVuRender {
    ScratchDir Dir;
    LogoAssets Assets;
    RenderScratch Scratch;

    explicit DejaVuRender(const std::vector<std::string>& fonts) {
        CopyDejaVuFonts(Dir.Path() / "fonts", fonts);
        Assets.FontsDir = Dir.Slash() + "fonts/";
        Assets.Palette = BrightPalette();
    }
};

// A logo whose words palette row 30 of the shipped palettes draws black, so
// that the keying takes them out whole: the shipped palette, the code's
// shipped font alone in a folder, and the request at scale 1.
struct BlackWordsLogo {
    ScratchDir Fonts;
    LogoAssets Assets;
    LogoRequest Request;

    BlackWordsLogo() {
        const std::string source = GLYPHMINT_SOURCE_DIR;
        std::string error;
        EXPECT_TRUE(Unpack(LoadPaletteTable(source + "/colours.png"), Assets.Palette, error)) << error;
        std::filesystem::create_symlink(source + "/fonts/Eurofurence-Bold.ttf", Fonts.Path() / "Eurofurence-Bold.ttf");
        Assets.FontsDir = Fonts.Slash();
        const Result<SettingsCode> code =
            ParseSettingsCode("1.2.3893.30.2530102.7956960.7620961.000111001111000110100@Eurofurence-Bold.ttf");
        EXPECT_TRUE(code) << code.Error();
        if (code) {
            Request.Settings = code->Settings;
            Request.FontFile = code->FontFile;
        }
        Request.Title = u"Mistaking of the Hand";
    }
};

// The alpha channel of a small pixmap as rows of hex bytes ("." for 0), for
// failure messages.
inline std::string DumpAlpha(const Pixmap& pixmap) {
    std::string out = "\n";
    for (int32_t y = 0; y < pixmap.Height; ++y) {
        for (int32_t x = 0; x < pixmap.Width; ++x) {
            char cell[8];
            const unsigned alpha = AlphaOf(pixmap.GetPixel(x, y));
            std::snprintf(cell, sizeof cell, alpha == 0 ? "  ." : " %02x", alpha);
            out += cell;
        }
        out += "\n";
    }
    return out;
}

// Where two pixmaps first differ, for failure messages; the alpha grids too
// when they are small enough to read.
inline std::string Difference(const Pixmap& got, const Pixmap& expected) {
    if (got.Width != expected.Width || got.Height != expected.Height) {
        return "size " + std::to_string(got.Width) + "x" + std::to_string(got.Height) + " instead of " +
               std::to_string(expected.Width) + "x" + std::to_string(expected.Height);
    }
    for (int32_t y = 0; y < got.Height; ++y) {
        for (int32_t x = 0; x < got.Width; ++x) {
            if (got.GetPixel(x, y) == expected.GetPixel(x, y)) continue;
            char text[96];
            std::snprintf(text, sizeof text, "first difference at (%d, %d): %08x instead of %08x", x, y,
                          got.GetPixel(x, y), expected.GetPixel(x, y));
            std::string out = text;
            if (got.Width <= 40 && got.Height <= 40) {
                out += "\ngot:" + DumpAlpha(got) + "expected:" + DumpAlpha(expected);
            }
            return out;
        }
    }
    return "no difference";
}

inline size_t CountNonZero(const Pixmap& pixmap) {
    size_t count = 0;
    for (uint32_t p : pixmap.Pixels) count += p != 0;
    return count;
}

} // namespace glyphmint::testing
