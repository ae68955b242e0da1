// Render geometry to labels: see image_labels.h.
#include "dataset/image_labels.h"

#include "dataset/transcript.h"
#include "text/unicode.h"

namespace glyphmint::dataset {

namespace {

HiddenBecause HiddenBecauseOf(CharacterFate fate) {
    switch (fate) {
    case CharacterFate::Visible: return HiddenBecause::Visible;
    case CharacterFate::NoGlyph: return HiddenBecause::NoGlyph;
    case CharacterFate::NoInk: return HiddenBecause::NoInk;
    case CharacterFate::KeyedOut: return HiddenBecause::KeyedOut;
    case CharacterFate::OutsideFrame: return HiddenBecause::OutsideFrame;
    case CharacterFate::Hidden: return HiddenBecause::Hidden;
    }
    return HiddenBecause::Hidden;
}

std::optional<LabelBox> ToLabelBox(const PixelRect& rect) {
    if (rect.Empty()) return std::nullopt;
    return LabelBox{rect.X0, rect.Y0, rect.Width(), rect.Height()};
}

} // namespace

ImageLabel MakeImageLabel(int32_t number, const std::u16string& title, const SettingsVector& settings, int32_t scale,
                          const LogoImage& image) {
    ImageLabel label;
    label.Image = DatasetImagePath(number);
    label.Number = number;
    label.Width = image.Pixels.Width;
    label.Height = image.Pixels.Height;
    label.Scale = scale;
    label.Title = Utf16ToUtf8(title);
    // Named like every code Glyphmint prints, so that the code alone gives
    // the image again whatever the fonts folder's order.
    label.Settings = DrawnCode(settings, image);
    label.FontFile = image.FontFile;
    for (const WordGeometry& geometry : image.Words) {
        WordLabel word;
        word.Text = Utf16ToUtf8(geometry.Text);
        word.Layer = geometry.Layer + 1;
        word.Rule = geometry.LayoutMode;
        word.SizeIndex = geometry.SizeIndex;
        word.Colour = geometry.Colour.Argb() & 0xFFFFFFu;
        word.Box = ToLabelBox(geometry.Box);
        word.ShadowBox = ToLabelBox(geometry.ShadowBox);
        word.Cut = geometry.CutByFrame;
        word.Visible = geometry.Visible();
        word.VisibleFraction = LabelFraction(geometry.VisiblePixels, geometry.InkPixels);
        for (const CharacterBox& glyph : geometry.Characters) {
            CharLabel character;
            // The cluster as drawn; a render that kept no text of its
            // own gave its first code point alone.
            character.Text = glyph.Text.empty() ? CodePointToUtf8(glyph.Code) : Utf16ToUtf8(glyph.Text);
            character.Index = glyph.Index;
            if (glyph.Face > 0 && static_cast<size_t>(glyph.Face) <= image.FallbackFaces.size()) {
                character.Face = image.FallbackFaces[static_cast<size_t>(glyph.Face - 1)];
            }
            character.Box = ToLabelBox(glyph.Box);
            character.Drawn = character.Box.has_value();
            character.Visible = glyph.Fate == CharacterFate::Visible;
            character.VisibleFraction = LabelFraction(glyph.VisiblePixels, glyph.InkPixels);
            character.Why = HiddenBecauseOf(glyph.Fate);
            word.Chars.push_back(std::move(character));
        }
        label.Words.push_back(std::move(word));
    }
    label.Transcript = DrawnTranscript(label.Words);
    return label;
}

} // namespace glyphmint::dataset
