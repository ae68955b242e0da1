#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/png_io.h"
#include "render/effects/shadow.h"
#include "render/logo_memory.h"
#include "render/output.h"
#include "app/desktop_render.h"
#include "render/renderer.h"
#include "render_test_support.h"

namespace glyphmint {
namespace {

using testing::ScratchDir;
using Words = std::vector<std::u16string>;

SettingsVector FlagsAt(std::initializer_list<int> spaces) {
    SettingsVector settings;
    for (int space : spaces) settings[FirstGapFlag + space - 1] = 1;
    return settings;
}

TEST(SplitTitle, CutsOnlyAtSetSpaces) {
    struct Case {
        const char* Name;
        std::u16string Title;
        SettingsVector Settings;
        std::vector<std::u16string> Words;
    };
    SettingsVector notOne;
    notOne[FirstGapFlag] = 2; // only exactly 1 cuts
    const Case cases[] = {
        {"no gap set keeps the title untrimmed", u"  Text Goes Here ", SettingsVector{}, {u"  Text Goes Here "}},
        {"second gap", u"Text Goes Here", FlagsAt({2}), {u"Text Goes", u"Here"}},
        {"first gap", u"Text Goes Here", FlagsAt({1}), {u"Text", u"Goes Here"}},
        {"both gaps", u"Text Goes Here", FlagsAt({1, 2}), {u"Text", u"Goes", u"Here"}},
        {"flag 2 does not cut", u"Text Goes", notOne, {u"Text Goes"}},
        {"adjacent set spaces give an empty word", u"A  B", FlagsAt({1, 2}), {u"A", u"", u"B"}},
        {"only set spaces", u"  ", FlagsAt({1, 2}), {u"", u"", u""}},
        {"pieces are trimmed of codes 0 to 32", u"A \t\x01X\n B", FlagsAt({1, 2}), {u"A", u"X", u"B"}},
        {"tabs never cut", u"A\tB C", FlagsAt({1}), {u"A\tB", u"C"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitTitle(c.Title, c.Settings), c.Words) << c.Name;
    }
}

std::u16string Letters(int count) {
    std::u16string title;
    for (int i = 0; i < count; ++i) {
        if (i) title += u' ';
        title += static_cast<char16_t>(u'a' + i % 26);
    }
    return title;
}

TEST(SplitTitle, SpacesFromTheTwentyFirstShareTheLastFlag) {
    // 23 words, 22 spaces: the flag of slot 30 decides spaces 21 and 22.
    const std::u16string title = Letters(23);
    SettingsVector lastOnly;
    lastOnly[LastGapFlag] = 1;
    EXPECT_EQ(SplitTitle(title, lastOnly), (Words{title.substr(0, 20 * 2 + 1), u"v", u"w"}));

    SettingsVector allButLast;
    for (int slot = FirstGapFlag; slot < LastGapFlag; ++slot) allButLast[slot] = 1;
    const Words words = SplitTitle(title, allButLast);
    ASSERT_EQ(words.size(), 21u);
    EXPECT_EQ(words[20], u"u v w");
}

TEST(SplitTitle, RestOfALongTitleStaysInTheLastWord) {
    SettingsVector all;
    for (int slot = FirstGapFlag; slot <= LastGapFlag; ++slot) all[slot] = 1;
    const std::u16string title = Letters(130);
    const Words words = SplitTitle(title, all);
    ASSERT_EQ(words.size(), static_cast<size_t>(MaxTitleWords));
    EXPECT_EQ(words[125], std::u16string(1, static_cast<char16_t>(u'a' + 125 % 26)));
    EXPECT_EQ(words[126], title.substr(126 * 2)); // words 127 to 130 together
    EXPECT_EQ(words[126].size(), 7u);
}

TEST(ShuffleLayers, PermutationWithOneDrawPerWord) {
    for (int32_t count : {1, 2, 3, 7, 127}) {
        for (int32_t seed : {0, 1, 99, 123456, 10000000}) {
            RandomGenerator rng;
            rng.SeedRandom(seed);
            RandomGenerator reference = rng;
            std::vector<int32_t> sorted = ShuffleLayers(rng, count);
            std::sort(sorted.begin(), sorted.end());
            std::vector<int32_t> identity(static_cast<size_t>(count));
            std::iota(identity.begin(), identity.end(), 0);
            EXPECT_EQ(sorted, identity) << count << "/" << seed;
            for (int32_t i = 0; i < count; ++i) reference.RandomInt(1, count);
            EXPECT_EQ(rng.State, reference.State) << count << "/" << seed;
        }
    }
}

// A render environment made afresh: DejaVu fonts in a scratch fonts folder,
// a bright palette, a scratch output folder and a fixed clock.
struct RenderFixture {
    ScratchDir Dir;
    Canvas Surface;
    LogoState State;
    RenderHost Host;
    uint32_t ClockReading = 1000;
    int Presents = 0;
    std::vector<std::string> SavedPaths;

    RenderFixture() {
        testing::CopyDejaVuFonts(Dir.Path() / "fonts", {"DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf"});
        std::filesystem::create_directory(Dir.Path() / "Output");
        State.FontsDir = Dir.Slash() + "fonts/";
        State.OutputDir = Dir.Slash() + "Output/";
        State.StartupStamp = "01 Jan 200012 00 00";
        State.Palette = testing::BrightPalette();
        Host.Clock = [this] { return ClockReading; };
        Host.Present = [this](const Canvas&) { ++Presents; };
        Host.Saved = [this](const std::string& path) { SavedPaths.push_back(path); };
    }

    void Render(int32_t scale, Saving saving, RenderMode mode) { RenderLogo(State, Surface, Host, scale, saving, mode); }
};

SettingsVector SampleSettings(int32_t shadowKind, int32_t shadowSize) {
    SettingsVector settings;
    settings[ShadowKind] = shadowKind;
    settings[ShadowSize] = shadowSize;
    settings[FontIndex] = 1;
    settings[PaletteIndex] = 5;
    settings[LayoutSeed] = 424242;
    settings[ColourSeed] = 77;
    settings[LayerSeed] = 9001;
    settings[FirstGapFlag + 1] = 1; // "Text Goes" / "Here"
    return settings;
}

TEST(RenderLogo, SameTitleAndSettingsGiveSamePixelsWhateverTheClock) {
    for (int32_t scale : {1, 2, 4, 8}) {
        // Keep the scale-8 shadow pass short.
        const SettingsVector settings = SampleSettings(scale == 8 ? DropShadow : FullShadow, scale == 8 ? 1 : 2);
        RenderFixture first;
        first.State.CurrentSettings = settings;
        first.ClockReading = 5;
        first.Render(scale, Saving::Preview, RenderMode::Current);
        RenderFixture second;
        second.State.CurrentSettings = settings;
        second.ClockReading = 987654321;
        second.Render(scale, Saving::Preview, RenderMode::Current);

        ASSERT_EQ(first.State.LogoPixmap.Width, 256 * scale);
        ASSERT_EQ(first.State.LogoPixmap.Height, 128 * scale);
        EXPECT_EQ(first.State.LogoPixmap, second.State.LogoPixmap) << "scale " << scale;
        EXPECT_EQ(first.State.PreviewImage, first.State.LogoPixmap);
        EXPECT_GT(testing::CountNonZero(first.State.LogoPixmap), 100u) << "scale " << scale;
        // Shadow pixels exist (black with partial or full alpha).
        const bool hasShadow = std::any_of(first.State.LogoPixmap.Pixels.begin(), first.State.LogoPixmap.Pixels.end(),
                                           [](uint32_t p) { return p != 0 && (p & 0xFFFFFFu) == 0; });
        EXPECT_TRUE(hasShadow) << "scale " << scale;
        EXPECT_EQ(first.State.WordCount, 2);
        EXPECT_EQ(first.State.TitleWords, (Words{u"Text Goes", u"Here"}));
    }
}

TEST(RenderLogo, ModeOneDrawsFreshSettingsThatModeTwoRepeats) {
    RenderFixture fixture;
    fixture.State.CurrentSettings = SampleSettings(0, 1);
    const SettingsVector current = fixture.State.CurrentSettings;
    fixture.State.WorkingSettings[31] = 55; // survives RandomiseSettings
    fixture.ClockReading = 31337;
    fixture.Render(1, Saving::Preview, RenderMode::Random);

    SettingsVector expected;
    expected[31] = 55;
    RandomGenerator rng;
    rng.SeedRandomFromClock(31337);
    RandomiseSettings(expected, rng);
    EXPECT_EQ(fixture.State.WorkingSettings, expected);
    EXPECT_EQ(fixture.State.CurrentSettings, current);
    const Pixmap modeOneLogo = fixture.State.LogoPixmap;
    const auto modeOneOrder = fixture.State.LayerOrder;

    // Mode 2 at another scale and another clock keeps the same settings and order.
    fixture.ClockReading = 4;
    fixture.Render(2, Saving::Preview, RenderMode::Working);
    EXPECT_EQ(fixture.State.WorkingSettings, expected);
    EXPECT_EQ(fixture.State.LayerOrder, modeOneOrder);

    // Both renders are exactly what those settings give as the user's own.
    for (int32_t scale : {1, 2}) {
        RenderFixture replay;
        replay.State.CurrentSettings = expected;
        replay.Render(scale, Saving::Preview, RenderMode::Current);
        EXPECT_EQ(replay.State.LogoPixmap, scale == 1 ? modeOneLogo : fixture.State.LogoPixmap) << scale;
    }

    // Mode 0 copies CurrentSettings over the random set again, slot 31 included.
    fixture.Render(1, Saving::Preview, RenderMode::Current);
    EXPECT_EQ(fixture.State.WorkingSettings, current);
}

TEST(RenderLogo, ScaleIsClampedForFrameAndFileName) {
    struct Case {
        int32_t Scale, Clamped;
    };
    for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{9, 8}, Case{100, 8}}) {
        RenderFixture fixture;
        fixture.State.CurrentSettings = SampleSettings(0, 1);
        fixture.State.RenderCounter = 1007;
        fixture.Render(c.Scale, Saving::SaveWithProgress, RenderMode::Current);
        EXPECT_EQ(fixture.State.FrameWidth, 256 * c.Clamped);
        EXPECT_EQ(fixture.State.FrameHeight, 128 * c.Clamped);
        ASSERT_EQ(fixture.SavedPaths.size(), 1u);
        EXPECT_EQ(fixture.SavedPaths[0],
                  fixture.State.OutputDir + "01 Jan 200012 00 00_1007_" + std::to_string(c.Clamped) + ".png");
    }
}

TEST(RenderLogo, SavingPresentsProgressThatNeverEntersTheLogo) {
    RenderFixture saving;
    saving.State.CurrentSettings = SampleSettings(FullShadow, 1);
    saving.State.RenderCounter = 12;
    saving.Render(1, Saving::SaveWithProgress, RenderMode::Current);
    EXPECT_EQ(saving.Presents, 2); // once per word
    ASSERT_EQ(saving.SavedPaths.size(), 1u);
    EXPECT_EQ(saving.State.LastSavedPath, saving.SavedPaths[0]);
    Pixmap decoded;
    std::string error;
    ASSERT_TRUE(testing::Unpack(ReadPngFile(saving.SavedPaths[0]), decoded, error)) << error;
    EXPECT_EQ(decoded, saving.State.LogoPixmap);

    RenderFixture quiet;
    quiet.State.CurrentSettings = saving.State.CurrentSettings;
    quiet.State.RenderCounter = 12;
    quiet.Render(1, Saving::Preview, RenderMode::Current);
    EXPECT_EQ(quiet.Presents, 0);
    EXPECT_TRUE(quiet.SavedPaths.empty());
    EXPECT_TRUE(std::filesystem::is_empty(quiet.Dir.Path() / "Output"));
    EXPECT_EQ(quiet.State.LogoPixmap, saving.State.LogoPixmap);
}

TEST(RenderLogo, SavedFilesRememberTitleSettingsAndFont) {
    // What `glyphmint-cli info` and `render --from` read back.
    RenderFixture fixture;
    fixture.State.Title = u"Read Me Back";
    fixture.State.CurrentSettings = SampleSettings(DropShadow, 1);
    fixture.Render(1, Saving::SaveWithProgress, RenderMode::Current);
    ASSERT_EQ(fixture.SavedPaths.size(), 1u);
    RememberedLogo logo;
    std::string error;
    ASSERT_TRUE(testing::Unpack(ReadRememberedLogo(fixture.SavedPaths[0]), logo, error)) << error;
    EXPECT_EQ(logo.Title, u"Read Me Back");
    // The code names the font it was drawn in.
    EXPECT_EQ(logo.SettingsCode, FormatSettingsCode(fixture.State.CurrentSettings, fixture.State.LastFontFile));
    EXPECT_EQ(logo.Settings, fixture.State.CurrentSettings);
    ASSERT_TRUE(logo.FontFile.has_value());
    EXPECT_EQ(*logo.FontFile, fixture.State.LastFontFile);
    EXPECT_FALSE(logo.FontFile->empty());
}

TEST(RenderLogo, MissingOutputFolderStillRenders) {
    RenderFixture fixture;
    std::filesystem::remove(fixture.Dir.Path() / "Output");
    fixture.State.CurrentSettings = SampleSettings(0, 1);
    fixture.Render(1, Saving::SaveWithProgress, RenderMode::Current);
    EXPECT_TRUE(fixture.SavedPaths.empty());
    EXPECT_EQ(fixture.State.LastSavedPath, "");
    EXPECT_FALSE(FileExists(fixture.State.OutputDir));
    EXPECT_GT(testing::CountNonZero(fixture.State.LogoPixmap), 100u);
    EXPECT_FALSE(fixture.State.PreviewImage.Empty());
}

TEST(RenderLogo, EscapeEndsBeforeFontsOrFiles) {
    RenderFixture fixture;
    fixture.State.CurrentSettings = SampleSettings(0, 1);
    fixture.Host.EscapeHeld = [] { return true; };
    fixture.State.PreviewImage = Pixmap(2, 2, 1);
    fixture.State.LastFontFile = "from an earlier render";
    fixture.Render(1, Saving::SaveWithProgress, RenderMode::Current);
    EXPECT_TRUE(fixture.State.EndRequested);
    EXPECT_EQ(fixture.Presents, 0);
    EXPECT_TRUE(fixture.SavedPaths.empty());
    EXPECT_TRUE(std::filesystem::is_empty(fixture.Dir.Path() / "Output"));
    EXPECT_EQ(fixture.State.PreviewImage, Pixmap(2, 2, 1));
    EXPECT_EQ(fixture.State.LastFontFile, "from an earlier render"); // no font was picked
}

TEST(RenderLogo, FontsAreReleasedAndNoFontsFallsBackToBuiltIn) {
    RenderFixture fixture;
    fixture.State.CurrentSettings = SampleSettings(0, 1);
    for (const RenderPath path : {RenderPath::Fast, RenderPath::Straightforward}) {
        LogoRequest request;
        request.Settings = fixture.State.CurrentSettings;
        request.Path = path;
        LogoAssets assets;
        assets.FontsDir = fixture.State.FontsDir;
        assets.Palette = fixture.State.Palette;
        RenderScratch scratch;
        const LogoImage image = RenderLogoImage(request, assets, scratch);
        EXPECT_FALSE(image.FontFile.empty());
        for (int32_t slot = 0; slot < 100; ++slot) EXPECT_EQ(scratch.Ladder.At(slot), nullptr) << slot;
        EXPECT_EQ(&scratch.Surface().CurrentFont(), &Font::BuiltIn()); // no released font stays selected
    }

    // The missing fonts are told once per program state, however many
    // renders it makes, and again by a fresh state.
    for (int state = 0; state < 2; ++state) {
        RenderFixture bare;
        bare.State.CurrentSettings = SampleSettings(0, 1);
        bare.State.FontsDir = bare.Dir.Slash() + "no-fonts-here/";
        ::testing::internal::CaptureStderr();
        bare.Render(1, Saving::Preview, RenderMode::Current);
        bare.Render(2, Saving::Preview, RenderMode::Current);
        const std::string warnings = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
        EXPECT_NE(warnings.find("no-fonts-here/"), std::string::npos) << warnings;
        EXPECT_EQ(bare.State.LastFontFile, BuiltInFontName);
        EXPECT_GT(testing::CountNonZero(bare.State.LogoPixmap), 100u);
    }
}

TEST(RenderLogo, InvisibleWordsGiveATransparentLogo) {
    // Black words are keyed out with their shadows; empty words draw nothing.
    RenderFixture black;
    black.State.CurrentSettings = SampleSettings(FullShadow, 2);
    black.State.Palette.fill(static_cast<int32_t>(0xFF000000u));
    black.Render(1, Saving::Preview, RenderMode::Current);
    EXPECT_EQ(black.State.LogoPixmap, Pixmap(256, 128, 0));

    RenderFixture spaces;
    spaces.State.Title = u"   ";
    spaces.State.CurrentSettings = SampleSettings(FullShadow, 2);
    for (int slot = FirstGapFlag; slot <= LastGapFlag; ++slot) spaces.State.CurrentSettings[slot] = 1;
    spaces.Render(1, Saving::Preview, RenderMode::Current);
    EXPECT_EQ(spaces.State.WordCount, 4);
    EXPECT_EQ(spaces.State.LogoPixmap, Pixmap(256, 128, 0));
}

TEST(RenderLogo, LayerSeedAloneChangesNothingForOneWord) {
    RenderFixture a;
    a.State.CurrentSettings = SampleSettings(DropShadow, 1);
    a.State.CurrentSettings[FirstGapFlag + 1] = 0;
    RenderFixture b;
    b.State.CurrentSettings = a.State.CurrentSettings;
    b.State.CurrentSettings[LayerSeed] = 5;
    a.Render(1, Saving::Preview, RenderMode::Current);
    b.Render(1, Saving::Preview, RenderMode::Current);
    EXPECT_EQ(a.State.LogoPixmap, b.State.LogoPixmap);
}

TEST(RenderLogo, LongTitleStopsAtTheLastWordSlot) {
    RenderFixture fixture;
    fixture.State.Title = Letters(140);
    fixture.State.CurrentSettings = SampleSettings(0, 1);
    for (int slot = FirstGapFlag; slot <= LastGapFlag; ++slot) fixture.State.CurrentSettings[slot] = 1;
    fixture.Render(1, Saving::Preview, RenderMode::Current);
    EXPECT_EQ(fixture.State.WordCount, MaxTitleWords);
    std::set<int32_t> layers(fixture.State.LayerOrder.begin(), fixture.State.LayerOrder.end());
    EXPECT_EQ(layers.size(), static_cast<size_t>(MaxTitleWords));
}

TEST(RenderLogo, WrappingSeedsAndOddSettingsStayDefined) {
    // Seeds near the int32 limit wrap when 37 * idx is added; a shadow size
    // that overflows when scaled and a palette row past the table must not
    // misbehave either.
    RenderFixture fixture;
    SettingsVector settings = SampleSettings(DropShadow, INT32_MAX);
    settings[ColourSeed] = INT32_MAX;
    settings[LayoutSeed] = INT32_MAX - 40;
    settings[PaletteIndex] = 5000;
    fixture.State.CurrentSettings = settings;
    fixture.Render(2, Saving::Preview, RenderMode::Current);
    EXPECT_EQ(fixture.State.WordCount, 2);
    // Palette row 5000 is outside the table: the words draw black and vanish.
    EXPECT_EQ(fixture.State.LogoPixmap, Pixmap(512, 256, 0));
}

} // namespace
} // namespace glyphmint
