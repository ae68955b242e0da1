// Saving logos when the disk says no: a missing or read-only folder, a
// folder where the file should go, a write cut short. Each failure must leave
// no partial or temporary file, keep an older file of the same name intact,
// be told once on standard error with the path and the reason, and let the
// program carry on and save again once the cause is gone.
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/png_io.h"
#include "app/desktop_render.h"
#include "render/output.h"
#include "render_test_support.h"

namespace glyphmint {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

constexpr const char* Stamp = "01 Jan 200000 00 00";

// A logo that compresses badly, so its file is well past any small limit.
Pixmap NoisyLogo(int32_t width, int32_t height) {
    Pixmap logo(width, height);
    uint32_t state = 12345u;
    for (uint32_t& pixel : logo.Pixels) {
        state = state * 1664525u + 1013904223u;
        pixel = state;
    }
    return logo;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes file permissions count while it lives. The superuser passes every
// permission check, so for it the file-system user becomes "nobody", which
// also drops the capabilities that override permissions.
class PermissionsApply {
public:
    PermissionsApply() : wasRoot_(geteuid() == 0) {
        if (wasRoot_) setfsuid(65534);
    }
    ~PermissionsApply() {
        if (wasRoot_) setfsuid(0);
    }
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;

private:
    bool wasRoot_;
};

// A file size limit fails the write part-way, as a full disk does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN); // report EFBIG instead of killing the process
        rlimit small = saved_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

struct SaveFixture {
    ScratchDir Dir;
    LogoState State;
    fs::path Output;

    SaveFixture() : Output(Dir.Path() / "Output") {
        State.OutputDir = Output.string() + "/";
        State.StartupStamp = Stamp;
        State.RenderCounter = 1234;
        State.LogoPixmap = NoisyLogo(256, 128);
    }
    std::string FinalPath(int32_t scale) const { return LogoFileName(State.OutputDir, Stamp, State.RenderCounter, scale); }
};

TEST(SaveFailures, LeaveNothingBehindAreToldOnceAndTheNextSaveWorks) {
    struct Case {
        const char* Name;
        // Prepares the folder; returns what undoes the cause.
        std::function<std::function<void()>(SaveFixture&)> Arrange;
        // Runs the failing save (some causes only hold while a guard lives).
        std::function<bool(SaveFixture&)> Save;
        const char* Reason; // part of the message and of LastSaveError
        std::vector<std::string> LeftInFolder;
    };
    const auto plainSave = [](SaveFixture& f) { return SaveLogo(f.State, 1); };
    const Case cases[] = {
        {"missing folder",
         [](SaveFixture& f) {
             return std::function<void()>([&f] { fs::create_directory(f.Output); });
         },
         plainSave, "there is no folder", {}},
        {"a file where the folder should be",
         [](SaveFixture& f) {
             std::ofstream(f.Output) << "x";
             return std::function<void()>([&f] {
                 fs::remove(f.Output);
                 fs::create_directory(f.Output);
             });
         },
         plainSave, "there is no folder", {}},
        {"read-only folder",
         [](SaveFixture& f) {
             fs::permissions(f.Dir.Path(), fs::perms(0755));
             fs::create_directory(f.Output);
             fs::permissions(f.Output, fs::perms(0555));
             return std::function<void()>([&f] { fs::permissions(f.Output, fs::perms(0755)); });
         },
         [](SaveFixture& f) {
             PermissionsApply guard;
             return SaveLogo(f.State, 1);
         },
         "Permission denied", {}},
        {"write cut short, older file of the name kept",
         [](SaveFixture& f) {
             fs::create_directory(f.Output);
             std::ofstream(f.FinalPath(1)) << "an older logo";
             return std::function<void()>([] {});
         },
         [](SaveFixture& f) {
             FileSizeLimit limit(4096);
             return SaveLogo(f.State, 1);
         },
         "File too large", {"01 Jan 200000 00 00_1234_1.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SaveFixture f;
        const std::function<void()> undo = c.Arrange(f);
        const std::string before = fs::is_regular_file(f.FinalPath(1)) ? ReadAll(f.FinalPath(1)) : "";
        f.State.LastSavedPath = "stale";

        ::testing::internal::CaptureStderr();
        const bool saved = c.Save(f);
        const std::vector<std::string> told = Lines(::testing::internal::GetCapturedStderr());

        EXPECT_FALSE(saved);
        EXPECT_EQ(f.State.LastSavedPath, "");
        EXPECT_NE(f.State.LastSaveError.find(f.FinalPath(1)), std::string::npos) << f.State.LastSaveError;
        EXPECT_NE(f.State.LastSaveError.find(c.Reason), std::string::npos) << f.State.LastSaveError;
        ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
        EXPECT_NE(told[0].find(f.FinalPath(1)), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(c.Reason), std::string::npos) << told[0];
        if (fs::is_directory(f.Output)) {
            EXPECT_EQ(Entries(f.Output), c.LeftInFolder);
        }
        if (!before.empty()) {
            EXPECT_EQ(ReadAll(f.FinalPath(1)), before);
        }

        // Once the cause is gone the same state saves, and a success is
        // quiet. An older file of the name stays: the save takes the next
        // counter.
        undo();
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(SaveLogo(f.State, 1));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(f.State.LastSaveError, "");
        EXPECT_EQ(f.State.LastSavedPath, f.FinalPath(1));
        Pixmap back;
        std::string error;
        ASSERT_TRUE(testing::Unpack(ReadPngFile(f.FinalPath(1)), back, error)) << error;
        EXPECT_EQ(back, f.State.LogoPixmap);
        std::vector<std::string> expected = c.LeftInFolder;
        if (expected.empty()) expected.push_back("01 Jan 200000 00 00_1234_1.png");
        else expected.push_back("01 Jan 200000 00 00_1235_1.png");
        EXPECT_EQ(Entries(f.Output), expected);
        if (!before.empty()) {
            EXPECT_EQ(ReadAll(LogoFileName(f.State.OutputDir, Stamp, 1234, 1)), before);
        }
    }
}

// A folder (or anything else) under the file's name is a taken name, not a
// failure: the logo takes the next free counter and the entry stays.
TEST(SaveFailures, AnEntryInTheWayOfTheFileMovesTheSaveToTheNextCounter) {
    SaveFixture f;
    const std::string inTheWay = f.FinalPath(1);
    fs::create_directories(inTheWay);
    std::ofstream(inTheWay + "/inside") << "kept";
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(SaveLogo(f.State, 1));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(f.State.RenderCounter, 1235);
    EXPECT_EQ(f.State.LastSavedPath, LogoFileName(f.State.OutputDir, f.State.StartupStamp, 1235, 1));
    EXPECT_EQ(ReadAll(inTheWay + "/inside"), "kept");
    Pixmap back;
    std::string error;
    ASSERT_TRUE(testing::Unpack(ReadPngFile(f.State.LastSavedPath), back, error)) << error;
    EXPECT_EQ(back, f.State.LogoPixmap);
}

TEST(SaveFailures, MissingFolderIsToldOnceUntilASaveSucceeds) {
    SaveFixture f;
    ::testing::internal::CaptureStderr();
    for (int32_t counter = 0; counter < 10; ++counter) {
        f.State.RenderCounter = counter;
        for (int32_t scale : {8, 4, 1}) EXPECT_FALSE(SaveLogo(f.State, scale));
    }
    EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()).size(), 1u);

    fs::create_directory(f.Output);
    EXPECT_TRUE(SaveLogo(f.State, 1));
    // Gone again after a success: that is news, and is told once more.
    fs::remove_all(f.Output);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveLogo(f.State, 1));
    EXPECT_FALSE(SaveLogo(f.State, 4));
    EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()).size(), 1u);
    EXPECT_FALSE(fs::exists(f.Output)); // never created
}

TEST(SaveFailures, SavingRendersCarryOnPastFailedWrites) {
    ScratchDir dir;
    testing::CopyDejaVuFonts(dir.Path() / "fonts", {"DejaVuSans-Bold.ttf"});
    fs::create_directory(dir.Path() / "Output");
    LogoState state;
    state.FontsDir = dir.Slash() + "fonts/";
    state.OutputDir = dir.Slash() + "Output/";
    state.StartupStamp = Stamp;
    state.Palette = testing::BrightPalette();
    state.CurrentSettings[FontIndex] = 1;
    state.CurrentSettings[PaletteIndex] = 3;
    Canvas canvas;
    RenderHost host;
    host.Clock = [] { return 7u; };
    std::vector<std::string> saved;
    host.Saved = [&saved](const std::string& path) { saved.push_back(path); };

    // No file of this batch can be created: the folder is read-only (and
    // the fonts stay readable to the user without privileges).
    fs::permissions(dir.Path(), fs::perms(0755));
    fs::permissions(dir.Path() / "Output", fs::perms(0555));
    ::testing::internal::CaptureStderr();
    {
        PermissionsApply guard;
        for (int32_t counter = 0; counter < 3; ++counter) {
            state.RenderCounter = counter;
            RenderLogo(state, canvas, host, 1, Saving::SaveWithProgress, RenderMode::Current);
            EXPECT_EQ(state.LogoPixmap.Width, 256);
            EXPECT_GT(testing::CountNonZero(state.LogoPixmap), 50u);
        }
    }
    const std::vector<std::string> told = Lines(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(told.size(), 3u) << ::testing::PrintToString(told); // one line per failed file
    EXPECT_TRUE(saved.empty());
    fs::permissions(dir.Path() / "Output", fs::perms(0755));

    state.RenderCounter = 3;
    RenderLogo(state, canvas, host, 1, Saving::SaveWithProgress, RenderMode::Current);
    EXPECT_EQ(saved, std::vector<std::string>{LogoFileName(state.OutputDir, Stamp, 3, 1)});
}

} // namespace
} // namespace glyphmint
