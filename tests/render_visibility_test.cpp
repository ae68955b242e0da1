// What a render says is visible: the owner map and the per-word and
// per-character counts, held against the layers the canvas shows word by
// word, on both render paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/png_io.h"
#include "render/effects/keying.h"
#include "render/effects/outline.h"
#include "render/effects/shadow.h"
#include "render/renderer.h"
#include "render_test_support.h"
#include "state/settings.h"
#include "state/style.h"
#include "text/unicode.h"

namespace glyphmint {
namespace {

using testing::ScratchDir;

struct Fixture : testing::DejaVuRender {
    Fixture() : DejaVuRender({"DejaVuSans-Bold.ttf"}) {}
};

SettingsVector AllCut(int32_t shadowKind, int32_t shadowSize, int32_t seed) {
    SettingsVector settings;
    settings[ShadowKind] = shadowKind;
    settings[ShadowSize] = shadowSize;
    settings[FontIndex] = 1;
    settings[LayoutSeed] = seed;
    settings[ColourSeed] = seed * 7 + 3;
    settings[LayerSeed] = seed + 1;
    for (int slot = FirstGapFlag; slot <= LastGapFlag; ++slot) settings[slot] = 1;
    return settings;
}

size_t Index(const Pixmap& frame, int32_t x, int32_t y) {
    return static_cast<size_t>(y) * static_cast<size_t>(frame.Width) + static_cast<size_t>(x);
}

// The expected owner map comes from the rule as stated, worked from each
// word's layer as the canvas shows it: the front-most word whose shadowed
// layer is there at a pixel decides; its own pixel gives its number, its
// shadow 0. A shadow pixel of alpha 1 to 4 is there only until compositing
// clears it, so pixels under such faint shadows are not compared.
TEST(Visibility, OwnerMapFollowsTheFrontWordAndItsShadowOnBothPaths) {
    Fixture fixture;
    int64_t shadowed = 0;
    for (const int32_t kind : {0, DropShadow, FullShadow}) {
        for (const int32_t seed : {3, 17, 40, 91}) {
            std::vector<uint8_t> fastOwners;
            for (const RenderPath path : {RenderPath::Fast, RenderPath::Straightforward}) {
                const std::string where = "kind " + std::to_string(kind) + " seed " + std::to_string(seed) +
                                          (path == RenderPath::Fast ? " fast" : " straightforward");
                LogoRequest request;
                request.Title = u"Over Lapping Words Here Now Too";
                request.Settings = AllCut(kind, 1 + seed % 4, seed);
                request.Path = path;
                request.WantOwners = true;
                const int32_t span = request.Settings[ShadowSize];
                std::vector<Pixmap> words, shadows; // in layer order, front first
                RenderObserver observer;
                observer.WordDone = [&](Canvas& canvas, const FontLadder&) {
                    words.push_back(GrabLayer(canvas, 256, 128));
                    shadows.push_back(words.back());
                    ApplyShadow(shadows.back(), ShadowFromSetting(kind), span);
                };
                const LogoImage image = RenderLogoImage(request, fixture.Assets, fixture.Scratch, &observer);
                ASSERT_EQ(image.Owners.size(), image.Pixels.Pixels.size()) << where;

                std::vector<size_t> positionOfLayer(image.Words.size());
                for (const WordGeometry& word : image.Words) {
                    positionOfLayer[static_cast<size_t>(word.Layer)] = static_cast<size_t>(word.Position);
                }
                std::vector<int64_t> counted(image.Words.size(), 0);
                for (int32_t y = 0; y < 128; ++y) {
                    for (int32_t x = 0; x < 256; ++x) {
                        const size_t i = Index(image.Pixels, x, y);
                        uint8_t expected = 0;
                        bool unsure = false;
                        for (size_t l = 0; l < words.size(); ++l) {
                            const uint32_t alpha = AlphaOf(shadows[l].Pixels[i]);
                            if (alpha == 0) continue;
                            if (alpha <= 4) {
                                unsure = true;
                                continue;
                            }
                            if (words[l].Pixels[i] != 0) {
                                expected = static_cast<uint8_t>(positionOfLayer[l] + 1);
                            } else {
                                for (size_t back = l + 1; back < words.size(); ++back) {
                                    shadowed += words[back].Pixels[i] != 0;
                                }
                            }
                            break;
                        }
                        const uint8_t got = image.Owners[i];
                        if (got != 0) {
                            ++counted[got - 1];
                            // A shown word pixel is opaque in the logo.
                            ASSERT_EQ(AlphaOf(image.Pixels.Pixels[i]), 255u) << where;
                        }
                        if (!unsure) {
                            ASSERT_EQ(got, expected) << where << " at " << x << ", " << y;
                        }
                    }
                }
                for (const WordGeometry& word : image.Words) {
                    EXPECT_EQ(word.VisiblePixels, counted[static_cast<size_t>(word.Position)]) << where;
                    int64_t characters = 0;
                    for (const CharacterBox& c : word.Characters) characters += c.VisiblePixels;
                    EXPECT_EQ(characters, word.VisiblePixels) << where;
                    EXPECT_LE(word.VisiblePixels, word.FramePixels) << where;
                    EXPECT_LE(word.FramePixels, word.InkPixels) << where;
                }
                if (path == RenderPath::Fast) {
                    fastOwners = image.Owners;
                } else {
                    EXPECT_EQ(image.Owners, fastOwners) << where;
                }
            }
        }
    }
    EXPECT_GT(shadowed, 0) << "no front shadow fell on a back word's pixel";
}

TEST(Visibility, NoOwnerMapUnlessAskedAndTheCountsAreTheSame) {
    Fixture fixture;
    LogoRequest request;
    request.Title = u"Over Lapping Words";
    request.Settings = AllCut(DropShadow, 2, 5);
    const LogoImage plain = RenderLogoImage(request, fixture.Assets, fixture.Scratch);
    request.WantOwners = true;
    const LogoImage asked = RenderLogoImage(request, fixture.Assets, fixture.Scratch);
    EXPECT_TRUE(plain.Owners.empty());
    EXPECT_EQ(plain.Pixels, asked.Pixels);
    ASSERT_EQ(plain.Words.size(), asked.Words.size());
    for (size_t k = 0; k < plain.Words.size(); ++k) {
        EXPECT_EQ(plain.Words[k].VisiblePixels, asked.Words[k].VisiblePixels);
        EXPECT_TRUE(plain.Words[k].Visible());
    }
    EXPECT_FALSE(plain.Blank());
}

// The outline belongs to the character as it does to the word: the word's
// box is the union of its characters' boxes, and the characters' frame
// pixels are exactly the outlined layer's.
TEST(Visibility, OutlinedWordIsTheUnionOfItsOutlinedCharacters) {
    Fixture fixture;
    for (const char* styleText : {"outline=3:4", "outline=1:0,fill=gradient:2:6", "outline=4:1,plate=3:8"}) {
        for (const RenderPath path : {RenderPath::Fast, RenderPath::Straightforward}) {
            for (const int32_t scale : {1, 2}) {
                const std::string where = std::string(styleText) + " scale " + std::to_string(scale) +
                                          (path == RenderPath::Fast ? " fast" : " straightforward");
                const Result<Style> style = ParseStyle(styleText);
                ASSERT_TRUE(style) << style.Error();
                LogoRequest request;
                request.Title = u"Wavy jig Unbelievably-wide-words-overflow";
                request.Settings = AllCut(FullShadow, 2, 12);
                request.Look = *style;
                request.Scale = scale;
                request.Path = path;
                const int32_t radius = style->Outline->Width * scale;
                std::vector<int64_t> layerPixels;
                RenderObserver observer;
                observer.WordDone = [&](Canvas& canvas, const FontLadder&) {
                    Pixmap layer = GrabLayer(canvas, 256 * scale, 128 * scale);
                    ApplyOutline(layer, radius, 0xFFFFFFu);
                    layerPixels.push_back(testing::CountNonZero(layer));
                };
                const LogoImage image = RenderLogoImage(request, fixture.Assets, fixture.Scratch, &observer);
                ASSERT_EQ(image.Words.size(), 3u);
                for (const WordGeometry& word : image.Words) {
                    PixelRect characters;
                    int64_t framePixels = 0;
                    for (const CharacterBox& c : word.Characters) {
                        characters = Union(characters, c.Box);
                        framePixels += c.FramePixels;
                    }
                    EXPECT_FALSE(word.Box.Empty()) << where;
                    EXPECT_EQ(characters, word.Box) << where;
                    EXPECT_EQ(framePixels, layerPixels[static_cast<size_t>(word.Layer)]) << where;
                    EXPECT_TRUE(word.Visible()) << where;
                }
            }
        }
    }
}

TEST(Visibility, AWordCutByTheFrameShowsOnlyPartOfWhatItDrew) {
    Fixture fixture;
    LogoRequest request;
    request.Title = u"Unbelievably-wide-words-overflow-the-frame";
    request.Settings = AllCut(0, 1, 7);
    const LogoImage image = RenderLogoImage(request, fixture.Assets, fixture.Scratch);
    ASSERT_EQ(image.Words.size(), 1u);
    const WordGeometry& word = image.Words[0];
    ASSERT_TRUE(word.CutByFrame);
    EXPECT_GT(word.InkPixels, word.FramePixels);
    EXPECT_EQ(word.VisiblePixels, word.FramePixels); // alone, nothing hides it
    EXPECT_GT(word.VisibleFraction(), 0.0);
    EXPECT_LT(word.VisibleFraction(), 1.0);
    bool outside = false;
    for (const CharacterBox& c : word.Characters) {
        if (c.Fate == CharacterFate::OutsideFrame) {
            outside = true;
            EXPECT_TRUE(c.Box.Empty());
            EXPECT_GT(c.InkPixels, 0);
        }
    }
    EXPECT_TRUE(outside) << "no character fell wholly outside the frame";
}

TEST(Visibility, CharactersBeyondTheTwoHundredAndFiftyFifthKeepTheirOwnPixels) {
    // Alone in the frame, every character shows what it drew there; the
    // middle of a 700-letter word is far beyond what a byte numbers.
    Fixture fixture;
    for (const RenderPath path : {RenderPath::Fast, RenderPath::Straightforward}) {
        LogoRequest request;
        request.Title = std::u16string(700, u'H');
        request.Settings = AllCut(0, 1, 7);
        request.Path = path;
        const LogoImage image = RenderLogoImage(request, fixture.Assets, fixture.Scratch);
        ASSERT_EQ(image.Words.size(), 1u);
        const WordGeometry& word = image.Words[0];
        int64_t shownBeyond = 0;
        for (const CharacterBox& c : word.Characters) {
            EXPECT_EQ(c.VisiblePixels, c.FramePixels) << "character " << c.Index;
            if (c.Index > 255) shownBeyond += c.VisiblePixels;
        }
        EXPECT_GT(shownBeyond, 0) << "no character past the 256th reached the frame";
    }
}

TEST(Visibility, APlateOfTheWordsOwnColourHidesItButNotItsOutline) {
    Fixture fixture;
    LogoRequest request;
    request.Title = u"Camouflage";
    request.Settings = AllCut(DropShadow, 2, 21);
    const LogoImage plain = RenderLogoImage(request, fixture.Assets, fixture.Scratch);
    ASSERT_EQ(plain.Words.size(), 1u);
    int32_t column = -1;
    for (int32_t c = 0; c < 8; ++c) {
        if ((PaletteColour(fixture.Assets.Palette, 0, c) & 0xFFFFFFu) == (plain.Words[0].Colour.Argb() & 0xFFFFFFu)) {
            column = c;
        }
    }
    ASSERT_GE(column, 0);
    const int32_t other = (column + 1) % 8;
    struct Case {
        std::string Style;
        bool Visible;
    };
    const Case cases[] = {
        {"plate=" + std::to_string(column) + ":6", false},
        {"fill=gradient:" + std::to_string(column) + ":" + std::to_string(column) + ",plate=" + std::to_string(column) + ":0", false},
        {"outline=1:" + std::to_string(other) + ",plate=" + std::to_string(column) + ":6", true},
        {"plate=" + std::to_string(other) + ":6", true},
    };
    for (const Case& c : cases) {
        for (const RenderPath path : {RenderPath::Fast, RenderPath::Straightforward}) {
            const Result<Style> style = ParseStyle(c.Style);
            ASSERT_TRUE(style) << style.Error();
            request.Look = *style;
            request.Path = path;
            request.WantOwners = true;
            const LogoImage image = RenderLogoImage(request, fixture.Assets, fixture.Scratch);
            ASSERT_EQ(image.Words.size(), 1u);
            EXPECT_EQ(image.Words[0].Visible(), c.Visible) << c.Style;
            EXPECT_EQ(image.Blank(), !c.Visible) << c.Style;
            int64_t owned = 0;
            for (uint8_t o : image.Owners) owned += o != 0;
            EXPECT_EQ(owned, image.Words[0].VisiblePixels) << c.Style;
            if (!c.Visible) {
                for (const CharacterBox& ch : image.Words[0].Characters) {
                    if (ch.InkPixels > 0) {
                        EXPECT_EQ(ch.Fate, CharacterFate::Hidden) << c.Style;
                    }
                }
            }
        }
    }
}

// Palette row 30 of the shipped palettes draws these words black: keying
// takes them out whole, and the logo is blank. An empty title is blank too.
TEST(Visibility, BlackWordsAndEmptyTitlesLeaveABlankLogo) {
    testing::BlackWordsLogo logo;
    const LogoAssets& assets = logo.Assets;
    RenderScratch scratch;
    LogoRequest request = logo.Request;
    request.Scale = 4;
    request.WantOwners = true;
    const LogoImage black = RenderLogoImage(request, assets, scratch);
    ASSERT_TRUE(black.Drawn());
    EXPECT_TRUE(black.Blank());
    EXPECT_EQ(testing::CountNonZero(black.Pixels), 0u);
    ASSERT_FALSE(black.Words.empty());
    for (const WordGeometry& word : black.Words) {
        EXPECT_TRUE(word.KeyedOut) << Utf16ToUtf8(word.Text);
        EXPECT_FALSE(word.Visible()) << Utf16ToUtf8(word.Text);
        EXPECT_GT(word.InkPixels, 0) << Utf16ToUtf8(word.Text);
        EXPECT_TRUE(word.Box.Empty());
        for (const CharacterBox& c : word.Characters) {
            if (c.InkPixels > 0) {
                EXPECT_EQ(c.Fate, CharacterFate::KeyedOut);
            }
            EXPECT_TRUE(c.Box.Empty());
        }
    }
    for (uint8_t owner : black.Owners) ASSERT_EQ(owner, 0);

    for (const char16_t* title : {u"", u"   "}) {
        request.Title = title;
        const LogoImage empty = RenderLogoImage(request, assets, scratch);
        EXPECT_TRUE(empty.Blank());
        for (const WordGeometry& word : empty.Words) {
            for (const CharacterBox& c : word.Characters) EXPECT_EQ(c.Fate, CharacterFate::NoInk);
        }
    }
}

} // namespace
} // namespace glyphmint
