#include "platform/canvas.h"

#include <algorithm>

namespace glyphmint {

namespace {

constexpr uint32_t OpaqueBlack = 0xFF000000u;
constexpr uint32_t MaskThreshold = DrawnCoverage; // alpha or coverage at or above this is drawn

// The part of a w x h rectangle at (x, y) that lies inside a buffer of
// `width` x `height`, as half-open ranges. Worked in 64 bits so that x + w
// cannot overflow.
PixelRect ClipToBuffer(int64_t x, int64_t y, int64_t w, int64_t h, int32_t width, int32_t height) {
    PixelRect r;
    r.X0 = static_cast<int32_t>(std::clamp<int64_t>(x, 0, width));
    r.Y0 = static_cast<int32_t>(std::clamp<int64_t>(y, 0, height));
    r.X1 = static_cast<int32_t>(std::clamp<int64_t>(x + std::max<int64_t>(w, 0), 0, width));
    r.Y1 = static_cast<int32_t>(std::clamp<int64_t>(y + std::max<int64_t>(h, 0), 0, height));
    return r;
}

} // namespace

Canvas::Canvas() : Canvas(DefaultWidth, DefaultHeight) {}

Canvas::Canvas(int32_t width, int32_t height)
    : buffer_(std::max(width, 1), std::max(height, 1), OpaqueBlack), font_(&Font::BuiltIn()) {}

void Canvas::Clear() {
    for (int32_t row = touched_.Y0; row < touched_.Y1; ++row) {
        uint32_t* dst = buffer_.Row(row);
        std::fill(dst + touched_.X0, dst + touched_.X1, OpaqueBlack);
    }
    touched_ = {};
}

void Canvas::ClearEveryPixel() {
    std::fill(buffer_.Pixels.begin(), buffer_.Pixels.end(), OpaqueBlack);
    touched_ = {};
}

void Canvas::SetColour(uint32_t red, uint32_t green, uint32_t blue) {
    colour_ = MakeArgb(255, red & 255u, green & 255u, blue & 255u);
}

void Canvas::FillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    const PixelRect r = ClipToBuffer(x, y, w, h, buffer_.Width, buffer_.Height);
    if (r.Empty()) return;
    Touch(r);
    for (int32_t row = r.Y0; row < r.Y1; ++row) {
        uint32_t* dst = buffer_.Row(row);
        std::fill(dst + r.X0, dst + r.X1, colour_);
    }
}

void Canvas::DrawImage(const Pixmap& image, int32_t x, int32_t y) {
    const PixelRect r = ClipToBuffer(x, y, image.Width, image.Height, buffer_.Width, buffer_.Height);
    if (r.Empty() || image.Empty()) return;
    Touch(r);
    for (int32_t row = r.Y0; row < r.Y1; ++row) {
        const uint32_t* src = image.Row(row - y) + (r.X0 - x);
        uint32_t* dst = buffer_.Row(row);
        for (int32_t col = r.X0; col < r.X1; ++col, ++src) {
            if (AlphaOf(*src) >= MaskThreshold) dst[col] = *src | OpaqueBlack;
        }
    }
}

void Canvas::SelectFont(const Font* font) { font_ = font ? font : &Font::BuiltIn(); }

int32_t Canvas::TextWidth(std::u16string_view text) const { return font_->TextWidth(text); }

int32_t Canvas::TextHeight() const { return font_->LineHeight(); }

void Canvas::DrawText(std::u16string_view text, int32_t x, int32_t y) {
    const int64_t baseline = int64_t{y} + font_->Ascender();
    int64_t pen = x;
    for (const char16_t ch : text) {
        const Glyph& glyph = font_->GlyphFor(ch);
        if (!glyph.Present) continue; // no advance either
        const int64_t left = pen + glyph.Left;
        const int64_t top = baseline - glyph.Top;
        const PixelRect r = ClipToBuffer(left, top, glyph.Width, glyph.Rows, buffer_.Width, buffer_.Height);
        Touch(r);
        for (int32_t row = r.Y0; row < r.Y1; ++row) {
            const uint8_t* coverage =
                glyph.Coverage.data() + static_cast<size_t>(row - top) * static_cast<size_t>(glyph.Width);
            uint32_t* dst = buffer_.Row(row);
            for (int32_t col = r.X0; col < r.X1; ++col) {
                if (coverage[col - left] >= MaskThreshold) dst[col] = colour_;
            }
        }
        pen += glyph.Advance;
    }
}

void Canvas::DrawGlyph(const Glyph& glyph, int64_t left, int64_t top, bool inCurrentColour) {
    if (!glyph.Present) return;
    const PixelRect r = ClipToBuffer(left, top, glyph.Width, glyph.Rows, buffer_.Width, buffer_.Height);
    Touch(r);
    const bool ownColours = !glyph.Colour.empty() && !inCurrentColour;
    for (int32_t row = r.Y0; row < r.Y1; ++row) {
        const size_t start = static_cast<size_t>(row - top) * static_cast<size_t>(glyph.Width);
        const uint8_t* coverage = glyph.Coverage.data() + start;
        uint32_t* dst = buffer_.Row(row);
        for (int32_t col = r.X0; col < r.X1; ++col) {
            if (coverage[col - left] < MaskThreshold) continue;
            if (!ownColours) {
                dst[col] = colour_;
                continue;
            }
            const uint32_t rgb = glyph.Colour[start + static_cast<size_t>(col - left)] & 0xFFFFFFu;
            dst[col] = OpaqueBlack | (rgb == 0 ? 0x010101u : rgb);
        }
    }
}

Pixmap Canvas::Grab(int32_t x, int32_t y, int32_t w, int32_t h) const {
    if (w <= 0 || h <= 0) return Pixmap();
    Pixmap out(w, h, OpaqueBlack);
    const PixelRect r = ClipToBuffer(x, y, w, h, buffer_.Width, buffer_.Height);
    if (r.Empty()) return out;
    for (int32_t row = r.Y0; row < r.Y1; ++row) {
        const uint32_t* src = buffer_.Row(row);
        std::copy(src + r.X0, src + r.X1, out.Row(row - y) + (r.X0 - x));
    }
    return out;
}

} // namespace glyphmint
