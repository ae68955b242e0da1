#include <gtest/gtest.h>

#include <filesystem>

#include "platform/font.h"
#include "platform_test_support.h"

namespace glyphmint {
namespace {

using testing::DejaVuDir;
using testing::ReadWholeFile;
using testing::ScratchDir;
using testing::WriteWholeFile;

const std::string SansPath = DejaVuDir + "DejaVuSans.ttf";

// A glyph as rows of characters for failure messages: '#' drawn, '+' faint.
std::string DumpGlyph(const Glyph& g) {
    std::string out;
    for (int32_t y = 0; y < g.Rows; ++y) {
        for (int32_t x = 0; x < g.Width; ++x) {
            const uint8_t c = g.Coverage[static_cast<size_t>(y * g.Width + x)];
            out += c >= 128 ? '#' : c > 0 ? '+' : '.';
        }
        out += '\n';
    }
    return out;
}

void ExpectSameGlyph(const Glyph& got, const Glyph& expected) {
    EXPECT_EQ(got.Present, expected.Present);
    EXPECT_EQ(got.Advance, expected.Advance);
    EXPECT_EQ(got.Left, expected.Left);
    EXPECT_EQ(got.Top, expected.Top);
    EXPECT_EQ(got.Width, expected.Width);
    EXPECT_EQ(got.Rows, expected.Rows);
    EXPECT_EQ(got.Coverage, expected.Coverage) << DumpGlyph(got) << "\n" << DumpGlyph(expected);
    EXPECT_EQ(got.Colour, expected.Colour);
    EXPECT_EQ(got.Ink, expected.Ink);
}

TEST(Font, LoadsATrueTypeFileAtTheRequestedSize) {
    const auto small = Font::Load(SansPath, 20);
    const auto large = Font::Load(SansPath, 80);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(small->PixelSize(), 20);
    EXPECT_EQ(large->PixelSize(), 80);
    // DejaVu's line is about 1.16 em and its ascender about 0.93 em.
    EXPECT_GE(large->LineHeight(), 88);
    EXPECT_LE(large->LineHeight(), 98);
    EXPECT_GE(large->Ascender(), 70);
    EXPECT_LE(large->Ascender(), 78);
    EXPECT_GT(large->Advance(u'M'), 2 * small->Advance(u'M'));

    const Glyph& a = large->GlyphFor(u'A');
    ASSERT_TRUE(a.Present);
    EXPECT_GT(a.Width, 40);
    EXPECT_GT(a.Rows, 50);
    EXPECT_EQ(a.Coverage.size(), static_cast<size_t>(a.Width) * static_cast<size_t>(a.Rows));
    // Anti-aliased: edges carry partial coverage on both sides of the mask
    // threshold, the stems full coverage.
    bool faint = false, strong = false, full = false;
    for (const uint8_t c : a.Coverage) {
        faint = faint || (c > 0 && c < 128);
        strong = strong || (c >= 128 && c < 255);
        full = full || c == 255;
    }
    EXPECT_TRUE(faint && strong && full) << DumpGlyph(a);
    // A capital sits on the baseline.
    EXPECT_EQ(a.Top, a.Rows);
}

TEST(Font, AnythingButAUsableFontGivesNothing) {
    ScratchDir dir;
    const std::vector<uint8_t> sans = ReadWholeFile(SansPath);
    ASSERT_GT(sans.size(), 4096u);
    WriteWholeFile(dir.Path("text.ttf"), std::string("this is not a font\n"));
    WriteWholeFile(dir.Path("empty.ttf"), std::vector<uint8_t>());
    WriteWholeFile(dir.Path("cut.ttf"), std::vector<uint8_t>(sans.begin(), sans.begin() + 1000));
    std::filesystem::create_directory(dir.Path("folder.ttf"));

    const struct {
        const char* Name;
        std::string Path;
        int32_t Size;
    } cases[] = {
        {"missing file", dir.Path("absent.ttf"), 20},
        {"text file", dir.Path("text.ttf"), 20},
        {"empty file", dir.Path("empty.ttf"), 20},
        {"truncated font", dir.Path("cut.ttf"), 20},
        {"folder", dir.Path("folder.ttf"), 20},
        {"empty path", "", 20},
        {"size 0", SansPath, 0},
        {"negative size", SansPath, -5},
    };
    for (const auto& c : cases) EXPECT_EQ(Font::Load(c.Path, c.Size), nullptr) << c.Name;

    EXPECT_EQ(Font::LoadFromMemory({}, 20), nullptr);
    EXPECT_EQ(Font::LoadFromMemory({1, 2, 3, 4, 5, 6, 7, 8}, 20), nullptr);
    EXPECT_EQ(Font::LoadFromMemory(std::vector<uint8_t>(sans.begin(), sans.begin() + 1000), 20), nullptr);
}

TEST(Font, MemoryFontMatchesTheSameFileLoadedFromDisk) {
    const auto fromFile = Font::Load(SansPath, 33);
    const auto fromMemory = Font::LoadFromMemory(ReadWholeFile(SansPath), 33);
    ASSERT_TRUE(fromFile && fromMemory);
    EXPECT_EQ(fromMemory->LineHeight(), fromFile->LineHeight());
    EXPECT_EQ(fromMemory->Ascender(), fromFile->Ascender());
    for (const char16_t ch : std::u16string_view(u"Qg@")) {
        EXPECT_EQ(fromMemory->GlyphFor(ch).Coverage, fromFile->GlyphFor(ch).Coverage) << static_cast<int>(ch);
        EXPECT_EQ(fromMemory->GlyphFor(ch).Left, fromFile->GlyphFor(ch).Left);
    }
}

TEST(Font, TextWidthIsTheSumOfRenderedAdvancesWhicheverIsAskedFirst) {
    const std::u16string text = u"AVAWAY To, fi 1.5% \u00e9\u00df";
    // One font measures before anything is drawn, the other rasterises
    // first: both caches must give the same advances.
    const auto measured = Font::Load(SansPath, 27);
    const auto drawn = Font::Load(SansPath, 27);
    ASSERT_TRUE(measured && drawn);
    const int32_t width = measured->TextWidth(text);
    int32_t sum = 0;
    for (const char16_t ch : text) {
        const Glyph& g = drawn->GlyphFor(ch);
        ASSERT_TRUE(g.Present) << static_cast<int>(ch);
        sum += g.Advance;
    }
    EXPECT_EQ(width, sum);
    EXPECT_GT(width, 0);
    for (const char16_t ch : text) EXPECT_EQ(measured->GlyphFor(ch).Advance, drawn->Advance(ch));
    EXPECT_EQ(measured->TextWidth(u""), 0);
}

TEST(Font, CharactersWithoutAGlyphHaveNoAdvanceAndNoBitmap) {
    const auto font = Font::Load(SansPath, 24);
    ASSERT_TRUE(font);
    // A lone surrogate half is looked up as is and never maps; U+4E00 is a
    // CJK ideograph that DejaVu Sans does not cover.
    for (const char16_t ch : {char16_t{0xD800}, char16_t{0xDFFF}, char16_t{0x4E00}}) {
        EXPECT_EQ(font->Advance(ch), 0) << static_cast<int>(ch);
        const Glyph& g = font->GlyphFor(ch);
        EXPECT_FALSE(g.Present);
        EXPECT_EQ(g.Advance, 0);
        EXPECT_TRUE(g.Coverage.empty());
    }
    EXPECT_EQ(font->TextWidth(u"A\xD800" u"B\x4E00"), font->TextWidth(u"AB"));
    // A space has an advance but nothing to draw.
    const Glyph& space = font->GlyphFor(u' ');
    EXPECT_TRUE(space.Present);
    EXPECT_GT(space.Advance, 0);
    EXPECT_TRUE(space.Coverage.empty());
}

// A one-strike bitmap font (BDF) accepts only its own pixel size, so loading
// it larger must step down to that size, and smaller must fail.
TEST(Font, FaceThatRejectsTheSizeStepsDownToOneItAccepts) {
    ScratchDir dir;
    const std::string bdf = "STARTFONT 2.1\n"
                            "FONT -test-tiny-medium-r-normal--8-80-72-72-c-80-iso10646-1\n"
                            "SIZE 8 72 72\n"
                            "FONTBOUNDINGBOX 8 8 0 -1\n"
                            "STARTPROPERTIES 5\n"
                            "PIXEL_SIZE 8\n"
                            "FONT_ASCENT 7\n"
                            "FONT_DESCENT 1\n"
                            "CHARSET_REGISTRY \"ISO10646\"\n"
                            "CHARSET_ENCODING \"1\"\n"
                            "ENDPROPERTIES\n"
                            "CHARS 1\n"
                            "STARTCHAR A\n"
                            "ENCODING 65\n"
                            "SWIDTH 1000 0\n"
                            "DWIDTH 8 0\n"
                            "BBX 6 3 1 2\n"
                            "BITMAP\n"
                            "FC\n"
                            "84\n"
                            "48\n"
                            "ENDCHAR\n"
                            "ENDFONT\n";
    WriteWholeFile(dir.Path("tiny.bdf"), bdf);

    const auto font = Font::Load(dir.Path("tiny.bdf"), 12);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->PixelSize(), 8);
    EXPECT_EQ(font->Advance(u'A'), 8);
    EXPECT_EQ(font->Advance(u'B'), 0);
    // The one-bit strike comes out as full coverage or none.
    const Glyph& a = font->GlyphFor(u'A');
    ASSERT_EQ(a.Width, 6);
    ASSERT_EQ(a.Rows, 3);
    EXPECT_EQ(a.Left, 1);
    EXPECT_EQ(a.Top, 5);
    const char* expected = "######\n"
                           "#....#\n"
                           ".#..#.\n";
    EXPECT_EQ(DumpGlyph(a), expected);

    EXPECT_EQ(Font::Load(dir.Path("tiny.bdf"), 7), nullptr);
}

TEST(Font, BuiltInIsTheCompiledInFaceAtFourteenPixels) {
    const Font& builtIn = Font::BuiltIn();
    EXPECT_EQ(&builtIn, &Font::BuiltIn());
    EXPECT_EQ(builtIn.PixelSize(), 14);
    const Status usable = Font::BuiltInStatus();
    EXPECT_TRUE(usable) << usable.Error();
    // The default build compiles in DejaVu Sans Bold.
    const auto reference = Font::Load(DejaVuDir + "DejaVuSans-Bold.ttf", 14);
    ASSERT_TRUE(reference);
    EXPECT_EQ(builtIn.LineHeight(), reference->LineHeight());
    EXPECT_EQ(builtIn.Ascender(), reference->Ascender());
    for (const char16_t ch : std::u16string_view(u"0Wg")) {
        EXPECT_EQ(builtIn.GlyphFor(ch).Coverage, reference->GlyphFor(ch).Coverage) << DumpGlyph(builtIn.GlyphFor(ch));
        EXPECT_EQ(builtIn.Advance(ch), reference->Advance(ch));
    }
}

} // namespace
} // namespace glyphmint

namespace glyphmint {
namespace {

const std::string DroidFallbackPath = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

TEST(FontByCodePoint, GlyphByIdIsTheSameGlyphAsByCharacter) {
    const auto font = Font::Load(SansPath, 40);
    ASSERT_TRUE(font);
    for (const char16_t ch : {u'A', u'g', u'\u00e9', u'\u03a9'}) {
        SCOPED_TRACE(static_cast<int>(ch));
        const uint32_t index = font->GlyphIndex(ch);
        ASSERT_NE(index, 0u);
        EXPECT_TRUE(font->Has(ch));
        const Glyph& byId = font->GlyphById(index);
        const Glyph& byChar = font->GlyphFor(ch);
        EXPECT_TRUE(byId.Present);
        ExpectSameGlyph(byId, byChar);
    }
    // The missing-glyph box and indexes past the face's end draw nothing.
    for (const uint32_t index : {0u, 1000000u}) {
        const Glyph& none = font->GlyphById(index);
        EXPECT_FALSE(none.Present);
        EXPECT_EQ(none.Advance, 0);
        EXPECT_TRUE(none.Coverage.empty());
    }
}

TEST(FontByCodePoint, SupplementaryPlaneCharactersAreFoundWhereTheFaceHasThem) {
    // Deseret capital long I, U+10400: in the fallback face, not in DejaVu.
    const char32_t deseret = U'\U00010400';
    const auto fallback = Font::Load(DroidFallbackPath, 40);
    const auto sans = Font::Load(SansPath, 40);
    ASSERT_TRUE(fallback) << DroidFallbackPath;
    ASSERT_TRUE(sans);
    EXPECT_TRUE(fallback->Has(deseret));
    EXPECT_FALSE(sans->Has(deseret));
    EXPECT_EQ(sans->GlyphIndex(deseret), 0u);
    const Glyph& glyph = fallback->GlyphById(fallback->GlyphIndex(deseret));
    ASSERT_TRUE(glyph.Present);
    EXPECT_GT(glyph.Advance, 0);
    EXPECT_FALSE(glyph.Ink.Empty());
    // The 16-bit path still looks up each surrogate half on its own.
    EXPECT_FALSE(fallback->GlyphFor(char16_t{0xD801}).Present);
    EXPECT_FALSE(fallback->Has(char32_t{0xD801}));
}

TEST(Font, ClosingTheFaceAndDroppingBitmapsChangesNoAnswer) {
    // A kept font closes its face and lets go of bitmaps between renders;
    // whatever it is asked afterwards, in whatever order, is what a font
    // fresh from the file answers. The colour face scales from its strike.
    struct Case {
        std::string Path;
        int32_t Size;
        std::u32string Codes;
    };
    const Case cases[] = {
        {SansPath, 13, U"Ag\u00e9\u03a9 \u0416?"},
        {SansPath, 61, U"Wy\u00e5fi\u2019"},
        {DroidFallbackPath, 33, U"\u6771\u4eac\U00010400A"},
        {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", 40, U"\U0001F600\U0001F98A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path + " at " + std::to_string(c.Size));
        const auto fresh = Font::Load(c.Path, c.Size);
        ASSERT_TRUE(fresh);
        auto bytes = std::make_shared<const std::vector<uint8_t>>(ReadWholeFile(c.Path));
        const auto kept = Font::LoadShared(bytes, c.Size);
        ASSERT_TRUE(kept);
        EXPECT_TRUE(kept->FaceOpen());
        const size_t empty = kept->CachedBytes();
        for (const char32_t code : c.Codes) {
            const auto unit = static_cast<char16_t>(code);
            const bool bmp = code <= 0xFFFF;
            // Advances first (the fit loop), bitmaps after the face closed.
            if (bmp) {
                EXPECT_EQ(kept->Advance(unit), fresh->Advance(unit));
            }
            kept->CloseFace();
            EXPECT_FALSE(kept->FaceOpen());
            // What FreeType held for the face went with it.
            EXPECT_EQ(kept->FaceBytes(), 0u);
            if (bmp) ExpectSameGlyph(kept->GlyphFor(unit), fresh->GlyphFor(unit));
            const uint32_t index = fresh->GlyphIndex(code);
            EXPECT_EQ(kept->GlyphIndex(code), index);
            ExpectSameGlyph(kept->GlyphById(index), fresh->GlyphById(index));
        }
        EXPECT_GT(kept->CachedBytes(), empty);
        EXPECT_GT(kept->FaceBytes(), 0u);
        const size_t withBitmaps = kept->CachedBytes();
        kept->DropGlyphBitmaps();
        kept->CloseFace();
        EXPECT_LT(kept->CachedBytes(), withBitmaps);
        // Advances and indexes stay: asking for them opens no face.
        for (const char32_t code : c.Codes) {
            if (code <= 0xFFFF) {
                EXPECT_EQ(kept->Advance(static_cast<char16_t>(code)), fresh->Advance(static_cast<char16_t>(code)));
            }
            EXPECT_EQ(kept->Has(code), fresh->Has(code));
        }
        EXPECT_FALSE(kept->FaceOpen());
        EXPECT_EQ(kept->PixelSize(), fresh->PixelSize());
        EXPECT_EQ(kept->LineHeight(), fresh->LineHeight());
        EXPECT_EQ(kept->Ascender(), fresh->Ascender());
        // The bitmaps come back the same.
        for (const char32_t code : c.Codes) {
            if (code <= 0xFFFF) ExpectSameGlyph(kept->GlyphFor(static_cast<char16_t>(code)), fresh->GlyphFor(static_cast<char16_t>(code)));
        }
    }
    // A font read by path keeps its face: it has no bytes to open it from.
    const auto byPath = Font::Load(SansPath, 20);
    byPath->CloseFace();
    EXPECT_TRUE(byPath->FaceOpen());
}

} // namespace
} // namespace glyphmint

namespace glyphmint {
namespace {

const std::string EmojiPath = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

TEST(FontColour, EmojiGlyphsLoadInColourScaledToTheAskedSize) {
    ASSERT_FALSE(Font::Load(SansPath, 40)->IsColour());
    // The face's one strike is 109 pixels; 40 and 300 are both not it.
    const auto small = Font::Load(EmojiPath, 40);
    const auto strike = Font::Load(EmojiPath, 109);
    const auto large = Font::Load(EmojiPath, 300);
    ASSERT_TRUE(small && strike && large) << EmojiPath;
    EXPECT_TRUE(small->IsColour());
    EXPECT_EQ(small->PixelSize(), 40);
    EXPECT_EQ(large->PixelSize(), 300);
    const char32_t grinning = U'\U0001F600';
    ASSERT_TRUE(small->Has(grinning));
    const Glyph& s = small->GlyphById(small->GlyphIndex(grinning));
    const Glyph& m = strike->GlyphById(strike->GlyphIndex(grinning));
    const Glyph& l = large->GlyphById(large->GlyphIndex(grinning));
    for (const Glyph* g : {&s, &m, &l}) {
        ASSERT_TRUE(g->Present);
        ASSERT_EQ(g->Colour.size(), static_cast<size_t>(g->Width) * static_cast<size_t>(g->Rows));
        ASSERT_EQ(g->Coverage.size(), g->Colour.size());
        EXPECT_FALSE(g->Ink.Empty());
        // Coverage is the colour's alpha, and the face is yellow-ish, not grey.
        size_t opaque = 0, yellow = 0;
        for (size_t i = 0; i < g->Colour.size(); ++i) {
            EXPECT_EQ(g->Coverage[i], g->Colour[i] >> 24);
            if ((g->Colour[i] >> 24) != 255) continue;
            ++opaque;
            const uint32_t r = (g->Colour[i] >> 16) & 255, gr = (g->Colour[i] >> 8) & 255, b = g->Colour[i] & 255;
            if (r > 200 && gr > 120 && b < 100) ++yellow;
        }
        EXPECT_GT(opaque, g->Colour.size() / 4);
        EXPECT_GT(yellow, opaque / 4);
    }
    // Sizes follow the scale: the strike's own size is its bitmap, others
    // are it scaled by size/109, rounded up.
    EXPECT_EQ(s.Width, (m.Width * 40 + 108) / 109);
    EXPECT_EQ(l.Rows, (m.Rows * 300 + 108) / 109);
    EXPECT_NEAR(s.Advance, m.Advance * 40 / 109, 1);
    EXPECT_GT(small->LineHeight(), 40);
    EXPECT_LT(small->LineHeight(), 60);
    // The 16-bit path draws BMP emoji from the same face in colour.
    const Glyph& heart = small->GlyphFor(u'\u2764');
    ASSERT_TRUE(heart.Present);
    EXPECT_FALSE(heart.Colour.empty());
}

} // namespace
} // namespace glyphmint
