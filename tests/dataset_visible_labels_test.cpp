// Labels of what is seen, against the pixels: transcripts of titles a reader
// does not see whole, outlined words whose boxes hold their mask, and masks
// that give a front word's shadow to no word.
#include <gtest/gtest.h>

#include "dataset/coco.h"
#include "dataset/image_labels.h"
#include "dataset/transcript.h"
#include "dataset/word_mask.h"
#include "render/effects/keying.h"
#include "render/effects/shadow.h"
#include "render_test_support.h"
#include "text/unicode.h"

namespace glyphmint::dataset {
namespace {

using glyphmint::testing::ScratchDir;

class DatasetVisibleLabels : public ::testing::Test {
protected:
    // Settings of `seed`, split at every space or none, with `shadowKind`.
    static SettingsVector Settings(uint32_t seed, bool split, int32_t shadowKind = 0) {
        RandomGenerator random;
        random.SeedRandomFromClock(seed);
        SettingsVector settings;
        RandomiseSettings(settings, random);
        settings[ShadowKind] = shadowKind;
        for (int slot = FirstGapFlag; slot <= LastGapFlag; ++slot) settings[slot] = split ? 1 : 0;
        return settings;
    }
    MaskedImage Render(const std::u16string& title, const SettingsVector& settings, const Style& look = {}) {
        LogoRequest request;
        request.Title = title;
        request.Settings = settings;
        request.Look = look;
        return RenderWithWordMask(request, dejaVu_.Assets, dejaVu_.Scratch);
    }

    glyphmint::testing::DejaVuRender dejaVu_{{"DejaVuSans-Bold.ttf"}};
};

bool Inside(int32_t x, int32_t y, const LabelBox& box) {
    return x >= box.X && y >= box.Y && x < box.X + box.Width && y < box.Y + box.Height;
}

// The title's characters that the font draws nothing for stay out of the
// transcript, and so do the characters the frame cuts off; a title of only
// an emoji gives a blank image and an empty transcript. Whatever the row,
// the transcript is the visible characters, and a word is visible exactly
// when the mask holds its number.
TEST_F(DatasetVisibleLabels, TranscriptIsTheVisibleCharacters) {
    const struct {
        const char* Name;
        std::u16string Title;
        bool Split;
        const char* Want; // nullptr: the cut title, checked below
    } rows[] = {
        {"CJK without glyphs beside a word", u"東京 Nights", true, "Nights"},
        {"CJK in the same line", u"東京 Nights", false, "Nights"},
        {"emoji", u"Café 🦊", true, "Café"},
        {"accents written apart", u"e\u0301te\u0301", true, "e\u0301te\u0301"},
        {"only an emoji", u"🦊", true, ""},
        {"cut by the frame", u"Incomprehensibilities Notwithstanding Overwhelmingly", false, nullptr},
    };
    for (const auto& row : rows) {
        for (uint32_t seed : {3u, 11u}) {
            SCOPED_TRACE(::testing::Message() << row.Name << ", seed " << seed);
            const SettingsVector settings = Settings(seed, row.Split);
            const MaskedImage masked = Render(row.Title, settings);
            const ImageLabel label = MakeImageLabel(1, row.Title, settings, 1, masked.Image);
            ASSERT_TRUE(label.Transcript.has_value());
            std::string visible, joined;
            bool sawOutside = false;
            for (size_t k = 0; k < label.Words.size(); ++k) {
                const WordLabel& word = label.Words[k];
                const bool inMask = std::count(masked.Mask.Values.begin(), masked.Mask.Values.end(), k + 1) > 0;
                EXPECT_EQ(word.Visible, inMask) << "word " << word.Text;
                for (const CharLabel& character : word.Chars) {
                    if (character.Visible) visible += character.Text;
                    EXPECT_EQ(character.Visible, character.Why == HiddenBecause::Visible);
                    EXPECT_EQ(character.Drawn, character.Box.has_value());
                    sawOutside |= character.Why == HiddenBecause::OutsideFrame;
                }
            }
            for (char ch : *label.Transcript) {
                if (ch != ' ') joined += ch;
            }
            EXPECT_EQ(joined, visible);
            if (row.Want) {
                EXPECT_EQ(*label.Transcript, row.Want);
            } else {
                EXPECT_TRUE(sawOutside) << "no character fell outside the frame";
                EXPECT_FALSE(label.Transcript->empty());
                EXPECT_NE(Utf8ToUtf16(*label.Transcript), row.Title);
            }
            EXPECT_EQ(masked.Image.Blank(), label.Transcript->empty());
        }
    }
}

// An outline belongs to its character as it does to its word: the word box
// is the union of the character boxes, and every mask pixel of the word lies
// in the box of one of its characters.
TEST_F(DatasetVisibleLabels, OutlinedWordsBoxesAreTheirCharactersAndHoldTheirMask) {
    Style outlined;
    outlined.Outline = OutlineLook{3, 4};
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const SettingsVector settings = Settings(seed, true);
        const MaskedImage masked = Render(u"Iron Tide Rising", settings, outlined);
        const ImageLabel label = MakeImageLabel(1, u"Iron Tide Rising", settings, 1, masked.Image);
        for (size_t k = 0; k < label.Words.size(); ++k) {
            const WordLabel& word = label.Words[k];
            std::optional<LabelBox> united;
            for (const CharLabel& character : word.Chars) {
                if (!character.Box) continue;
                const LabelBox& b = *character.Box;
                if (!united) {
                    united = b;
                    continue;
                }
                const int32_t x1 = std::max(united->X + united->Width, b.X + b.Width);
                const int32_t y1 = std::max(united->Y + united->Height, b.Y + b.Height);
                united->X = std::min(united->X, b.X), united->Y = std::min(united->Y, b.Y);
                united->Width = x1 - united->X, united->Height = y1 - united->Y;
            }
            EXPECT_EQ(word.Box, united) << "word " << word.Text;
            for (int32_t y = 0; y < label.Height; ++y) {
                for (int32_t x = 0; x < label.Width; ++x) {
                    if (masked.Mask.Values[static_cast<size_t>(y * label.Width + x)] != k + 1) continue;
                    const bool inAChar = std::any_of(word.Chars.begin(), word.Chars.end(), [&](const CharLabel& c) {
                        return c.Box && Inside(x, y, *c.Box);
                    });
                    ASSERT_TRUE(inAChar) << "word " << word.Text << " at " << x << ", " << y;
                }
            }
        }
    }
}

// The mask against an oracle built from the words' layers alone: at each
// pixel the front-most word whose shadowed layer is not empty there decides,
// giving its number where its own pixel is and 0 where only its shadow is.
TEST_F(DatasetVisibleLabels, MaskGivesFrontShadowsToNoWord) {
    int64_t shadowedOver = 0; // pixels of a back word that a front shadow hides
    for (int32_t shadowKind : {1, 2}) {
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(::testing::Message() << "shadow " << shadowKind << ", seed " << seed);
            const SettingsVector settings = Settings(seed, true, shadowKind);
            std::vector<Pixmap> own, shadowed; // in layer order, front first
            RenderObserver observer;
            observer.WordDone = [&](Canvas& canvas, const FontLadder&) {
                own.push_back(GrabLayer(canvas, 256, 128));
                shadowed.push_back(own.back());
                ApplyShadow(shadowed.back(), ShadowFromSetting(shadowKind), settings[ShadowSize]);
            };
            LogoRequest request;
            request.Title = u"Over Lapping Words Here Now";
            request.Settings = settings;
            const LogoImage image = RenderLogoImage(request, dejaVu_.Assets, dejaVu_.Scratch, &observer);
            const MaskedImage masked = Render(request.Title, settings);
            std::vector<uint8_t> wordOfLayer(own.size());
            for (const WordGeometry& word : image.Words) wordOfLayer[word.Layer] = word.Position + 1;
            for (size_t i = 0; i < masked.Mask.Values.size(); ++i) {
                uint8_t want = 0;
                bool backWordUnder = false;
                size_t layer = 0;
                for (; layer < own.size(); ++layer) {
                    if (shadowed[layer].Pixels[i] == 0) continue;
                    want = own[layer].Pixels[i] != 0 ? wordOfLayer[layer] : 0;
                    break;
                }
                for (size_t back = layer + 1; want == 0 && back < own.size(); ++back) backWordUnder |= own[back].Pixels[i] != 0;
                shadowedOver += backWordUnder;
                ASSERT_EQ(masked.Mask.Values[i], want) << "at " << i % 256 << ", " << i / 256;
            }
        }
    }
    EXPECT_GT(shadowedOver, 0) << "no front shadow fell on a word behind it";
}

// Palette row 30 of the shipped palettes draws these words black, which the
// keying takes out whole: the label says so character by character, the
// transcript is empty and the COCO file has no annotation for the image.
TEST_F(DatasetVisibleLabels, BlackWordsGiveNoTranscriptAndNoAnnotation) {
    const glyphmint::testing::BlackWordsLogo logo;
    const LogoRequest& request = logo.Request;
    const MaskedImage masked = RenderWithWordMask(request, logo.Assets, dejaVu_.Scratch);
    const ImageLabel label = MakeImageLabel(814, request.Title, request.Settings, 1, masked.Image);
    EXPECT_EQ(label.Transcript, "");
    ASSERT_FALSE(label.Words.empty());
    for (const WordLabel& word : label.Words) {
        EXPECT_FALSE(word.Visible);
        EXPECT_FALSE(word.Box.has_value());
        for (const CharLabel& character : word.Chars) {
            EXPECT_EQ(character.Why, character.Text == " " ? HiddenBecause::NoInk : HiddenBecause::KeyedOut);
            EXPECT_FALSE(character.Drawn);
        }
    }
    CocoFile coco(true);
    coco.AddImage(label, masked);
    const auto file = nlohmann::json::parse(coco.Text());
    EXPECT_EQ(file["images"].size(), 1u);
    EXPECT_TRUE(file["annotations"].empty());
}

} // namespace
} // namespace glyphmint::dataset
