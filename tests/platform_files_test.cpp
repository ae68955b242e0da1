#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/files.h"
#include "platform_test_support.h"

namespace glyphmint {
namespace {

using testing::ScratchDir;
using testing::WriteWholeFile;

std::vector<std::string> ListAll(DirectoryListing& listing) {
    std::vector<std::string> names;
    for (std::string name = listing.Next(); !name.empty(); name = listing.Next()) names.push_back(name);
    return names;
}

TEST(DirectoryListing, GivesEveryEntryInTheFileSystemsOrder) {
    ScratchDir dir;
    for (const char* name : {"b.TTF", "a.ttf", "notes.txt", "z.ttf", "m.ttf", "k.otf"}) {
        WriteWholeFile(dir.Path(name), std::string("x"));
    }
    std::filesystem::create_directory(dir.Path("sub.ttf"));
    std::filesystem::create_directory(dir.Path("folder"));

    DirectoryListing listing(dir.Path());
    ASSERT_TRUE(listing.IsOpen());
    const std::vector<std::string> names = ListAll(listing);
    // Exhausted stays exhausted.
    EXPECT_EQ(listing.Next(), "");
    EXPECT_EQ(listing.Next(), "");

    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{".", "..", "a.ttf", "b.TTF", "folder", "k.otf", "m.ttf", "notes.txt",
                                                "sub.ttf", "z.ttf"}));

    // Not sorted by us: the real entries come in the order the file system
    // gives them, which is also the order of the standard library's walk.
    std::vector<std::string> real;
    for (const std::string& n : names)
        if (n != "." && n != "..") real.push_back(n);
    std::vector<std::string> system;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) system.push_back(entry.path().filename());
    EXPECT_EQ(real, system);

    // Opening again starts over from the first entry.
    ASSERT_TRUE(listing.Open(dir.Path()));
    EXPECT_EQ(ListAll(listing), names);
    listing.Close();
    EXPECT_FALSE(listing.IsOpen());
    EXPECT_EQ(listing.Next(), "");
}

TEST(DirectoryListing, FolderThatCannotBeOpenedListsNothing) {
    ScratchDir dir;
    WriteWholeFile(dir.Path("file"), std::string("x"));
    for (const std::string& path : {dir.Path("absent"), dir.Path("file"), std::string()}) {
        DirectoryListing listing;
        EXPECT_FALSE(listing.Open(path)) << path;
        EXPECT_FALSE(listing.IsOpen());
        EXPECT_EQ(listing.Next(), "") << path;
    }
    // A failed open also closes what was open before.
    DirectoryListing listing(dir.Path());
    ASSERT_TRUE(listing.IsOpen());
    EXPECT_FALSE(listing.Open(dir.Path("absent")));
    EXPECT_EQ(listing.Next(), "");
}

TEST(FileTests, ExistenceAndFolders) {
    ScratchDir dir;
    WriteWholeFile(dir.Path("file.png"), std::string("x"));
    std::filesystem::create_directory(dir.Path("Output"));
    std::filesystem::create_symlink(dir.Path("Output"), dir.Path("link"));
    const struct {
        std::string Path;
        bool Exists, Folder;
    } cases[] = {
        {dir.Path("file.png"), true, false},
        {dir.Path("Output"), true, true},
        {dir.Path("Output/"), true, true},
        {dir.Path("link"), true, true},
        {dir.Path("absent"), false, false},
        {dir.Path("file.png/inside"), false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExists(c.Path), c.Exists) << c.Path;
        EXPECT_EQ(IsDirectory(c.Path), c.Folder) << c.Path;
    }
}

} // namespace
} // namespace glyphmint
