// Labels against pixels: every word box of a dataset image is tight to the
// pixels that word drew, over all placement rules, shadow kinds and two
// scales, with words cut by the frame and characters the font lacks.
//
// The oracle is independent of the render's own bookkeeping: after each
// word, the canvas still holds that word alone, so the test grabs it as a
// layer the plain way (GrabLayer, ApplyShadow) and scans every pixel.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "dataset/image_labels.h"
#include "dataset/word_mask.h"
#include "render/effects/keying.h"
#include "render/effects/shadow.h"
#include "render/renderer.h"
#include "render_test_support.h"
#include "state/random.h"

namespace glyphmint::dataset {
namespace {

using glyphmint::testing::BrightPalette;
using glyphmint::testing::CopyDejaVuFonts;
using glyphmint::testing::ScratchDir;

// The tight box of a pixmap's non-zero pixels, by scanning all of them.
std::optional<LabelBox> ScannedBox(const Pixmap& layer) {
    int32_t x0 = layer.Width, y0 = layer.Height, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < layer.Height; ++y) {
        for (int32_t x = 0; x < layer.Width; ++x) {
            if (layer.GetPixel(x, y) == 0) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return std::nullopt;
    return LabelBox{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

bool Inside(const LabelBox& inner, const LabelBox& outer) {
    return inner.X >= outer.X && inner.Y >= outer.Y && inner.X + inner.Width <= outer.X + outer.Width &&
           inner.Y + inner.Height <= outer.Y + outer.Height;
}

struct TitleCase {
    const char* Name;
    std::u16string Title;
    bool Split; // split at every space; otherwise one word
};

// A title per kind of word the labels must get right. U+4E2D has no glyph in
// DejaVu Sans Bold; the unsplit long title cannot fit and is cut by the frame.
const TitleCase Titles[] = {
    {"three words", u"Iron Tide Rising", true},
    {"missing glyph", u"Dr\u4E2Dgon Gate", true},
    {"cut by the frame", u"Incomprehensibilities Notwithstanding Overwhelmingly", false},
};

TEST(DatasetImageLabels, BoxesAreTightToEachWordsPixels) {
    ScratchDir scratchDir;
    CopyDejaVuFonts(scratchDir.Path() / "fonts", {"DejaVuSans-Bold.ttf"});
    LogoAssets assets;
    assets.Palette = BrightPalette();
    assets.FontsDir = scratchDir.Slash() + "fonts/";
    RenderScratch scratch;

    std::set<std::tuple<int32_t, int32_t, int32_t>> covered; // (scale, shadow kind, rule)
    bool sawCut = false, sawMissing = false, sawShadowWider = false;
    for (int32_t scale : {1, 2}) {
        for (int32_t shadowKind : {0, 1, 2}) {
            for (uint32_t seed = 1; seed <= 60; ++seed) {
                const TitleCase& title = Titles[seed % 3];
                SCOPED_TRACE(::testing::Message() << "scale " << scale << ", shadow " << shadowKind << ", seed "
                                                  << seed << ", " << title.Name);
                RandomGenerator random;
                random.SeedRandomFromClock(seed);
                SettingsVector settings;
                RandomiseSettings(settings, random);
                settings[ShadowKind] = shadowKind;
                for (int slot = FirstGapFlag; slot <= LastGapFlag; ++slot) settings[slot] = title.Split ? 1 : 0;

                const int32_t frameWidth = 256 * scale, frameHeight = 128 * scale;
                const int32_t span = settings[ShadowSize] * scale;
                std::vector<std::optional<LabelBox>> ownBoxes, shadowBoxes; // in layer order
                RenderObserver observer;
                observer.WordDone = [&](Canvas& canvas, const FontLadder&) {
                    Pixmap layer = GrabLayer(canvas, frameWidth, frameHeight);
                    ownBoxes.push_back(ScannedBox(layer));
                    ApplyShadow(layer, ShadowFromSetting(shadowKind), span);
                    shadowBoxes.push_back(ScannedBox(layer));
                };
                LogoRequest request;
                request.Title = title.Title;
                request.Settings = settings;
                request.Scale = scale;
                const LogoImage image = RenderLogoImage(request, assets, scratch, &observer);
                const ImageLabel label = MakeImageLabel(7, title.Title, settings, scale, image);

                ASSERT_EQ(label.Width, frameWidth);
                ASSERT_EQ(label.Height, frameHeight);
                ASSERT_EQ(label.Words.size(), ownBoxes.size());
                for (const WordLabel& word : label.Words) {
                    const size_t layer = static_cast<size_t>(word.Layer - 1);
                    SCOPED_TRACE("word '" + word.Text + "'");
                    EXPECT_EQ(word.Box, ownBoxes[layer]);
                    EXPECT_EQ(word.ShadowBox, shadowBoxes[layer]);
                    if (word.Box && word.ShadowBox) {
                        EXPECT_TRUE(Inside(*word.Box, *word.ShadowBox));
                        sawShadowWider |= !(*word.Box == *word.ShadowBox);
                    }
                    if (shadowKind == 0) {
                        EXPECT_EQ(word.Box, word.ShadowBox);
                    }
                    covered.insert({scale, shadowKind, word.Rule});
                    sawCut |= word.Cut;
                    for (const CharLabel& character : word.Chars) {
                        if (character.Why == HiddenBecause::NoGlyph) {
                            sawMissing = true;
                            EXPECT_EQ(character.Text, "\xE4\xB8\xAD");
                            EXPECT_FALSE(character.Box.has_value());
                        } else if (character.Box) {
                            ASSERT_TRUE(word.Box.has_value());
                            EXPECT_TRUE(Inside(*character.Box, *word.Box)) << "character " << character.Text;
                        }
                    }
                }
            }
        }
    }
    for (int32_t scale : {1, 2}) {
        for (int32_t shadowKind : {0, 1, 2}) {
            for (int32_t rule = 0; rule <= 8; ++rule) {
                EXPECT_TRUE(covered.count({scale, shadowKind, rule}))
                    << "no word with rule " << rule << " at scale " << scale << ", shadow " << shadowKind;
            }
        }
    }
    EXPECT_TRUE(sawCut) << "no word was cut by the frame";
    EXPECT_TRUE(sawMissing) << "no character lacked its glyph";
    EXPECT_TRUE(sawShadowWider) << "no shadow reached past its word";
}

// Masks: value k only inside word k's box, only where the image is opaque
// (a word's own pixels are), and for a word alone its pixels span its box.
TEST(DatasetWordMask, MarksEachWordsOwnPixelsInsideItsBox) {
    ScratchDir scratchDir;
    CopyDejaVuFonts(scratchDir.Path() / "fonts", {"DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"});
    LogoAssets assets;
    assets.Palette = BrightPalette();
    assets.FontsDir = scratchDir.Slash() + "fonts/";
    RenderScratch scratch;
    int32_t overlaps = 0;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        const bool alone = seed % 4 == 0;
        for (int32_t scale : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", scale " << scale);
            RandomGenerator random;
            random.SeedRandomFromClock(seed);
            LogoRequest request;
            RandomiseSettings(request.Settings, random);
            for (int slot = FirstGapFlag; slot <= LastGapFlag; ++slot) request.Settings[slot] = alone ? 0 : 1;
            request.Title = alone ? u"Lonely" : u"Over Lapping Words Here Now";
            request.Scale = scale;
            const MaskedImage masked = RenderWithWordMask(request, assets, scratch);
            const ImageLabel label = MakeImageLabel(1, request.Title, request.Settings, scale, masked.Image);
            ASSERT_EQ(masked.Mask.Width, label.Width);
            ASSERT_EQ(masked.Mask.Height, label.Height);
            std::vector<std::optional<LabelBox>> spans(label.Words.size() + 1);
            std::vector<char> inFront(label.Words.size() + 1, 0);
            for (int32_t y = 0; y < label.Height; ++y) {
                for (int32_t x = 0; x < label.Width; ++x) {
                    const uint8_t k = masked.Mask.Values[static_cast<size_t>(y * label.Width + x)];
                    if (k == 0) continue;
                    ASSERT_LE(k, label.Words.size());
                    const std::optional<LabelBox>& box = label.Words[k - 1].Box;
                    ASSERT_TRUE(box.has_value());
                    ASSERT_TRUE(Inside(LabelBox{x, y, 1, 1}, *box)) << "word " << int(k) << " at " << x << ", " << y;
                    ASSERT_EQ(AlphaOf(masked.Image.Pixels.GetPixel(x, y)), 255u) << "at " << x << ", " << y;
                    std::optional<LabelBox>& span = spans[k];
                    if (!span) {
                        span = LabelBox{x, y, 1, 1};
                    } else {
                        const int32_t x1 = std::max(span->X + span->Width, x + 1), y1 = std::max(span->Y + span->Height, y + 1);
                        span->X = std::min(span->X, x), span->Y = std::min(span->Y, y);
                        span->Width = x1 - span->X, span->Height = y1 - span->Y;
                    }
                    // A pixel inside another word's box that this word holds.
                    for (size_t other = 0; other < label.Words.size(); ++other) {
                        if (other + 1 != k && label.Words[other].Box &&
                            Inside(LabelBox{x, y, 1, 1}, *label.Words[other].Box)) {
                            inFront[k] = 1;
                        }
                    }
                }
            }
            for (size_t k = 1; k < spans.size(); ++k) {
                if (alone) {
                    EXPECT_EQ(spans[k], label.Words[k - 1].Box) << "word " << k << " alone";
                }
                overlaps += inFront[k];
            }
        }
    }
    EXPECT_GT(overlaps, 0) << "no render had words whose boxes overlap";
}

// A render's character boxes become one label a cluster, as drawn: the
// cluster's text (its first code point where the render kept none), its
// reading index and the fallback face that drew it by name; the transcript
// reads the clusters in reading order and the code names the faces.
TEST(DatasetImageLabels, CharactersAreClustersInDrawnOrderWithTheirFaces) {
    LogoImage image;
    image.Pixels = Pixmap(256, 128);
    image.FontFile = "Main.ttf";
    image.FallbackFaces = {"NotoSansHebrew-Bold.ttf", "NotoSans-Bold.ttf"};
    const auto box = [](char32_t code, const char16_t* text, uint32_t index, int32_t face, int32_t x) {
        CharacterBox made;
        made.Code = code;
        made.Text = text;
        made.Index = index;
        made.Face = face;
        made.Drawn = true;
        made.Box = PixelRect{x, 10, x + 8, 30};
        made.InkPixels = made.FramePixels = made.VisiblePixels = 100;
        made.Fate = CharacterFate::Visible;
        return made;
    };
    WordGeometry hebrew; // drawn right to left: its last cluster is leftmost
    hebrew.Text = u"\u05E9\u05C1\u05DC\u05D5\u05DD";
    hebrew.Characters = {box(0x5DD, u"\u05DD", 3, 1, 10), box(0x5D5, u"\u05D5", 2, 1, 20),
                         box(0x5DC, u"\u05DC", 1, 1, 30), box(0x5E9, u"\u05E9\u05C1", 0, 1, 40)};
    WordGeometry latin;
    latin.Text = u"e\u0301x";
    latin.Position = 1;
    latin.Characters = {box(U'e', u"\u00E9", 0, 0, 60), box(U'x', u"", 1, 2, 70)};
    image.Words = {hebrew, latin};
    SettingsVector settings;
    settings[ShadowSize] = 1;

    const ImageLabel label = MakeImageLabel(3, u"\u05E9\u05C1\u05DC\u05D5\u05DD e\u0301x", settings, 1, image);
    ASSERT_EQ(label.Words.size(), 2u);
    std::vector<std::string> texts, faces;
    std::vector<uint32_t> indexes;
    for (const WordLabel& word : label.Words) {
        for (const CharLabel& character : word.Chars) {
            texts.push_back(character.Text);
            indexes.push_back(character.Index.value_or(99));
            faces.push_back(character.Face.value_or("-"));
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"\u05DD", "\u05D5", "\u05DC", "\u05E9\u05C1", "\u00E9", "x"}));
    EXPECT_EQ(indexes, (std::vector<uint32_t>{3, 2, 1, 0, 0, 1}));
    EXPECT_EQ(faces, (std::vector<std::string>{"NotoSansHebrew-Bold.ttf", "NotoSansHebrew-Bold.ttf",
                                               "NotoSansHebrew-Bold.ttf", "NotoSansHebrew-Bold.ttf", "-",
                                               "NotoSans-Bold.ttf"}));
    EXPECT_EQ(label.Transcript, "\u05E9\u05C1\u05DC\u05D5\u05DD \u00E9x");
    EXPECT_EQ(label.FontFile, "Main.ttf");
    EXPECT_EQ(label.Settings, FormatSettingsCode(settings) + "@Main.ttf+NotoSansHebrew-Bold.ttf+NotoSans-Bold.ttf");
    // The line carries the same, and reads back to it.
    ImageLabel read;
    std::string error;
    ASSERT_TRUE(glyphmint::testing::Unpack(ParseLabelLine(FormatLabelLine(label)), read, error)) << error;
    EXPECT_EQ(read, label);
}

} // namespace
} // namespace glyphmint::dataset
