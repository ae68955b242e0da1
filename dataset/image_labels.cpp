// Render geometry to labels: see image_labels.h.
#include "dataset/image_labels.h"

#include "text/unicode.h"

namespace glyphmint::dataset {

namespace {

std::string CodePointText(char32_t code) {
    std::u16string units;
    if (code > 0xFFFF) {
        const uint32_t rest = static_cast<uint32_t>(code) - 0x10000u;
        units = {static_cast<char16_t>(0xD800u + (rest >> 10)), static_cast<char16_t>(0xDC00u + (rest & 0x3FFu))};
    } else {
        units = {static_cast<char16_t>(code)};
    }
    return Utf16ToUtf8(units);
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
        for (const CharacterBox& glyph : geometry.Characters) {
            CharLabel character;
            character.Text = CodePointText(glyph.Code);
            character.Drawn = glyph.Drawn;
            if (glyph.Drawn) character.Box = ToLabelBox(glyph.Box);
            word.Chars.push_back(std::move(character));
        }
        label.Words.push_back(std::move(word));
    }
    return label;
}

} // namespace glyphmint::dataset
