#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/save_log.h"
#include "app_test_support.h"
#include "platform/png_io.h"

namespace glyphmint {
namespace {

using testing::AppFixture;

class MainLoop : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        testing::CopyDejaVuFonts(dir.Path() / "fonts", {"DejaVuSans-Bold.ttf"});
        app->Logo.FontsDir = dir.Slash() + "fonts/";
        app->Logo.OutputDir = dir.Slash() + "Output/"; // absent: previews never save anyway
        // Keep the renders quick and make each one countable: every render
        // ends with one sleep.
        app->Logo.CurrentSettings[ShadowKind] = 0;
        host.Render.Sleep = [this](int32_t) { ++Renders; };
        host.Flip = [this](const Canvas& c) {
            ++Flips;
            Flipped = c.Buffer();
        };
        host.Previewed = [this](const LogoState& logo) { PreviewLines.push_back(FormatPreviewLogLine(logo)); };
    }
    bool Frame() { return RunFrame(*app, *canvas, input, host); }
    void Press(int32_t key) {
        input.KeyDown(key);
        input.KeyUp(key);
    }

    testing::ScratchDir dir;
    int Renders = 0;
    int Flips = 0;
    Pixmap Flipped;
    std::vector<std::string> PreviewLines;
};

TEST_F(MainLoop, QuitsOnEscapeF4OrCloseAsEventOrPressCount) {
    struct Case {
        const char* Name;
        InputEventKind Event; // None: no event queued
        int32_t EventCode;
        int32_t PressedKey;   // 0: none
        bool Quits;
    };
    const Case cases[] = {
        {"nothing", InputEventKind::None, 0, 0, false},
        {"close event", InputEventKind::Close, 0, 0, true},
        {"Escape key-down event", InputEventKind::KeyDown, KeyEscape, 0, true},
        {"F4 key-down event", InputEventKind::KeyDown, KeyF4, 0, true},
        {"Escape key-up event", InputEventKind::KeyUp, KeyEscape, 0, false},
        {"other key-down event", InputEventKind::KeyDown, KeyDelete, 0, false},
        {"mouse event", InputEventKind::MouseMove, 0, 0, false},
        {"Escape press count", InputEventKind::None, 0, KeyEscape, true},
        {"F4 press count", InputEventKind::None, 0, KeyF4, true},
        {"Delete press count", InputEventKind::None, 0, KeyDelete, false},
    };
    for (const Case& c : cases) {
        input = InputState{};
        if (c.Event != InputEventKind::None) input.PostEvent({c.Event, c.EventCode});
        if (c.PressedKey) Press(c.PressedKey);
        EXPECT_EQ(Frame(), c.Quits) << c.Name;
    }
    EXPECT_EQ(Renders, 0);
}

TEST_F(MainLoop, TakesOneEventPerFrame) {
    input.PostEvent({InputEventKind::MouseMove, 0});
    input.PostEvent({InputEventKind::KeyDown, KeyDelete});
    input.PostEvent({InputEventKind::Close, 0});
    EXPECT_FALSE(Frame());
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(Frame());
    EXPECT_FALSE(Frame()); // CloseRequested is cleared at the start of every frame
}

TEST_F(MainLoop, FrameDrawsBackgroundPreviewFrameAndMaskedPreview) {
    app->Logo.PreviewImage = Pixmap(512, 256, 0);
    app->Logo.PreviewImage.SetPixel(0, 0, 0x80FF0000u);  // alpha 128: drawn, opaque
    app->Logo.PreviewImage.SetPixel(1, 0, 0x7F00FF00u);  // alpha 127: not drawn
    app->Logo.PreviewImage.SetPixel(511, 255, 0xFF0000FFu);
    EXPECT_FALSE(Frame());
    ASSERT_EQ(Flips, 1);
    EXPECT_EQ(Flipped.GetPixel(16, 128), 0xFFFF0000u);
    EXPECT_EQ(Flipped.GetPixel(17, 128), MakeArgb(255, 80, 80, 80));
    EXPECT_EQ(Flipped.GetPixel(16 + 511, 128 + 255), 0xFF0000FFu);
    EXPECT_EQ(Flipped.GetPixel(15, 128), MakeArgb(255, 128, 128, 128));
    EXPECT_EQ(Flipped.GetPixel(1023, 543), MakeArgb(255, 128, 128, 128));
    EXPECT_EQ(Flipped.GetPixel(1024, 0), 0xFF000000u); // beyond the window: cleared black
    EXPECT_EQ(Flipped.GetPixel(0, 544), 0xFF000000u);
}

TEST_F(MainLoop, MouseIsCapturedOncePerFrameForThePanel) {
    input.MouseMove(724 + 70, 10 + 12); // over "Redraw"
    input.MouseDown(MouseLeft);
    EXPECT_FALSE(Frame());
    EXPECT_EQ(app->PanelMouseX, 794);
    EXPECT_EQ(app->PanelMouseY, 22);
    EXPECT_EQ(Renders, 1); // Redraw's request, rendered after the flip
    EXPECT_EQ(app->RedrawRequest, Redraw::None);
    EXPECT_EQ(app->Logo.WorkingSettings, app->Logo.CurrentSettings);
    ASSERT_EQ(app->Logo.PreviewImage.Width, 512);
    EXPECT_EQ(app->Logo.PreviewImage.Height, 256);
    // The button stays held: no new press, no new render.
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Renders, 1);
}

TEST_F(MainLoop, EscapeDuringABatchEndsTheProgramBeforeAnythingMore) {
    // Escape is held from the third render of "Render Random" on: two files
    // of logo 1 are saved, the render that met Escape saves nothing, and no
    // further render, flip or preview line follows.
    std::filesystem::create_directories(dir.Path() / "Output");
    int asked = 0;
    host.Render.EscapeHeld = [&asked] { return ++asked >= 3; };
    std::vector<std::string> saved;
    host.Render.Saved = [&saved](const std::string& path) { saved.push_back(path); };
    const int flipsBefore = Flips;
    input.MouseMove(testing::RenderRandomButton.X + 70, testing::RenderRandomButton.Y + 12);
    input.MouseDown(MouseLeft);
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(app->Logo.EndRequested);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(saved.size(), 2u);
    EXPECT_EQ(Renders, 2); // every finished render ends with its pause; the stopped one has none
    EXPECT_EQ(Flips, flipsBefore + 1); // the batch's own clearing flip, not the frame's
    EXPECT_TRUE(PreviewLines.empty());
    EXPECT_EQ(app->Logo.RenderCounter, 1); // logo 1 was counted, the stopped one not
}

TEST_F(MainLoop, IdleFrameIsNotPresentedButStillWaitsForTheRefresh) {
    int waits = 0;
    host.WaitForRefresh = [&waits] { ++waits; };
    app->Logo.PreviewImage = Pixmap(512, 256, 0xFF336699u);
    EXPECT_FALSE(Frame()); // nothing shown yet: drawn
    ASSERT_EQ(Flips, 1);
    const Pixmap first = Flipped;
    // A second of idle frames at 60 Hz: each one waits, none presents.
    for (int i = 0; i < 60; ++i) EXPECT_FALSE(Frame());
    EXPECT_EQ(Flips, 1);
    EXPECT_EQ(waits, 60);
    // The skipped frames would have shown the same pixels.
    app->Shown.reset();
    EXPECT_FALSE(Frame());
    ASSERT_EQ(Flips, 2);
    EXPECT_EQ(Flipped.Pixels, first.Pixels);
    EXPECT_EQ(waits, 60);
}

TEST_F(MainLoop, AnyChangeOrInputPresentsTheNextFrame) {
    int waits = 0;
    host.WaitForRefresh = [&waits] { ++waits; };
    struct Case {
        const char* Name;
        std::function<void(AppState&, InputState&)> Change;
        bool Input;        // the frame after the input's is presented too
        bool PixelsDiffer; // what the window settles on differs from before
    };
    const Case cases[] = {
        {"title", [](AppState& a, InputState&) { a.Logo.Title += u"Q"; }, false, true},
        {"settings", [](AppState& a, InputState&) { a.Logo.CurrentSettings[ShadowSize] = a.Logo.CurrentSettings[ShadowSize] == 3 ? 4 : 3; }, false, true},
        {"render counter", [](AppState& a, InputState&) { a.Logo.RenderCounter += 1; }, false, false},
        {"preview", [](AppState& a, InputState&) { a.Logo.PreviewImage = Pixmap(512, 256, 0xFFFF0000u); }, false, true},
        // Typing edits the title after the title line is drawn: only the
        // next frame shows it.
        {"typed character", [](AppState&, InputState& in) { in.TypeCharacter(u'Z'); }, true, true},
        {"key event", [](AppState&, InputState& in) { in.PostEvent({InputEventKind::KeyDown, KeyDelete}); }, true, false},
        {"click on nothing", [](AppState&, InputState& in) {
             in.MouseMove(600, 500);
             in.MouseDown(MouseLeft);
             in.MouseUp(MouseLeft);
         }, true, false},
    };
    for (const Case& c : cases) {
        app->Shown.reset();
        EXPECT_FALSE(Frame());
        EXPECT_FALSE(Frame()); // idle: skipped
        const int flips = Flips;
        const int waited = waits;
        const Pixmap before = Flipped;
        c.Change(*app, input);
        EXPECT_FALSE(Frame());
        EXPECT_EQ(Flips, flips + 1) << c.Name;
        EXPECT_FALSE(Frame());
        EXPECT_EQ(Flips, flips + (c.Input ? 2 : 1)) << c.Name;
        // Then idling starts again.
        EXPECT_FALSE(Frame());
        EXPECT_EQ(Flips, flips + (c.Input ? 2 : 1)) << c.Name;
        EXPECT_EQ(waits, waited + (c.Input ? 1 : 2)) << c.Name;
        if (c.PixelsDiffer) {
            EXPECT_NE(Flipped.Pixels, before.Pixels) << c.Name;
        }
    }
}

TEST_F(MainLoop, ClickAfterALongIdleIsHandledInTheNextFrame) {
    int waits = 0;
    host.WaitForRefresh = [&waits] { ++waits; };
    for (int i = 0; i < 600; ++i) EXPECT_FALSE(Frame());
    EXPECT_EQ(Flips, 1);
    EXPECT_EQ(waits, 599);
    input.MouseMove(724 + 70, 10 + 12); // over "Redraw"
    input.MouseDown(MouseLeft);
    input.MouseUp(MouseLeft);
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Flips, 2);
    EXPECT_EQ(Renders, 1);
    // The render drew its progress over the canvas after the flip: the next
    // frame shows the new preview, then idling resumes.
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Flips, 3);
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Flips, 3);
    EXPECT_EQ(waits, 600);
}

TEST_F(MainLoop, EnterRendersFromCurrentSettingsAndPanelRequestTwoFromFreshOnes) {
    // Enter alone: one render from CurrentSettings.
    app->Logo.WorkingSettings[LayoutSeed] = 999;
    Press(KeyEnter);
    Frame();
    EXPECT_EQ(Renders, 1);
    EXPECT_EQ(app->Logo.WorkingSettings, app->Logo.CurrentSettings);

    // Holding Enter: the count grows only when the key goes down again.
    input.KeyDown(KeyEnter);
    Frame();
    input.KeyDown(KeyEnter);
    Frame();
    EXPECT_EQ(Renders, 2);
    input.KeyUp(KeyEnter);

    // Two presses before the first query: both taken by it, one render.
    Press(KeyEnter);
    Press(KeyEnter);
    Frame();
    EXPECT_EQ(Renders, 3);

    // Enter in the frame where "Draw Random" asks for request 2: both run,
    // the random one last.
    Press(KeyEnter);
    input.MouseMove(874 + 70, 10 + 12);
    input.MouseDown(MouseLeft);
    Frame();
    EXPECT_EQ(Renders, 5);
    EXPECT_NE(app->Logo.WorkingSettings, app->Logo.CurrentSettings);

    // Every preview was told, the random one with the settings it drew and
    // the font it was drawn in, so it can be made again.
    ASSERT_EQ(PreviewLines.size(), 5u);
    EXPECT_EQ(PreviewLines[3], "preview\tText Goes Here\t" +
                                   FormatSettingsCode(app->Logo.CurrentSettings, "DejaVuSans-Bold.ttf"));
    EXPECT_EQ(PreviewLines[4], "preview\tText Goes Here\t" +
                                   FormatSettingsCode(app->Logo.WorkingSettings, "DejaVuSans-Bold.ttf"));
}

TEST_F(MainLoop, EnterPressedDuringTheFirstRenderAsksForARandomOne) {
    // A press that arrives while the first render runs is seen by the second
    // Enter query only.
    bool pressed = false;
    host.Render.EscapeHeld = [&] {
        if (!pressed) Press(KeyEnter);
        pressed = true;
        return false;
    };
    Press(KeyEnter);
    Frame();
    EXPECT_EQ(Renders, 2);
    EXPECT_NE(app->Logo.WorkingSettings, app->Logo.CurrentSettings);
}

// "DD Mon YYYYhh mm ss": 9 digits, a capital, lower-case letters and spaces
// in fixed places.
bool HasStampShape(const std::string& stamp) {
    const std::string shape = "99 Aaa 999999 99 99";
    if (stamp.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(stamp[i]);
        const bool ok = shape[i] == '9'   ? std::isdigit(c) != 0
                        : shape[i] == 'A' ? std::isupper(c) != 0
                        : shape[i] == 'a' ? std::islower(c) != 0
                                          : c == ' ';
        if (!ok) return false;
    }
    return true;
}

class StartUpTest : public MainLoop {
protected:
    std::string WritePalette() {
        Pixmap sheet(8, 32, 0xFF336699u);
        std::string error;
        const std::string path = (dir.Path() / "colours.png").string();
        EXPECT_TRUE(testing::Unpack(WritePngFile(path, sheet), error)) << error;
        return path;
    }
};

TEST_F(StartUpTest, MissingPaletteSheetStopsWithItsName) {
    StartupFiles files;
    files.PanelFont = (dir.Path() / "Istok-Bold.ttf").string();
    files.PaletteSheet = (dir.Path() / "colours.png").string();
    std::string error;
    EXPECT_FALSE(StartUp(*app, *canvas, host, files, error));
    EXPECT_NE(error.find("colours.png"), std::string::npos) << error;
    EXPECT_EQ(Renders, 0);
}

TEST_F(StartUpTest, PreparesEverythingAndRendersTheFirstPreview) {
    StartupFiles files;
    files.PanelFont = (dir.Path() / "Istok-Bold.ttf").string(); // absent: built-in font
    files.PaletteSheet = WritePalette();
    Clock = 31337;
    std::string error;
    ASSERT_TRUE(StartUp(*app, *canvas, host, files, error)) << error;
    EXPECT_FALSE(app->UiFontLarge);
    EXPECT_FALSE(app->UiFontSmall);
    EXPECT_EQ(app->Logo.Palette[0], static_cast<int32_t>(0xFF336699u));
    EXPECT_EQ(app->Logo.Palette[256], 0);
    EXPECT_TRUE(HasStampShape(app->Logo.StartupStamp)) << app->Logo.StartupStamp;
    // The canvas was shown black before anything else.
    ASSERT_EQ(Flips, 1);
    EXPECT_TRUE(std::all_of(Flipped.Pixels.begin(), Flipped.Pixels.end(), [](uint32_t p) { return p == 0xFF000000u; }));
    // The first settings come from the clock seed alone, and the preview
    // renders them with the start-up title.
    RandomGenerator replay;
    replay.SeedRandomFromClock(Clock);
    SettingsVector expected;
    RandomiseSettings(expected, replay);
    EXPECT_EQ(app->Logo.CurrentSettings, expected);
    EXPECT_EQ(app->Logo.WorkingSettings, expected);
    EXPECT_EQ(app->Logo.Title, u"Text Goes Here");
    EXPECT_EQ(Renders, 1);
    EXPECT_EQ(app->Logo.PreviewImage.Width, 512);
    EXPECT_EQ(app->Logo.PreviewImage.Height, 256);
    EXPECT_EQ(app->Logo.RenderCounter, 0);
}

TEST_F(StartUpTest, LoadsThePanelFontAtBothSizes) {
    StartupFiles files;
    files.PanelFont = std::string(testing::DejaVuDir) + "DejaVuSans-Bold.ttf";
    files.PaletteSheet = WritePalette();
    app->Logo.CurrentSettings[ShadowKind] = 0;
    std::string error;
    ASSERT_TRUE(StartUp(*app, *canvas, host, files, error)) << error;
    ASSERT_TRUE(app->UiFontLarge);
    ASSERT_TRUE(app->UiFontSmall);
    EXPECT_EQ(app->UiFontLarge->PixelSize(), 24);
    EXPECT_EQ(app->UiFontSmall->PixelSize(), 14);
}

// The panel's font as shipped in assets/ (the start command and the install
// put it where the program looks): it loads, covers what the panel and a
// typed Latin title need, and is what the panel draws with.
class ShippedPanelFont : public StartUpTest {
protected:
    const std::string Assets = std::string(GLYPHMINT_SOURCE_DIR) + "/assets/";
};

TEST_F(ShippedPanelFont, CoversThePanelLabelsAndLatinTitles) {
    const std::unique_ptr<Font> large = Font::Load(Assets + "Istok-Bold.ttf", 24);
    const std::unique_ptr<Font> small = Font::Load(Assets + "Istok-Bold.ttf", 14);
    ASSERT_TRUE(large && small);
    std::u16string needed = u"Title: |-"
                            u"Random Gaps Random Title Redraw Draw Random Randomise All Random Font Next Font "
                            u"Prev Font Random Shadow Thin Medium Large Epic Shadow No Drop Full Random Palette "
                            u"Next Palette Prev Palette Random Colours Next Colours Prev Colours Random Layout "
                            u"Next Layout Prev Layout Random Layers Next Layers Prev Layers Render Logo "
                            u"Render Random Render Insane HD Logo HD Random HD Insane";
    // Latin-1's printable characters, and a sample of Latin Extended-A.
    for (char16_t ch = 0x20; ch <= 0xFF; ++ch) {
        if (ch < 0x7F || ch >= 0xA0) needed.push_back(ch);
    }
    needed += u"\u0100\u0104\u0106\u010C\u0118\u011B\u0141\u0143\u0150\u0151\u015A\u0160\u0161\u0170\u0179"
              u"\u017B\u017D\u017E";
    for (const char16_t ch : needed) {
        EXPECT_TRUE(large->GlyphFor(ch).Present) << "U+" << std::hex << static_cast<int>(ch);
        EXPECT_TRUE(small->GlyphFor(ch).Present) << "U+" << std::hex << static_cast<int>(ch);
    }
    // Its licence ships beside it.
    std::ifstream licence(Assets + "Istok-OFL.txt");
    const std::string text((std::istreambuf_iterator<char>(licence)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos);
    EXPECT_NE(text.find("Reserved Font Name Istok"), std::string::npos);
}

TEST_F(ShippedPanelFont, StartUpLoadsItAndThePanelDrawsWithIt) {
    StartupFiles files;
    files.PanelFont = Assets + "Istok-Bold.ttf";
    files.PaletteSheet = WritePalette();
    app->Logo.CurrentSettings[ShadowKind] = 0;
    std::string error;
    ASSERT_TRUE(StartUp(*app, *canvas, host, files, error)) << error;
    ASSERT_TRUE(app->UiFontLarge && app->UiFontSmall);

    // Its widths are its own, not the built-in face's, and the title line's
    // size is larger than the labels'.
    const std::unique_ptr<Font> builtInLarge = Font::LoadBuiltIn(24);
    const Font& builtInSmall = Font::BuiltIn();
    ASSERT_EQ(builtInSmall.PixelSize(), 14);
    const std::pair<const char*, std::u16string_view> texts[] = {
        {"title label", u"Title: "}, {"label", u"Random Colours"}, {"label", u"Render Insane"},
        {"title", u"Text Goes Here"}};
    for (const auto& [name, text] : texts) {
        EXPECT_NE(app->UiFontSmall->TextWidth(text), builtInSmall.TextWidth(text)) << name;
        EXPECT_NE(app->UiFontLarge->TextWidth(text), builtInLarge->TextWidth(text)) << name;
        EXPECT_GT(app->UiFontLarge->TextWidth(text), app->UiFontSmall->TextWidth(text)) << name;
    }

    // One panel pass over a grey canvas: the title line's "Title: " and the
    // "Redraw" button are what the shipped face draws alone at 24 and 14
    // pixels, and not what the built-in face draws.
    const auto greyCanvas = [] {
        auto grey = std::make_unique<Canvas>();
        grey->SetColour(128, 128, 128);
        grey->FillRect(0, 0, WindowWidth, WindowHeight + 32);
        return grey;
    };
    canvas = greyCanvas();
    app->Logo.Title = u"Logo";
    IdlePass();
    constexpr int32_t titleWidth = 120, titleHeight = 40; // the title runs from x 120; Random Gaps starts at y 50
    const auto titleAlone = [&](const Font* font) {
        auto reference = greyCanvas();
        reference->SelectFont(font);
        reference->SetColour(0, 0, 0);
        reference->DrawText(u"Title: ", 10, 10);
        return reference->Grab(0, 0, titleWidth, titleHeight);
    };
    const auto redrawAlone = [&](const Font* font) {
        auto reference = greyCanvas();
        AppState idle;
        reference->SelectFont(font);
        DrawButton(idle, *reference, 724, 10, u"Redraw");
        return reference->Grab(724, 10, ButtonWidth, ButtonHeight);
    };
    const Pixmap shownTitle = canvas->Grab(0, 0, titleWidth, titleHeight);
    EXPECT_EQ(shownTitle, titleAlone(app->UiFontLarge.get()));
    EXPECT_NE(shownTitle, titleAlone(builtInLarge.get()));
    EXPECT_NE(shownTitle, titleAlone(nullptr));
    const Pixmap shownRedraw = canvas->Grab(724, 10, ButtonWidth, ButtonHeight);
    EXPECT_EQ(shownRedraw, redrawAlone(app->UiFontSmall.get()));
    EXPECT_NE(shownRedraw, redrawAlone(nullptr));
}

TEST(SaveLogLine, PathTitleAndSettingsCodeSeparatedByTabs) {
    LogoState state;
    state.Title = u"Caf\u00e9 \u2615 Night";
    state.WorkingSettings[ShadowKind] = 2;
    state.WorkingSettings[ShadowSize] = 4;
    state.WorkingSettings[FontIndex] = 1377;
    state.WorkingSettings[PaletteIndex] = 5;
    state.WorkingSettings[LayoutSeed] = 8812003;
    state.WorkingSettings[ColourSeed] = 4410927;
    state.WorkingSettings[LayerSeed] = 733021;
    state.WorkingSettings[FirstGapFlag + 1] = 1;
    state.CurrentSettings[ShadowKind] = 1; // not what the render used
    EXPECT_EQ(FormatSaveLogLine("Output/x_000_4.png", state),
              "Output/x_000_4.png\tCaf\xc3\xa9 \xe2\x98\x95 Night\t2.4.1377.5.8812003.4410927.733021.010000000000000000000");
    // With the font file the render used, by name.
    state.LastFontFile = "Vollkorn-Black.ttf";
    EXPECT_EQ(FormatSaveLogLine("Output/x_000_4.png", state),
              "Output/x_000_4.png\tCaf\xc3\xa9 \xe2\x98\x95 Night\t2.4.1377.5.8812003.4410927.733021.010000000000000000000"
              "@Vollkorn-Black.ttf");
    EXPECT_EQ(FormatPreviewLogLine(state),
              "preview\tCaf\xc3\xa9 \xe2\x98\x95 Night\t2.4.1377.5.8812003.4410927.733021.010000000000000000000"
              "@Vollkorn-Black.ttf");
    // What the render lost, as a fourth column.
    state.LastLosses.MissingGlyphs = {U'\u2615'};
    state.LastLosses.UnfittedWords = {u"Night"};
    EXPECT_EQ(FormatPreviewLogLine(state),
              "preview\tCaf\xc3\xa9 \xe2\x98\x95 Night\t2.4.1377.5.8812003.4410927.733021.010000000000000000000"
              "@Vollkorn-Black.ttf\tno glyph in Vollkorn-Black.ttf for \xe2\x98\x95 U+2615; not fitted inside the "
              "margin: \"Night\"");
}

} // namespace
} // namespace glyphmint
