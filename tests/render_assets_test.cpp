#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <vector>

#include "platform/files.h"
#include "platform/png_io.h"
#include "render/assets.h"
#include "render_test_support.h"

namespace glyphmint {
namespace {

using testing::ScratchDir;

TEST(LadderFontSize, LaddersAtTheFourScales) {
    struct Case {
        int32_t Scale, Slot, Size;
    };
    const Case cases[] = {
        {1, 1, 13}, {1, 2, 15}, {1, 3, 16}, {1, 4, 18}, {1, 31, 58}, {1, 32, 60},
        {2, 1, 27}, {2, 2, 30}, {2, 32, 120}, {4, 1, 54}, {4, 32, 240}, {8, 1, 108}, {8, 32, 480},
    };
    for (const Case& c : cases) EXPECT_EQ(LadderFontSize(c.Slot, c.Scale), c.Size) << c.Scale << "/" << c.Slot;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(LoadPaletteTable, ReadsColumnsAsColoursAndRowsAsPalettes) {
    ScratchDir dir;
    // Larger than 8 x 32: pixels outside the sheet's area are ignored.
    Pixmap sheet(10, 33, 0xFF000000u);
    for (int32_t x = 0; x < 10; ++x) {
        for (int32_t y = 0; y < 33; ++y) sheet.SetPixel(x, y, MakeArgb(200, static_cast<uint32_t>(x), static_cast<uint32_t>(y), 7));
    }
    sheet.SetPixel(3, 5, 0xFFFF0000u);
    const std::string path = (dir.Path() / "sheet.png").string();
    std::string error;
    ASSERT_TRUE(testing::Unpack(WritePngFile(path, sheet), error)) << error;

    PaletteTable table;
    table.fill(-1);
    ASSERT_TRUE(testing::Unpack(LoadPaletteTable(path), table, error)) << error;
    EXPECT_EQ(static_cast<uint32_t>(table[43]), 0xFFFF0000u);
    EXPECT_EQ(static_cast<uint32_t>(table[31 * 8 + 7]), MakeArgb(200, 7, 31, 7));
    EXPECT_EQ(static_cast<uint32_t>(table[1 * 8 + 6]), MakeArgb(200, 6, 1, 7));
    for (size_t i = 256; i < table.size(); ++i) ASSERT_EQ(table[i], 0) << i;
}

TEST(LoadPaletteTable, SheetWithoutAlphaIsOpaque) {
    // The repository's own sheet is stored as RGB.
    PaletteTable table{};
    std::string error;
    ASSERT_TRUE(testing::Unpack(LoadPaletteTable(std::string(GLYPHMINT_SOURCE_DIR) + "/colours.png"), table, error)) << error;
    for (size_t i = 0; i < 256; ++i) ASSERT_EQ(static_cast<uint32_t>(table[i]) >> 24, 255u) << i;
}

TEST(LoadPaletteTable, BadSheetsFailWithTheFileName) {
    ScratchDir dir;
    const std::string missing = (dir.Path() / "missing.png").string();
    const std::string text = (dir.Path() / "text.png").string();
    WriteFile(text, "not a png at all");
    const std::string small = (dir.Path() / "small.png").string();
    std::string error;
    ASSERT_TRUE(testing::Unpack(WritePngFile(small, Pixmap(7, 32, 0xFFFFFFFFu)), error)) << error;
    const std::string shortSheet = (dir.Path() / "short.png").string();
    ASSERT_TRUE(testing::Unpack(WritePngFile(shortSheet, Pixmap(8, 31, 0xFFFFFFFFu)), error)) << error;

    for (const std::string& path : {missing, text, small, shortSheet}) {
        PaletteTable table{};
        error.clear();
        EXPECT_FALSE(testing::Unpack(LoadPaletteTable(path), table, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

// Matching names of `dir` in the file system's listing order, which the
// selection follows (it is not the order of creation).
std::vector<std::string> ListedTrueTypeNames(const std::string& dir, const std::vector<std::string>& candidates) {
    std::vector<std::string> names;
    DirectoryListing listing(dir);
    for (std::string entry = listing.Next(); !entry.empty(); entry = listing.Next()) {
        if (std::find(candidates.begin(), candidates.end(), entry) != candidates.end()) names.push_back(entry);
    }
    return names;
}

TEST(SelectFontFile, CountsTrueTypeEntriesCyclicallyInListingOrder) {
    ScratchDir dir;
    for (const char* name : {"a.ttf", "b.TTF", "x.otf", "a.ttf.bak", "ttf"}) WriteFile(dir.Path() / name, "x");
    const std::vector<std::string> order = ListedTrueTypeNames(dir.Slash(), {"a.ttf", "b.TTF"});
    ASSERT_EQ(order.size(), 2u);

    struct Case {
        int32_t Index;
        size_t Expected;
    };
    const Case cases[] = {{1, 0}, {2, 1}, {3, 0}, {1024, 1}, {5012, 1}, {5011, 0}, {0, 0}, {-7, 0},
                          {INT32_MIN, 0}, {INT32_MAX, 0}};
    for (const Case& c : cases) EXPECT_EQ(SelectFontFile(dir.Slash(), c.Index), order[c.Expected]) << c.Index;
}

TEST(SelectFontFile, SubFolderEndingInTtfMatches) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.Path() / "Folder.Ttf");
    EXPECT_EQ(SelectFontFile(dir.Slash(), 1), "Folder.Ttf");
    EXPECT_EQ(SelectFontFile(dir.Slash(), 77), "Folder.Ttf");
}

TEST(SelectFontFile, NoMatchingEntryGivesEmptyName) {
    ScratchDir dir;
    EXPECT_EQ(SelectFontFile(dir.Slash(), 1), "");
    WriteFile(dir.Path() / "x.otf", "x");
    WriteFile(dir.Path() / "a.ttf.bak", "x");
    EXPECT_EQ(SelectFontFile(dir.Slash(), 3000), "");
    EXPECT_EQ(SelectFontFile((dir.Path() / "nowhere").string() + "/", 1), "");
}

TEST(FontLadder, LoadsThirtyTwoSizesAndReleasesThem) {
    ScratchDir dir;
    testing::CopyDejaVuFonts(dir.Path(), {"DejaVuSans.ttf"});
    FontLadder ladder;
    LoadFontLadder(ladder, dir.Slash(), "DejaVuSans.ttf", 2);
    EXPECT_EQ(ladder.At(0), nullptr);
    EXPECT_EQ(ladder.At(33), nullptr);
    for (int32_t slot = 1; slot <= 32; ++slot) {
        ASSERT_NE(ladder.At(slot), nullptr) << slot;
        EXPECT_EQ(ladder.At(slot)->PixelSize(), LadderFontSize(slot, 2)) << slot;
    }
    ReleaseFontLadder(ladder);
    for (int32_t slot = 0; slot < 100; ++slot) EXPECT_EQ(ladder.At(slot), nullptr) << slot;
}

TEST(FontLadder, UnusableFileLeavesSlotsEmpty) {
    ScratchDir dir;
    WriteFile(dir.Path() / "broken.ttf", "definitely not a font");
    FontLadder ladder;
    LoadFontLadder(ladder, dir.Slash(), "broken.ttf", 1);
    for (int32_t slot = 1; slot <= 32; ++slot) EXPECT_EQ(ladder.At(slot), nullptr) << slot;
}

} // namespace
} // namespace glyphmint
