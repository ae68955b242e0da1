// The C++ calls behind the Python module (python/calls/): what they give
// equals what the core gives the CLI for the same job, from several threads
// at once (the ThreadSanitizer step runs PythonCalls.*: a Python built for
// ThreadSanitizer would report CPython's own races), and how they fail.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "dataset/dataset_image.h"
#include "platform/files.h"
#include "python/calls/asset_shelf.h"
#include "python/calls/call_error.h"
#include "python/calls/code_calls.h"
#include "python/calls/dataset_source.h"
#include "python/calls/logo_calls.h"
#include "python/calls/rgba_image.h"
#include "render/asset_paths.h"
#include "render/job_plan.h"
#include "render_test_support.h"

namespace glyphmint::python {
namespace {

// The repository root, compiled in, so the tests find the shipped palette sheet whatever folder
// they are run from.
const std::string SourceDir = GLYPHMINT_SOURCE_DIR;

// A fonts folder of two DejaVu faces and the shipped palette sheet.
struct Assets {
    // Declared first and so destroyed last: the folder outlives the shelf whose assets were opened
    // from it.
    testing::ScratchDir Dir;
    AssetChoice Choice;
    // An empty place gives the shelf nothing installed to fall back on, which is why Choice names
    // both fonts and palette.
    AssetShelf Shelf{InstalledPlace{}};

    Assets() {
        testing::CopyDejaVuFonts(Dir.Path() / "fonts", {"DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf"});
        Choice.Fonts = Dir.Slash() + "fonts";
        Choice.Palette = SourceDir + "/colours.png";
    }
};

// Runs a call that must fail and returns the kind it failed with. Only CallError is caught, so
// another exception escapes to GoogleTest and fails the test there. A call that doesn't throw is
// recorded as a failure before the final return, so the FileSystem value returned then cannot pass
// for a real one, even where FileSystem is expected.
CallErrorKind KindOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const CallError& error) {
        return error.Kind();
    }
    ADD_FAILURE() << "no CallError";
    return CallErrorKind::FileSystem;
}

TEST(PythonCalls, RgbaBytesAreTheArgbWordsInChannelOrder) {
    // Every byte value in every channel, and the round trip back is exact.
    Pixmap pixels(256, 2);
    for (int32_t x = 0; x < 256; ++x) {
        const auto v = static_cast<uint32_t>(x);
        // Multiplying by the odd 7 modulo 256 only reorders the values, so blue also takes all 256
        // of them. At x = 0 the word is 0x00FF5A00: alpha 0 with colour left in it, which a
        // conversion that premultiplied would lose on the way back.
        pixels.SetPixel(x, 0, v << 24 | (255 - v) << 16 | (v ^ 0x5A) << 8 | (v * 7 & 0xFF));
        pixels.SetPixel(x, 1, (v * 3 & 0xFF) << 24 | v << 16 | (255 - v) << 8 | v);
    }
    const RgbaImage rgba = ToRgba(pixels);
    ASSERT_EQ(rgba.Bytes.size(), size_t{256 * 2 * 4});
    EXPECT_EQ(rgba.Width, 256);
    EXPECT_EQ(rgba.Height, 2);
    // A word whose four bytes all differ, so a swapped pair shows: alpha 0x80 leaves the top of
    // the word and comes last in the bytes.
    const Pixmap one(1, 1, 0x80FF4020u);
    const RgbaImage oneRgba = ToRgba(one);
    EXPECT_EQ(std::vector<uint8_t>(oneRgba.Bytes.begin(), oneRgba.Bytes.end()),
              (std::vector<uint8_t>{0xFF, 0x40, 0x20, 0x80}));
    EXPECT_EQ(FromRgba(rgba), pixels);
}

TEST(PythonCalls, ThreadsRenderTheSerialLogos) {
    Assets assets;
    const std::shared_ptr<const LogoAssets> opened = assets.Shelf.Open(assets.Choice);
    // The first code carries the font index 1377 and no font name, the second names its font after
    // '@', and the third sets its own canvas, so the threads go through different paths.
    const std::vector<std::string> codes = {
        "2.4.1377.5.8812003.4410927.733021.010000000000000000000",
        "1.2.2.9.100.200.300.110000000000000000000@DejaVuSerif-Bold.ttf~outline=2:3,plate=7:12",
        "0.1.1.3.7.8.9.000000000000000000000~fill=gradient:1:6,canvas=300x100",
        "2.1.2.30.55.66.77.100000000000000000000",
    };
    std::vector<RenderedLogo> serial;
    // Scales alternate 1, 2, 1, 2 by index. The threads use the same expression, as pixels are
    // compared per code and a different scale would never match.
    for (size_t i = 0; i < codes.size(); ++i) serial.push_back(RenderCode(*opened, "Night Cuts Here", codes[i], 1 + i % 2));
    std::vector<RenderedLogo> parallel[3];
    std::vector<std::thread> threads;
    // Each thread appends to its own vector and so needs no lock. What the threads share is the
    // shelf, opened anew for every code, and the assets it hands out.
    for (auto& lane : parallel) {
        threads.emplace_back([&] {
            for (size_t i = 0; i < codes.size(); ++i) lane.push_back(RenderCode(*assets.Shelf.Open(assets.Choice), "Night Cuts Here", codes[i], 1 + i % 2));
        });
    }
    // Joined before the lanes are read: the join makes the threads' writes visible here, and
    // destroying a thread that was not joined ends the program.
    for (std::thread& thread : threads) thread.join();
    for (const auto& lane : parallel) {
        ASSERT_EQ(lane.size(), codes.size());
        for (size_t i = 0; i < codes.size(); ++i) {
            EXPECT_EQ(lane[i].Pixels.Bytes, serial[i].Pixels.Bytes) << codes[i];
            EXPECT_EQ(lane[i].Code, serial[i].Code);
            EXPECT_EQ(lane[i].Label, serial[i].Label);
        }
    }
    // The code names the font the index picked and keeps the style.
    EXPECT_EQ(serial[0].Code.substr(serial[0].Code.find('@')), "@" + opened->Fonts->Select(1377));
    EXPECT_NE(serial[1].Code.find("~outline=2:3,plate=7:12"), std::string::npos) << serial[1].Code;
    // The canvas of 300x100 is rendered at scale 1. The last code sets no canvas and is rendered
    // at scale 2, where 512 is expected.
    EXPECT_EQ(serial[2].Pixels.Width, 300);
    EXPECT_EQ(serial[3].Pixels.Width, 512);
}

TEST(PythonCalls, DatasetItemsAreTheCoreImagesOnAnyThread) {
    Assets assets;
    DatasetChoices choices;
    choices.Seed = 7;
    choices.Count = 12;
    choices.RandomStyle = true;
    choices.Assets = assets.Choice;
    DatasetSource source(choices, assets.Shelf);
    ASSERT_EQ(source.Size(), 12);

    // What the dataset command renders for the same plan.
    const std::shared_ptr<const LogoAssets> opened = assets.Shelf.Open(assets.Choice);
    // Built from the same seed, count, empty titles and random style as `choices`; a change to one
    // must be made in the other too.
    const JobPlan plan(dataset::DatasetPlanChoices(7, 12, {}, true, FaceOptions{}, opened->Palette));
    RenderScratch scratch;
    std::vector<dataset::DatasetImage> expected;
    // Jobs count from 1 and items from 0, so item 0 is Job(1). One scratch serves all twelve
    // renders, whose results must not depend on what it held before.
    for (int32_t n = 1; n <= 12; ++n) expected.push_back(dataset::RenderDatasetImage(plan.Job(n), 1, *opened, scratch));

    std::vector<DatasetItem> items(12);
    std::vector<std::thread> threads;
    // Lane 0 takes items 11, 8, 5, 2, lane 1 takes 10, 7, 4, 1 and lane 2 takes 9, 6, 3, 0. Each
    // slot has one writer and the vector is already full size, so no lock is needed. Going
    // downwards shows that an item doesn't depend on those before it having been asked for. The
    // lane is captured by value because the loop goes on changing it.
    for (int lane = 0; lane < 3; ++lane) {
        threads.emplace_back([&, lane] {
            for (int64_t i = 11 - lane; i >= 0; i -= 3) items[static_cast<size_t>(i)] = source.Item(i);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(FromRgba(items[i].Pixels), expected[i].Image.Pixels) << "item " << i;
        EXPECT_EQ(items[i].Label, expected[i].Label) << "item " << i;
    }
    EXPECT_EQ(items[0].Label.Number, 1);
    // Twelve items end at index 11. A negative index is refused, not counted from the end as
    // Python does.
    EXPECT_THROW(source.Item(12), std::out_of_range);
    EXPECT_THROW(source.Item(-1), std::out_of_range);
}

TEST(PythonCalls, ShelfOpensAFolderOnceAndAgainWhenItChanges) {
    Assets assets;
    const auto first = assets.Shelf.Open(assets.Choice);
    // Pointers are compared, so equal contents loaded a second time would not pass.
    EXPECT_EQ(assets.Shelf.Open(assets.Choice), first);
    EXPECT_EQ(assets.Shelf.Loads(), 1);
    ASSERT_EQ(first->Fonts->TrueTypeNames().size(), size_t{2});
    // A face added: the folder's time moves on (set forward, since a copy
    // within the same clock tick may leave it as it was).
    testing::CopyDejaVuFonts(assets.Dir.Path() / "fonts", {"DejaVuSansMono-Bold.ttf"});
    std::filesystem::last_write_time(assets.Dir.Path() / "fonts",
                                     std::filesystem::last_write_time(assets.Dir.Path() / "fonts") + std::chrono::seconds(2));
    const auto second = assets.Shelf.Open(assets.Choice);
    // `first` is still held, so the new assets cannot have been given its address by chance.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Fonts->TrueTypeNames().size(), size_t{3});
    // A relative folder is the same folder as its absolute path.
    EXPECT_EQ(assets.Shelf.PathsFor(assets.Choice).FontsDir, assets.Dir.Slash() + "fonts/");
}

TEST(PythonCalls, DefaultsAreTheInstalledAssetsBesideTheModule) {
    // A prefix laid out as the package installs: the module in
    // lib/python3/dist-packages/glyphmint/, the assets in share/glyphmint/.
    testing::ScratchDir prefix;
    // Four steps up from here (glyphmint, dist-packages, python3, lib) reach the prefix, which is
    // what the "../../../../share/glyphmint" below relies on.
    const std::filesystem::path module = prefix.Path() / "lib/python3/dist-packages/glyphmint";
    std::filesystem::create_directories(module);
    testing::CopyDejaVuFonts(prefix.Path() / "share/glyphmint/fonts", {"DejaVuSans-Bold.ttf"});
    std::filesystem::copy_file(SourceDir + "/colours.png", prefix.Path() / "share/glyphmint/colours.png");
    testing::ScratchDir empty;
    const std::filesystem::path before = std::filesystem::current_path();
    // An empty current folder, since a fonts folder or colours.png found there would be taken
    // before the installed ones.
    std::filesystem::current_path(empty.Path());
    AssetShelf shelf(InstalledPlace{module, "../../../../share/glyphmint", "", ""});
    const AssetPaths paths = shelf.PathsFor({});
    const auto opened = shelf.Open({});
    // The current folder belongs to the whole process, so it is put back before the checks and
    // before `empty` is removed.
    std::filesystem::current_path(before);
    // Both sides are made canonical, since the shelf's paths may still hold ".." steps or pass
    // through a symbolic link. That form has no trailing '/', so one is added back for the fonts
    // folder.
    const std::string share = std::filesystem::canonical(prefix.Path()).string() + "/share/glyphmint/";
    EXPECT_EQ(std::filesystem::weakly_canonical(paths.FontsDir).string() + "/", share + "fonts/");
    EXPECT_EQ(std::filesystem::weakly_canonical(paths.Palette).string(), share + "colours.png");
    EXPECT_EQ(opened->Fonts->TrueTypeNames(), std::vector<std::string>{"DejaVuSans-Bold.ttf"});
}

TEST(PythonCalls, FailuresSayWhichKind) {
    Assets assets;
    const auto opened = assets.Shelf.Open(assets.Choice);
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // case reads it.
    std::ofstream(assets.Dir.Path() / "not-a-palette.png") << "text";
    struct Case {
        const char* Name;
        CallErrorKind Kind;
        std::function<void()> Call;
    };
    // A valid code, so that each case built on it fails for the one thing it spoils.
    const std::string code = "2.4.1.5.1.2.3.000000000000000000000";
    // The line between the kinds: something named that isn't there is MissingFile, while something
    // present but unusable, such as a text file given as palette, is BadValue. The calls capture
    // by reference and so must run while this test's locals live.
    const std::vector<Case> cases = {
        {"bad code", CallErrorKind::BadValue, [&] { RenderCode(*opened, "A", "2.4.1", 1); }},
        {"bad style", CallErrorKind::BadValue, [&] { RenderCode(*opened, "A", code + "~outline=9:1", 1); }},
        {"control character", CallErrorKind::BadValue, [&] { RenderCode(*opened, "A\tB", code, 1); }},
        {"not UTF-8", CallErrorKind::BadValue, [&] { RenderCode(*opened, "A\xff", code, 1); }},
        {"scale 0", CallErrorKind::BadValue, [&] { RenderCode(*opened, "A", code, 0); }},
        {"scale 9", CallErrorKind::BadValue, [&] { RenderCode(*opened, "A", code, 9); }},
        {"frame too large", CallErrorKind::BadValue, [&] { RenderCode(*opened, "A", code + "~canvas=4096x4096", 8); }},
        {"named font missing", CallErrorKind::MissingFile, [&] { RenderCode(*opened, "A", code + "@Nope.ttf", 1); }},
        {"fonts folder missing", CallErrorKind::MissingFile,
         [&] { assets.Shelf.Open({assets.Dir.Slash() + "none", assets.Choice.Palette}); }},
        {"palette missing", CallErrorKind::MissingFile,
         [&] { assets.Shelf.Open({assets.Choice.Fonts, assets.Dir.Slash() + "none.png"}); }},
        {"palette not a sheet", CallErrorKind::BadValue,
         [&] { assets.Shelf.Open({assets.Choice.Fonts, assets.Dir.Slash() + "not-a-palette.png"}); }},
        {"seed negative", CallErrorKind::BadValue, [] { CheckedSeed(-1); }},
        {"seed too large", CallErrorKind::BadValue, [] { CheckedSeed(int64_t{1} << 32); }},
        {"vary parts", CallErrorKind::BadValue, [&] { VaryCodes({code, "fonts", 1, 3}, *opened); }},
        {"vary count", CallErrorKind::BadValue, [&] { VaryCodes({code, "font", 1, 0}, *opened); }},
        {"dataset count", CallErrorKind::BadValue, [&] { DatasetSource({1, 0, 1, {}, false, assets.Choice}, assets.Shelf); }},
        {"dataset scale", CallErrorKind::BadValue, [&] { DatasetSource({1, 5, 9, {}, false, assets.Choice}, assets.Shelf); }},
        {"dataset title", CallErrorKind::BadValue,
         [&] { DatasetSource({1, 5, 1, {"Fine", "Bad\x01"}, false, assets.Choice}, assets.Shelf); }},
        {"titles file missing", CallErrorKind::MissingFile, [&] { ReadTitlesFile(assets.Dir.Slash() + "none.txt"); }},
    };
    for (const Case& c : cases) EXPECT_EQ(KindOf(c.Call), c.Kind) << c.Name;
    // The largest accepted seed, 2^32 - 1, is one below the 2^32 refused above.
    EXPECT_EQ(CheckedSeed(4294967295), 4294967295u);
}

TEST(PythonCalls, SaveNeverReplacesUnlessAsked) {
    Assets assets;
    const RenderedLogo logo =
        RenderCode(*assets.Shelf.Open(assets.Choice), "Kept", "2.4.1.5.1.2.3.000000000000000000000", 1);
    const std::string path = assets.Dir.Slash() + "logo.png";
    std::ofstream(path) << "mine";
    EXPECT_EQ(KindOf([&] { SaveLogo(logo, path, false); }), CallErrorKind::FileExists);
    // The refused save must leave the old bytes alone, not truncate the file before it notices.
    EXPECT_EQ(*ReadFileBytes(path), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    SaveLogo(logo, path, true);
    EXPECT_EQ(*ReadFileBytes(path), EncodeLogo(logo));
    // A missing parent folder is reported as FileSystem, not as MissingFile.
    EXPECT_EQ(KindOf([&] { SaveLogo(logo, assets.Dir.Slash() + "no/such/folder.png", false); }),
              CallErrorKind::FileSystem);
}

// The suite has its own name so that the filter PythonCalls.* doesn't select it: this test forks.
TEST(PythonCallsFork, AChildOpensItsOwnAssets) {
    Assets assets;
    DatasetSource source({3, 4, 1, {}, false, assets.Choice}, assets.Shelf);
    // Rendered before the fork, so that the source already holds opened assets for the child to
    // inherit.
    const DatasetItem parentItem = source.Item(2);
    ASSERT_EQ(assets.Shelf.Loads(), 1);
    // Held, so that the child's own assets cannot take the freed address.
    const std::shared_ptr<const LogoAssets> parentAssets = assets.Shelf.Open(assets.Choice);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // A GoogleTest failure recorded in the child would stay in the child's memory, so it reports
    // through the pipe instead.
    if (child == 0) {
        // Status bits: 1 the source rendered without loading, 2 the item
        // differs, 4 the shelf gave the parent's assets.
        const DatasetItem item = source.Item(2);
        const bool loaded = assets.Shelf.Loads() == 1;
        const std::shared_ptr<const LogoAssets> mine = assets.Shelf.Open(assets.Choice);
        const char status = static_cast<char>(
            (loaded ? 0 : 1) |
            (item.Label != parentItem.Label || item.Pixels.Bytes != parentItem.Pixels.Bytes ? 2 : 0) |
            (mine == parentAssets ? 4 : 0));
        (void)!write(pipeFds[1], &status, 1);
        // Ends the child at once. Returning from the test would run the destructor of `assets` and
        // delete the scratch folder the parent still uses.
        _exit(0);
    }
    // With the parent's write end closed, a child that dies before writing makes the read return 0
    // instead of blocking for ever.
    close(pipeFds[1]);
    char status = 'x';
    ASSERT_EQ(read(pipeFds[0], &status, 1), 1);
    close(pipeFds[0]);
    int exit = 0;
    waitpid(child, &exit, 0);
    EXPECT_EQ(status & 1, 0) << "the child's first item did not open its own assets";
    EXPECT_EQ(status & 2, 0) << "the child's item differs";
    EXPECT_EQ(status & 4, 0) << "the child's shelf gave the parent's assets";
    // The child's loads happen in its own copy of the shelf and leave the parent's count as it
    // was.
    EXPECT_EQ(assets.Shelf.Loads(), 1);
}

} // namespace
} // namespace glyphmint::python
