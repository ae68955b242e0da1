// The bundled render fonts (fonts/, filled by scripts/install-fonts.sh from
// assets/fonts.txt): every face draws the Latin-1 letters and the usual
// punctuation, so no title word falls back to a missing-glyph box or to
// another face, whichever face the settings pick.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string SourceDir = GLYPHMINT_SOURCE_DIR;

// Printable ASCII (letters, digits, punctuation), the Latin-1 letters
// (without the multiplication and division signs) and the Latin-1
// punctuation a title may carry.
std::vector<char32_t> RequiredCharacters() {
    std::vector<char32_t> chars;
    for (char32_t c = 0x20; c <= 0x7e; ++c) chars.push_back(c);
    for (char32_t c = 0xc0; c <= 0xff; ++c) {
        if (c != 0xd7 && c != 0xf7) chars.push_back(c);
    }
    for (char32_t c : {0xa1, 0xab, 0xbb, 0xbf}) chars.push_back(c);
    return chars;
}

std::set<std::string> ListedFaces() {
    std::set<std::string> names;
    std::ifstream in(SourceDir + "/assets/fonts.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string package, source, name;
        if (line.empty() || line[0] == '#' || !(fields >> package >> source >> name)) continue;
        names.insert(name);
    }
    return names;
}

TEST(BundledFonts, EveryFaceCoversLatin1LettersAndPunctuation) {
    const std::set<std::string> listed = ListedFaces();
    EXPECT_GE(listed.size(), 25u) << "assets/fonts.txt lists too few faces";
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    std::set<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir + "/fonts", ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".ttf") continue;
        found.insert(name);
        FT_Face face = nullptr;
        if (FT_New_Face(library, entry.path().c_str(), 0, &face) != 0) {
            ADD_FAILURE() << name << " cannot be read";
            continue;
        }
        std::string missing;
        for (char32_t c : RequiredCharacters()) {
            if (FT_Get_Char_Index(face, c) == 0) {
                char code[16];
                std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(c));
                missing += code;
            }
        }
        EXPECT_EQ(missing, "") << name << " lacks" << missing;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    EXPECT_EQ(found, listed) << "fonts/ does not hold the faces of assets/fonts.txt; run scripts/install-fonts.sh";
}

} // namespace
