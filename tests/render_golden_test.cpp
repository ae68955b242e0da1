// Golden renders: whole logos for fixed titles and settings, hashed and
// compared with the table in tests/golden_renders.txt. A change to any pixel
// shows up here and must be explained in the commit that updates the table.
//
// Each row names the face it is drawn in: the render runs on a folder holding
// only a link to that face of the repository's fonts/ (filled by
// scripts/install-fonts.sh), so adding or removing other faces, or the order
// the file system lists them in, changes no row. A row may name faces to fall
// back on after its face, "Main.ttf+Fallback.ttf", each from fonts/ or
// fallback/: they are linked beside it and named to the render, which then
// searches no other face. Run with GLYPHMINT_PRINT_GOLDEN=1 to print the
// table for the current code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/png_io.h"
#include "platform_test_support.h"
#include "render/renderer.h"
#include "text/unicode.h"

namespace glyphmint {
namespace {

const std::string SourceDir = GLYPHMINT_SOURCE_DIR;

uint64_t HashPixmap(const Pixmap& pixmap) {
    // FNV-1a over the size and every pixel's four bytes.
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](uint32_t word) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (word >> shift) & 255u;
            hash *= 1099511628211ull;
        }
    };
    mix(static_cast<uint32_t>(pixmap.Width));
    mix(static_cast<uint32_t>(pixmap.Height));
    for (uint32_t pixel : pixmap.Pixels) mix(pixel);
    return hash;
}

struct GoldenCase {
    int32_t Scale = 1;
    std::string Code;
    std::string Title;
    std::string Font;
    std::string Hash;
};

std::vector<GoldenCase> ReadTable() {
    std::vector<GoldenCase> cases;
    std::ifstream in(SourceDir + "/tests/golden_renders.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        GoldenCase c;
        std::string scale;
        std::getline(fields, scale, '\t');
        std::getline(fields, c.Code, '\t');
        std::getline(fields, c.Title, '\t');
        std::getline(fields, c.Font, '\t');
        std::getline(fields, c.Hash, '\t');
        c.Scale = std::stoi(scale);
        cases.push_back(c);
    }
    return cases;
}

TEST(GoldenRenders, WholeLogosMatchTheCheckedInHashes) {
    const std::vector<GoldenCase> cases = ReadTable();
    ASSERT_GE(cases.size(), 10u) << "tests/golden_renders.txt is missing or short";
    const bool print = std::getenv("GLYPHMINT_PRINT_GOLDEN") != nullptr;

    LogoAssets assets;
    std::string error;
    ASSERT_TRUE(testing::Unpack(LoadPaletteTable(SourceDir + "/colours.png"), assets.Palette, error)) << error;
    RenderScratch scratch;

    for (const GoldenCase& c : cases) {
        std::vector<std::string> faces;
        std::istringstream names(c.Font);
        for (std::string name; std::getline(names, name, '+');) faces.push_back(name);
        ASSERT_FALSE(faces.empty()) << "a row names no face";
        testing::ScratchDir fonts;
        testing::ScratchDir noFallback;
        for (const std::string& name : faces) {
            std::filesystem::path face = SourceDir + "/fonts/" + name;
            if (!std::filesystem::is_regular_file(face)) face = SourceDir + "/fallback/" + name;
            ASSERT_TRUE(std::filesystem::is_regular_file(face)) << name << " is missing; run scripts/install-fonts.sh";
            std::filesystem::create_symlink(face, fonts.Path() / name);
        }
        assets.FontsDir = fonts.Slash();
        assets.FallbackDir = noFallback.Slash();
        const Result<SettingsCode> parsed = ParseSettingsCode(c.Code);
        ASSERT_TRUE(parsed) << parsed.Error();
        LogoRequest request;
        if (faces.size() > 1) {
            request.FontFile = faces.front();
            request.FallbackFaces.assign(faces.begin() + 1, faces.end());
        }
        request.Settings = parsed->Settings;
        request.Title = Utf8ToUtf16(c.Title);
        request.Scale = c.Scale;
        const LogoImage image = RenderLogoImage(request, assets, scratch);
        char hash[24];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(HashPixmap(image.Pixels)));
        if (print) std::printf("%d\t%s\t%s\t%s\t%s\n", c.Scale, c.Code.c_str(), c.Title.c_str(), c.Font.c_str(), hash);
        if (hash == c.Hash) continue;
        // The render is kept where the build runs, named by the hash it was
        // expected to have, so the difference can be looked at.
        const std::string kept = "golden-" + c.Hash + "-got-" + hash + ".png";
        const bool written = testing::Unpack(WritePngFile(kept, image.Pixels), error);
        ADD_FAILURE() << "scale " << c.Scale << " settings " << c.Code << " title \"" << c.Title << "\": hash "
                      << hash << ", expected " << c.Hash << "; "
                      << (written ? "the render is in " + std::filesystem::absolute(kept).string()
                                  : "the render could not be kept: " + error);
    }
}

} // namespace
} // namespace glyphmint
