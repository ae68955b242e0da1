// RenderLogoImage's result beyond the pixels: each word's geometry held
// against the pixels the word drew, and the notices a render reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "render/font_catalogue.h"
#include "render/effects/keying.h"
#include "render/effects/shadow.h"
#include "render/batch_runner.h"
#include "render/losses.h"
#include "render/renderer.h"
#include "render_test_support.h"
#include "state/style.h"
#include "text/unicode.h"

namespace glyphmint {
namespace {

using testing::ScratchDir;

// The smallest rectangle around the pixels of `pixmap` that `keep` accepts.
template <typename Keep>
PixelRect BoxOf(const Pixmap& pixmap, Keep keep) {
    PixelRect box;
    for (int32_t y = 0; y < pixmap.Height; ++y) {
        for (int32_t x = 0; x < pixmap.Width; ++x) {
            if (keep(pixmap.GetPixel(x, y))) box = Union(box, PixelRect{x, y, x + 1, y + 1});
        }
    }
    return box;
}

std::string Show(const PixelRect& r) {
    return "{" + std::to_string(r.X0) + "," + std::to_string(r.Y0) + "," + std::to_string(r.X1) + "," +
           std::to_string(r.Y1) + "}";
}

struct ImageFixture : testing::DejaVuRender {
    ImageFixture() : DejaVuRender({"DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf"}) {}
};

SettingsVector Settings(int32_t shadowKind, int32_t shadowSize, int32_t layoutSeed) {
    SettingsVector settings;
    settings[ShadowKind] = shadowKind;
    settings[ShadowSize] = shadowSize;
    settings[FontIndex] = 1 + layoutSeed % 2;
    settings[PaletteIndex] = 3;
    settings[LayoutSeed] = layoutSeed;
    settings[ColourSeed] = 11;
    settings[LayerSeed] = 5;
    for (int slot = FirstGapFlag; slot <= LastGapFlag; ++slot) settings[slot] = 1;
    return settings;
}

TEST(WordGeometry, BoxesAreTightAroundEachWordsOwnPixels) {
    // The oracle: during the render the canvas holds each word alone; its
    // kept pixels, and the reference shadow of them, give the boxes.
    ImageFixture fixture;
    const char16_t* titles[] = {u"Text Goes Here", u"Ab", u"gyp QJ Wg", u"Unbelievably-wide-words-overflow Yes"};
    std::set<int32_t> layoutModes;
    int wordsChecked = 0;
    for (const RenderPath path : {RenderPath::Fast, RenderPath::Straightforward}) {
        for (const char16_t* title : titles) {
            for (const int32_t kind : {0, DropShadow, FullShadow}) {
                for (const int32_t layoutSeed : {1, 40, 777, 90001, 5, 31337}) {
                    for (const int32_t scale : {1, 2}) {
                        if (path == RenderPath::Straightforward && (scale != 1 || layoutSeed > 40)) continue;
                        LogoRequest request;
                        request.Title = title;
                        request.Settings = Settings(kind, 1 + layoutSeed % 3, layoutSeed);
                        request.Scale = scale;
                        request.Path = path;
                        const int32_t span = request.Settings[ShadowSize] * scale;
                        std::vector<PixelRect> wordBoxes, shadowBoxes;
                        RenderObserver observer;
                        observer.WordDone = [&](Canvas& canvas, const FontLadder&) {
                            Pixmap layer = GrabLayer(canvas, 256 * scale, 128 * scale);
                            wordBoxes.push_back(BoxOf(layer, [](uint32_t p) { return p != 0; }));
                            ApplyShadow(layer, ShadowFromSetting(kind), span);
                            shadowBoxes.push_back(BoxOf(layer, [](uint32_t p) { return p != 0; }));
                        };
                        const LogoImage image = RenderLogoImage(request, fixture.Assets, fixture.Scratch, &observer);
                        const std::string where = Utf16ToUtf8(title) + " kind " + std::to_string(kind) + " seed " +
                                                  std::to_string(layoutSeed) + " scale " + std::to_string(scale) +
                                                  (path == RenderPath::Fast ? " fast" : " straightforward");
                        ASSERT_EQ(image.Words.size(), wordBoxes.size()) << where;
                        PixelRect allShadows;
                        for (size_t k = 0; k < image.Words.size(); ++k) {
                            const WordGeometry& word = image.Words[k];
                            EXPECT_EQ(word.Position, static_cast<int32_t>(k)) << where;
                            const auto layer = static_cast<size_t>(word.Layer);
                            ASSERT_LT(layer, wordBoxes.size()) << where;
                            EXPECT_EQ(word.Box, wordBoxes[layer]) << where << " word " << k << " got "
                                                                  << Show(word.Box) << " want "
                                                                  << Show(wordBoxes[layer]);
                            EXPECT_EQ(word.ShadowBox, shadowBoxes[layer]) << where << " word " << k << " got "
                                                                          << Show(word.ShadowBox) << " want "
                                                                          << Show(shadowBoxes[layer]);
                            // The glyphs' drawn boxes make up the word's box.
                            PixelRect glyphs;
                            for (const CharacterBox& c : word.Characters) glyphs = Union(glyphs, c.Box);
                            EXPECT_EQ(glyphs, word.Box) << where << " word " << k;
                            allShadows = Union(allShadows, word.ShadowBox);
                            layoutModes.insert(word.LayoutMode);
                            ++wordsChecked;
                        }
                        // Nothing of the logo lies outside the words' boxes.
                        const PixelRect logo = BoxOf(image.Pixels, [](uint32_t p) { return p != 0; });
                        EXPECT_EQ(Union(logo, allShadows), allShadows) << where;
                    }
                }
            }
        }
    }
    EXPECT_GE(layoutModes.size(), 7u) << "the table should reach most placement rules";
    EXPECT_GT(wordsChecked, 300);
}

TEST(WordGeometry, LayersPositionsAndPlacementFollowTheSettings) {
    ImageFixture fixture;
    LogoRequest request;
    request.Title = u"One Two Three";
    request.Settings = Settings(0, 1, 424242);
    const LogoImage image = RenderLogoImage(request, fixture.Assets, fixture.Scratch);
    ASSERT_EQ(image.Words.size(), 3u);
    std::vector<int32_t> layers;
    const std::u16string texts[] = {u"One", u"Two", u"Three"};
    for (size_t k = 0; k < 3; ++k) {
        const WordGeometry& word = image.Words[k];
        EXPECT_EQ(word.Text, texts[k]);
        layers.push_back(word.Layer);
        EXPECT_TRUE(word.Fitted) << k;
        EXPECT_FALSE(word.CutByFrame) << k;
        EXPECT_GE(word.SizeIndex, 2);
        EXPECT_LE(word.SizeIndex, 32);
        EXPECT_NE(word.Colour.Argb() & 0xFFFFFFu, 0u);
        // The box lies inside the margin that a fitted word keeps.
        EXPECT_GE(word.Box.X0, 24 - 4) << k;
        EXPECT_LE(word.Box.X1, 256 - 24 + 4) << k;
    }
    std::sort(layers.begin(), layers.end());
    EXPECT_EQ(layers, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(image.FontFile.empty(), false);
    EXPECT_TRUE(image.Notices.empty());
    EXPECT_TRUE(image.MissingGlyphs.empty());
}

TEST(RenderNotices, MissingGlyphsUnfittedWordsAndMissingFontsComeBackInTheResult) {
    ImageFixture fixture;
    LogoRequest request;
    // U+6F22 and U+1F600 (a surrogate pair) have no glyph in DejaVu; each is
    // told once however often it occurs.
    request.Title = u"\u6F22a\u6F22 \U0001F600 Averyveryveryveryveryveryveryverylongwordthatcannotfit";
    request.Settings = Settings(DropShadow, 1, 3);
    const LogoImage image = RenderLogoImage(request, fixture.Assets, fixture.Scratch);
    EXPECT_EQ(image.MissingGlyphs, (std::vector<char32_t>{0x6F22, 0x1F600}));
    ASSERT_EQ(image.Words.size(), 3u);
    EXPECT_TRUE(image.Words[0].Fitted);
    ASSERT_EQ(image.Words[0].Characters.size(), 3u);
    EXPECT_FALSE(image.Words[0].Characters[0].Drawn);
    EXPECT_TRUE(image.Words[0].Characters[1].Drawn);
    ASSERT_EQ(image.Words[1].Characters.size(), 1u);
    EXPECT_EQ(image.Words[1].Characters[0].Code, U'\U0001F600');
    EXPECT_TRUE(image.Words[1].Box.Empty());
    EXPECT_FALSE(image.Words[2].Fitted);
    EXPECT_EQ(image.Words[2].SizeIndex, 2);
    EXPECT_TRUE(image.Words[2].CutByFrame);
    EXPECT_EQ(image.Words[2].Box.X0, 0); // clipped to the frame
    EXPECT_GT(image.Words[2].Box.X1, 240);
    EXPECT_LE(image.Words[2].Box.X1, 256);

    // Without fonts the built-in font draws, and its own gaps are told too.
    LogoAssets bare = fixture.Assets;
    bare.FontsDir = fixture.Dir.Slash() + "no-fonts/";
    const LogoImage builtIn = RenderLogoImage(request, bare, fixture.Scratch);
    EXPECT_EQ(builtIn.Notices, (std::vector<FontNotice>{{FontNoticeKind::NoFontInFolder, bare.FontsDir, ""}}));
    EXPECT_EQ(DescribeFontNotice(builtIn.Notices[0]),
              "no .ttf file in '" + bare.FontsDir + "'; words are drawn in the built-in font");
    EXPECT_EQ(builtIn.FontFile, BuiltInFontName); // the code says so
    EXPECT_EQ(builtIn.MissingGlyphs, (std::vector<char32_t>{0x6F22, 0x1F600}));
    EXPECT_GT(testing::CountNonZero(builtIn.Pixels), 50u);

    // A .ttf entry that is no font: picked, loaded at no size, told.
    std::filesystem::create_directory(fixture.Dir.Path() / "junk");
    { std::ofstream(fixture.Dir.Path() / "junk" / "broken.ttf") << "not a font"; }
    LogoAssets junk = fixture.Assets;
    junk.FontsDir = fixture.Dir.Slash() + "junk/";
    request.Title = u"Plain";
    const LogoImage broken = RenderLogoImage(request, junk, fixture.Scratch);
    EXPECT_EQ(broken.FontFile, BuiltInFontName);
    EXPECT_EQ(broken.Notices, (std::vector<FontNotice>{{FontNoticeKind::FontUnusable, junk.FontsDir, "broken.ttf"}}));
    EXPECT_EQ(DescribeFontNotice(broken.Notices[0]),
              "'" + junk.FontsDir + "broken.ttf' is not a usable font; words are drawn in the built-in font");
    EXPECT_EQ(DrawnCode(request.Settings, broken), FormatSettingsCode(request.Settings) + "@builtin");

    // A code naming the built-in font draws in it from any folder, with
    // nothing to tell: the same pixels as the fallback.
    for (const LogoAssets& folder : {fixture.Assets, junk, bare}) {
        request.FontFile = std::string(BuiltInFontName);
        const LogoImage asked = RenderLogoImage(request, folder, fixture.Scratch);
        EXPECT_EQ(asked.FontFile, BuiltInFontName) << folder.FontsDir;
        EXPECT_TRUE(asked.Notices.empty()) << folder.FontsDir;
        EXPECT_FALSE(LossesOf(asked).Any()) << folder.FontsDir;
        EXPECT_EQ(asked.Pixels, broken.Pixels) << folder.FontsDir;
    }
}

TEST(RenderObserver, GoOnFalseStopsBeforeAnyWord) {
    ImageFixture fixture;
    LogoRequest request;
    request.Settings = Settings(0, 1, 9);
    int words = 0;
    RenderObserver observer;
    observer.GoOn = [] { return false; };
    observer.WordDone = [&words](Canvas&, const FontLadder&) { ++words; };
    const LogoImage stopped = RenderLogoImage(request, fixture.Assets, fixture.Scratch, &observer);
    EXPECT_EQ(stopped.Status, RenderStatus::Stopped);
    EXPECT_TRUE(stopped.Pixels.Empty());
    EXPECT_EQ(words, 0);

    observer.GoOn = [] { return true; };
    const LogoImage done = RenderLogoImage(request, fixture.Assets, fixture.Scratch, &observer);
    EXPECT_EQ(done.Status, RenderStatus::Drawn);
    EXPECT_EQ(words, static_cast<int>(done.Words.size()));
}

// One scratch that is given every frame back, against a fresh scratch for
// each logo.
struct ReusingRenders {
    ImageFixture Fixture;
    RenderScratch Reusing;
    std::vector<const uint32_t*> GivenBack;

    // Renders `request` both ways and gives the reused frame back; the
    // memory the reused frame was made in.
    const uint32_t* RenderAndCompare(const LogoRequest& request, const std::string& what) {
        LogoImage reused = RenderLogoImage(request, Fixture.Assets, Reusing);
        RenderScratch fresh;
        const LogoImage expected = RenderLogoImage(request, Fixture.Assets, fresh);
        EXPECT_TRUE(reused.Pixels == expected.Pixels) << what << ": " << testing::Difference(reused.Pixels, expected.Pixels);
        // What the scratch clears when it reuses the memory.
        const PixelRect drawn = BoxOf(reused.Pixels, [](uint32_t p) { return p != 0; });
        EXPECT_EQ(Intersect(drawn, reused.PaintedArea), drawn) << what << ": drew " << Show(drawn) << " outside " << Show(reused.PaintedArea);
        EXPECT_EQ(reused.PaintedArea, expected.PaintedArea) << what;
        const uint32_t* memory = reused.Pixels.Pixels.data();
        GivenBack.push_back(memory);
        Reusing.Recycle(std::move(reused.Pixels), reused.PaintedArea);
        return memory;
    }
    bool WasGivenBack(const uint32_t* memory) const {
        return std::find(GivenBack.begin(), GivenBack.end(), memory) != GivenBack.end();
    }
};

TEST(RenderScratch, ReusedFramesHoldNothingOfTheLogosBefore) {
    // Large logos before and after small ones, a logo that draws few rows
    // after one that drew many, and styles whose outlines and plates reach
    // further than the words.
    struct Step {
        const char16_t* Title;
        int32_t Scale;
        int32_t ShadowKind;
        int32_t ShadowSize;
        int32_t LayoutSeed;
        const char* Look;
        bool InKeptMemory; // a frame given back before is large enough to make it
    };
    const Step steps[] = {
        {u"Wide Words Fill The Frame", 8, FullShadow, 6, 1, "", false},
        {u"Small", 1, DropShadow, 2, 2, "", false},
        {u"Four Words Of Text", 4, FullShadow, 4, 3, "outline=3:2,plate=5:8", true},
        {u"Tiny", 8, DropShadow, 1, 4, "", true},
        {u"A Plate Now", 8, FullShadow, 8, 5, "plate=4:12", true},
        {u"x", 2, 0, 0, 6, "", true},
        {u"Last Big One Here", 8, DropShadow, 3, 7, "outline=2:1,fill=gradient:1:6", true},
    };
    ReusingRenders renders;
    for (const Step& step : steps) {
        LogoRequest request;
        request.Title = step.Title;
        request.Settings = Settings(step.ShadowKind, step.ShadowSize, step.LayoutSeed);
        request.Scale = step.Scale;
        const Result<Style> look = ParseStyle(step.Look);
        ASSERT_TRUE(look) << look.Error();
        request.Look = *look;
        const std::string what = Utf16ToUtf8(step.Title) + " at scale " + std::to_string(step.Scale);
        const std::vector<const uint32_t*> before = renders.GivenBack;
        const uint32_t* memory = renders.RenderAndCompare(request, what);
        if (step.InKeptMemory) {
            EXPECT_NE(std::find(before.begin(), before.end(), memory), before.end()) << what << ": made in fresh memory";
        }
    }

    // Memory given back that no render of the scratch drew is cleared whole.
    RenderScratch reusing;
    Pixmap white(Canvas::DefaultWidth, Canvas::DefaultHeight, 0xFFFFFFFFu);
    const uint32_t* memory = white.Pixels.data();
    reusing.Recycle(std::move(white));
    LogoRequest request;
    request.Title = u"Over White";
    request.Settings = Settings(DropShadow, 2, 8);
    request.Scale = 8;
    const LogoImage over = RenderLogoImage(request, renders.Fixture.Assets, reusing);
    RenderScratch fresh;
    const LogoImage expected = RenderLogoImage(request, renders.Fixture.Assets, fresh);
    EXPECT_EQ(over.Pixels.Pixels.data(), memory);
    EXPECT_TRUE(over.Pixels == expected.Pixels) << testing::Difference(over.Pixels, expected.Pixels);
}

TEST(RenderScratch, FramesGivenBackFromAnotherThread) {
    // As a batch of one worker does: each frame is encoded on a second
    // thread and given back from there while the next logo renders.
    ImageFixture fixture;
    std::vector<LogoImage> expected;
    std::vector<LogoRequest> requests;
    for (int32_t i = 0; i < 6; ++i) {
        LogoRequest request;
        request.Title = i % 2 == 0 ? u"Large Logo Of Many Words" : u"Small";
        request.Settings = Settings(FullShadow, 3, i);
        request.Scale = i % 2 == 0 ? 8 : 1;
        RenderScratch fresh;
        expected.push_back(RenderLogoImage(request, fixture.Assets, fresh));
        requests.push_back(request);
    }
    RenderScratch reusing;
    std::vector<LogoImage> got(requests.size());
    {
        FollowUpLane lane;
        for (size_t i = 0; i < requests.size(); ++i) {
            got[i] = RenderLogoImage(requests[i], fixture.Assets, reusing);
            lane.Post([&reusing, &got, &expected, i] {
                // Compared where the frame is let go, before its memory is reused.
                EXPECT_TRUE(got[i].Pixels == expected[i].Pixels) << "logo " << i;
                reusing.Recycle(std::move(got[i].Pixels), got[i].PaintedArea);
            });
        }
    }
}

TEST(FontCatalogue, ManyRendersListTheFolderOnceAndReadEachFontOnce) {
    ImageFixture fixture;
    const LogoAssets shared = WithFontCatalogue(fixture.Assets);
    LogoRequest request;
    request.Title = u"Quiet Harbour Lights";
    // Four renders on each of two threads, both fonts used by each thread,
    // every render's pixels those of a render that reads the folder itself.
    constexpr int RendersPerThread = 4;
    std::vector<LogoImage> expected;
    for (int32_t seed = 0; seed < RendersPerThread; ++seed) {
        request.Settings = Settings(DropShadow, 2, seed);
        expected.push_back(RenderLogoImage(request, fixture.Assets, fixture.Scratch));
    }
    EXPECT_NE(expected[0].FontFile, expected[1].FontFile);

    const FileActivity before = FileActivityCounts();
    std::vector<std::vector<LogoImage>> got(2);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < got.size(); ++t) {
        threads.emplace_back([&, t] {
            RenderScratch scratch;
            LogoRequest own = request;
            for (int32_t seed = 0; seed < RendersPerThread; ++seed) {
                own.Settings = Settings(DropShadow, 2, seed);
                got[t].push_back(RenderLogoImage(own, shared, scratch));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const FileActivity after = FileActivityCounts();
    EXPECT_EQ(after.FolderListings - before.FolderListings, 1u);
    EXPECT_EQ(after.FileReads - before.FileReads, 2u); // the two fonts

    for (const std::vector<LogoImage>& images : got) {
        ASSERT_EQ(images.size(), expected.size());
        for (size_t i = 0; i < images.size(); ++i) {
            EXPECT_EQ(images[i].FontFile, expected[i].FontFile) << i;
            EXPECT_TRUE(images[i].Pixels == expected[i].Pixels) << i;
        }
    }

    // A catalogue made for another folder is not used for this one.
    LogoAssets moved = shared;
    moved.FontsDir = fixture.Dir.Slash() + "no-fonts/";
    request.Settings = Settings(DropShadow, 2, 0);
    EXPECT_TRUE(RenderLogoImage(request, moved, fixture.Scratch).Has(FontNoticeKind::NoFontInFolder));
}

TEST(FontCatalogue, PicksByIndexCyclicallyAndKeepsNoFailedRead) {
    ScratchDir dir;
    testing::CopyDejaVuFonts(dir.Path() / "fonts", {"DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf"});
    { std::ofstream(dir.Path() / "fonts" / "notes.txt") << "not listed"; }
    const FontCatalogue fonts(dir.Slash() + "fonts/");
    const std::vector<std::string> names = fonts.TrueTypeNames();
    ASSERT_EQ(names.size(), 2u);
    const struct {
        int32_t Index;
        size_t Entry;
    } cases[] = {{INT32_MIN, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 1}, {INT32_MAX, 0}};
    for (const auto& c : cases) EXPECT_EQ(fonts.Select(c.Index), names[c.Entry]) << c.Index;
    EXPECT_EQ(fonts.Choose(2, "Other.ttf"), "Other.ttf");
    EXPECT_EQ(FontCatalogue(dir.Slash() + "missing/").Select(1), "");

    EXPECT_EQ(fonts.FileBytes("Absent.ttf"), nullptr);
    const auto first = fonts.FileBytes(names[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(fonts.FileBytes(names[0]).get(), first.get());
    // A read that failed is tried again: the file may have come since.
    testing::WriteWholeFile(dir.Slash() + "fonts/Absent.ttf", std::string("late"));
    ASSERT_NE(fonts.FileBytes("Absent.ttf"), nullptr);
    EXPECT_EQ(fonts.FileBytes("Absent.ttf")->size(), 4u);
}

} // namespace
} // namespace glyphmint
