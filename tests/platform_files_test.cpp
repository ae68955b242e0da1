/*
 * Exercises the platform's file helpers on real entries in scratch folders: listing a directory,
 * testing what a path names, and writing files that either refuse or replace an existing name. The
 * write tests read results back through ContentOf and compare the folder's full contents through
 * EntriesOf, so a leftover temporary file shows up as an extra name. Each test builds the entries
 * it needs in its own ScratchDir and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform_test_support.h"

namespace glyphmint {
namespace {

using testing::ScratchDir;
using testing::WriteWholeFile;

// Calls Next until it returns an empty name, which marks the end and cannot be confused with an
// entry. The listing is left exhausted, so a second call gives nothing until Open is called again.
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
    // A folder named like a font must be listed as well: the listing filters neither by type nor
    // by extension.
    std::filesystem::create_directory(dir.Path("sub.ttf"));
    std::filesystem::create_directory(dir.Path("folder"));

    DirectoryListing listing(dir.Path());
    ASSERT_TRUE(listing.IsOpen());
    const std::vector<std::string> names = ListAll(listing);
    // Exhausted stays exhausted.
    EXPECT_EQ(listing.Next(), "");
    EXPECT_EQ(listing.Next(), "");

    // Sorting a copy checks which names came without depending on their order; the original order
    // is still needed for the comparisons further down.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{".", "..", "a.ttf", "b.TTF", "folder", "k.otf", "m.ttf", "notes.txt",
                                                "sub.ttf", "z.ttf"}));

    // Not sorted by us: the real entries come in the order the file system
    // gives them, which is also the order of the standard library's walk.
    std::vector<std::string> real;
    // The standard iterator skips the two dot entries, so they have to be taken out here before
    // the orders can be compared.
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
    // Three ways to fail: nothing at the path, a plain file where a folder is needed, and no path
    // at all.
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
    // Nothing had been read from the first folder yet, so if it were still open, this call would
    // return one of its entries.
    EXPECT_EQ(listing.Next(), "");
}

TEST(FileTests, ExistenceAndFolders) {
    ScratchDir dir;
    WriteWholeFile(dir.Path("file.png"), std::string("x"));
    std::filesystem::create_directory(dir.Path("Output"));
    std::filesystem::create_symlink(dir.Path("Output"), dir.Path("link"));
    // A trailing slash and a link must both lead to the folder, while a path that goes through a
    // plain file names nothing.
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

// Walks the folder with the standard library and not with DirectoryListing, so the write tests do
// not depend on that class. Sorting makes the result comparable with a fixed list.
std::vector<std::string> EntriesOf(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Returns the bytes as text, or the error in parentheses, so that a failed read appears as a
// mismatch that shows its reason.
std::string ContentOf(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!testing::Unpack(ReadFileBytes(path), bytes, error)) return "(" + error + ")";
    return std::string(bytes.begin(), bytes.end());
}

TEST(WriteNewFile, NeverReplacesAnExistingEntryAndLeavesNoTemporaryFile) {
    ScratchDir dir;
    WriteWholeFile(dir.Path("mine.png"), std::string("the user's own file"));
    std::filesystem::create_directory(dir.Path("folder"));
    // A link to nowhere is an entry too: writing through it would create a
    // file somewhere else.
    std::filesystem::create_symlink(dir.Path("elsewhere"), dir.Path("dangling"));
    const struct {
        const char* Name;
        std::optional<WriteOutcome> Outcome; // none: the write failed
        const char* ErrorPart;
    } cases[] = {
        {"new.png", WriteOutcome::Written, ""},
        {"mine.png", WriteOutcome::Taken, ""},
        {"folder", WriteOutcome::Taken, ""},
        {"dangling", WriteOutcome::Taken, ""},
        {"missing/new.png", std::nullopt, "cannot create"},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("written as ") + c.Name;
        const Result<WriteOutcome> written = WriteNewFile(dir.Path(c.Name), text.data(), text.size());
        // Taken counts as success, not as an error; only the case without an outcome, where the
        // parent folder is missing, expects Ok to be false.
        ASSERT_EQ(written.Ok(), c.Outcome.has_value()) << c.Name << ": " << written.Error();
        if (written) {
            EXPECT_EQ(*written, *c.Outcome) << c.Name;
        }
        EXPECT_NE(written.Error().find(c.ErrorPart), std::string::npos) << c.Name << ": " << written.Error();
    }
    EXPECT_EQ(ContentOf(dir.Path("new.png")), "written as new.png");
    EXPECT_EQ(ContentOf(dir.Path("mine.png")), "the user's own file");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("elsewhere")));
    // The exact list shows that no temporary file stayed and that the failed write did not create
    // its missing parent folder.
    EXPECT_EQ(EntriesOf(dir), (std::vector<std::string>{"dangling", "folder", "mine.png", "new.png"}));
}

TEST(WriteNewFile, OfWritersRacingForOneNameExactlyOneWinsAndItsFileIsWhole) {
    ScratchDir dir;
    const std::string path = dir.Path("logo.png");
    constexpr int Writers = 8;
    // Sized before the threads start, so it never reallocates under them, and each thread writes
    // only its own slot, so no lock is needed. A slot still empty at the end means that write
    // failed.
    std::vector<std::optional<WriteOutcome>> outcomes(Writers);
    std::vector<std::string> texts;
    // Length and letter both differ per writer, from 100000 times 'a' to 100007 times 'h', so a
    // file mixed from two writers matches none of the texts.
    for (int i = 0; i < Writers; ++i) texts.push_back(std::string(100000 + i, static_cast<char>('a' + i)));
    std::vector<std::thread> threads;
    for (int i = 0; i < Writers; ++i) {
        // The index is captured by value because the loop goes on changing it; the rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            const Result<WriteOutcome> written =
                WriteNewFile(path, texts[static_cast<size_t>(i)].data(), texts[static_cast<size_t>(i)].size());
            if (written) outcomes[static_cast<size_t>(i)] = *written;
        });
    }
    // The joins must come before the outcomes are read: they make each thread's write to its slot
    // visible here.
    for (std::thread& t : threads) t.join();
    int winner = -1;
    for (int i = 0; i < Writers; ++i) {
        if (outcomes[static_cast<size_t>(i)] == WriteOutcome::Written) {
            EXPECT_EQ(winner, -1) << "writers " << winner << " and " << i << " both wrote";
            winner = i;
        } else {
            // A loser has to report Taken; an empty slot from a failed write does not match and is
            // reported too.
            EXPECT_EQ(outcomes[static_cast<size_t>(i)], std::optional<WriteOutcome>(WriteOutcome::Taken))
                << "writer " << i;
        }
    }
    ASSERT_NE(winner, -1);
    // On a mismatch EXPECT_EQ would print both strings, each about 100000 characters long;
    // EXPECT_TRUE does not.
    EXPECT_TRUE(ContentOf(path) == texts[static_cast<size_t>(winner)]);
    EXPECT_EQ(EntriesOf(dir), std::vector<std::string>{"logo.png"});
}

TEST(WriteFileAtomically, ReplacesAndLeavesNoTemporaryFile) {
    ScratchDir dir;
    WriteWholeFile(dir.Path("list.txt"), std::string("old"));
    std::string error;
    ASSERT_TRUE(testing::Unpack(WriteFileAtomically(dir.Path("list.txt"), "new", 3), error)) << error;
    EXPECT_EQ(ContentOf(dir.Path("list.txt")), "new");
    EXPECT_EQ(EntriesOf(dir), std::vector<std::string>{"list.txt"});
}

} // namespace
} // namespace glyphmint
