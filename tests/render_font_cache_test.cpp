// Fonts kept across renders: a scratch that keeps them draws exactly what
// fresh fonts draw, whatever it drew before and however often its cache
// let go of faces and bitmaps, and the cache stays within its limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fast_path_test_support.h"
#include "platform/files.h"
#include "platform_test_support.h"
#include "render/asset_paths.h"
#include "render/font_cache.h"
#include "render/renderer.h"
#include "render_test_support.h"
#include "state/random.h"
#include "text/title.h"
#include "text/unicode.h"

namespace glyphmint {
namespace {

bool RepositoryFacesPresent() {
    return testing::RepositoryFonts().size() >= 20 &&
           std::filesystem::is_regular_file(testing::RepositoryDir() + "/fallback/NotoColorEmoji.ttf");
}

LogoAssets RepositoryAssets() {
    const std::string dir = testing::RepositoryDir();
    Result<LogoAssets> assets = LoadLogoAssets({dir + "/fonts/", dir + "/fallback/", dir + "/colours.png"});
    EXPECT_TRUE(assets) << (assets ? "" : assets.Error());
    return assets ? std::move(assets).Value() : LogoAssets{};
}

// Everything a render hands back that the fonts decide.
void ExpectSameRender(const LogoImage& got, const LogoImage& expected, const std::string& what) {
    ASSERT_EQ(got.Pixels, expected.Pixels) << what << ": " << testing::Difference(got.Pixels, expected.Pixels);
    EXPECT_EQ(got.FontFile, expected.FontFile) << what;
    EXPECT_EQ(got.FallbackFaces, expected.FallbackFaces) << what;
    EXPECT_EQ(got.MissingGlyphs, expected.MissingGlyphs) << what;
    ASSERT_EQ(got.Words.size(), expected.Words.size()) << what;
    for (size_t k = 0; k < got.Words.size(); ++k) {
        const WordGeometry& a = got.Words[k];
        const WordGeometry& b = expected.Words[k];
        EXPECT_EQ(a.SizeIndex, b.SizeIndex) << what << " word " << k;
        EXPECT_EQ(a.X, b.X) << what << " word " << k;
        EXPECT_EQ(a.Y, b.Y) << what << " word " << k;
        EXPECT_EQ(a.Box, b.Box) << what << " word " << k;
        EXPECT_EQ(a.VisiblePixels, b.VisiblePixels) << what << " word " << k;
        ASSERT_EQ(a.Characters.size(), b.Characters.size()) << what << " word " << k;
        for (size_t c = 0; c < a.Characters.size(); ++c) {
            EXPECT_EQ(a.Characters[c].Box, b.Characters[c].Box) << what << " word " << k << " character " << c;
            EXPECT_EQ(a.Characters[c].Face, b.Characters[c].Face) << what << " word " << k << " character " << c;
        }
    }
}

// Random dataset-like logos and titles that need the fallback faces and the
// shaper, at several scales; every request comes twice, so the second
// render of each finds its fonts kept.
std::vector<LogoRequest> MixedRequests() {
    std::vector<LogoRequest> requests;
    RandomGenerator rng;
    rng.SeedRandom(4242);
    const char* const special[] = {"Café Ωmega 東京 😀 שלום", "سلام عليكم", "e\xCC\x81te\xCC\x81 नमस्ते", "👨‍👩‍👧 🇫🇷 Fox"};
    const int32_t scales[] = {1, 2, 1, 4, 1, 2};
    for (int i = 0; i < testing::ByEffort(8, 24, 80); ++i) {
        LogoRequest request;
        RandomiseSettings(request.Settings, rng);
        request.Title = i % 4 == 3 ? Utf8ToUtf16(special[(i / 4) % 4]) : GenerateTitle(rng, 77u + static_cast<uint32_t>(i));
        request.Scale = scales[i % 6];
        request.FallbackSearch = true;
        request.WantOwners = i % 2 == 0;
        requests.push_back(request);
    }
    const size_t firstRound = requests.size();
    for (size_t i = 0; i < firstRound; ++i) requests.push_back(requests[(i * 7) % firstRound]);
    return requests;
}

TEST(KeptFonts, RendersEqualFreshFontsAndTheStraightforwardPath) {
    if (!RepositoryFacesPresent()) GTEST_SKIP() << "fonts/ or fallback/ is not filled; run scripts/install-fonts.sh";
    const LogoAssets assets = RepositoryAssets();
    // The usual limits, and limits so tight that every render closes faces,
    // drops bitmaps and whole fonts, and opens faces again.
    RenderScratch kept;
    kept.KeepFonts();
    RenderScratch starved;
    starved.KeepFonts(FontCacheLimits{64 * 1024, 1});
    const std::vector<LogoRequest> requests = MixedRequests();
    for (size_t i = 0; i < requests.size(); ++i) {
        const LogoRequest& request = requests[i];
        RenderScratch fresh;
        const LogoImage expected = RenderLogoImage(request, assets, fresh);
        const std::string what = "request " + std::to_string(i) + " \"" + Utf16ToUtf8(request.Title) + "\" scale " +
                                 std::to_string(request.Scale);
        ExpectSameRender(RenderLogoImage(request, assets, kept), expected, what + ", kept fonts");
        ExpectSameRender(RenderLogoImage(request, assets, starved), expected, what + ", starved cache");
        if (i % 5 == 0 && request.Scale <= 2) {
            LogoRequest plain = request;
            plain.Path = RenderPath::Straightforward;
            RenderScratch plainScratch;
            ExpectSameRender(RenderLogoImage(plain, assets, plainScratch), expected, what + ", straightforward");
        }
    }
    EXPECT_GT(kept.KeptFonts()->Count(), 0u);
    EXPECT_LE(starved.KeptFonts()->Bytes(), 64u * 1024);
}

TEST(KeptFonts, BigLogoThenSmallThenTheBigAgainAsFromFreshScratches) {
    if (!RepositoryFacesPresent()) GTEST_SKIP() << "fonts/ or fallback/ is not filled; run scripts/install-fonts.sh";
    const LogoAssets assets = RepositoryAssets();
    LogoRequest big;
    const Result<SettingsCode> code = ParseSettingsCode("2.4.3.5.8812003.4410927.733021.111000000000000000000");
    ASSERT_TRUE(code) << code.Error();
    big.Settings = code->Settings;
    big.Title = u"Return of the Dragon";
    big.Scale = 8;
    LogoRequest small = big;
    small.Title = u"Dragon's Return";
    small.Scale = 1;
    RenderScratch kept;
    kept.KeepFonts();
    for (const LogoRequest* request : {&big, &small, &big, &small}) {
        RenderScratch fresh;
        ExpectSameRender(RenderLogoImage(*request, assets, kept), RenderLogoImage(*request, assets, fresh),
                         "scale " + std::to_string(request->Scale));
    }
}

TEST(FontCache, StaysWithinItsLimitsAndKeepsWhatIsHeld) {
    const std::vector<std::string> paths = testing::RepositoryFonts();
    if (paths.size() < 4) GTEST_SKIP() << "fonts/ is not filled; run scripts/install-fonts.sh";
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> files;
    for (const std::string& path : paths) {
        Result<std::vector<uint8_t>> bytes = ReadFileBytes(path);
        ASSERT_TRUE(bytes) << bytes.Error();
        files.push_back(std::make_shared<const std::vector<uint8_t>>(std::move(bytes).Value()));
    }
    const FontCacheLimits limits{512 * 1024, 3};
    FontCache cache(limits);
    const std::u16string text = u"The quick brown fox jumps over 13 lazy dogs!";

    // Held through every trim below: it must stay whole, the glyph it gave
    // good, and it must be the font the cache hands out again.
    const std::shared_ptr<const Font> held = cache.Get(files[0], 40);
    ASSERT_NE(held, nullptr);
    const Glyph& heldGlyph = held->GlyphFor(u'g');
    const std::vector<uint8_t> heldCoverage = heldGlyph.Coverage;

    size_t loadedBytes = 0; // what went through the cache in all
    for (const auto& file : files) {
        for (int32_t size = 12; size <= 60; size += 8) {
            const std::shared_ptr<const Font> font = cache.Get(file, size);
            ASSERT_NE(font, nullptr);
            size_t bitmapBytes = 0;
            for (const char16_t ch : std::set<char16_t>(text.begin(), text.end())) {
                bitmapBytes += font->GlyphFor(ch).Coverage.size();
            }
            // The count is honest: it holds at least the bitmaps, and the
            // open face's FreeType memory on top.
            EXPECT_GE(font->CachedBytes(), bitmapBytes);
            EXPECT_GT(font->FaceBytes(), 0u);
            loadedBytes += font->CachedBytes();
        }
        cache.Trim();
        EXPECT_LE(cache.Bytes(), limits.MaxBytes);
        EXPECT_LE(cache.OpenFaces(), limits.MaxOpenFaces);
    }
    EXPECT_GT(loadedBytes, 4 * limits.MaxBytes); // the limits were reached and kept
    EXPECT_TRUE(held->FaceOpen());
    EXPECT_EQ(&held->GlyphFor(u'g'), &heldGlyph);
    EXPECT_EQ(heldGlyph.Coverage, heldCoverage);
    EXPECT_EQ(cache.Get(files[0], 40), held);

    // With no room at all everything goes but what is held, which stays
    // whole however recently it was used.
    FontCache none(FontCacheLimits{0, 0});
    const std::shared_ptr<const Font> inUse = none.Get(files[1], 30);
    const Glyph& inUseGlyph = inUse->GlyphFor(u'Q');
    const std::vector<uint8_t> inUseCoverage = inUseGlyph.Coverage;
    for (const auto& file : files) none.Get(file, 20)->GlyphFor(u'Q');
    none.Trim();
    EXPECT_EQ(none.Count(), 1u);
    EXPECT_TRUE(inUse->FaceOpen());
    EXPECT_EQ(&inUse->GlyphFor(u'Q'), &inUseGlyph);
    EXPECT_EQ(inUseGlyph.Coverage, inUseCoverage);

    // Not a font: nothing to draw with, and the answer is kept as well.
    const auto junk = std::make_shared<const std::vector<uint8_t>>(100, uint8_t{7});
    EXPECT_EQ(cache.Get(junk, 20), nullptr);
    EXPECT_EQ(cache.Get(nullptr, 20), nullptr);
}

TEST(FontCache, BatchWorkersShareOneBound) {
    struct Case {
        int64_t Jobs;
        int64_t Workers;
    };
    const Case cases[] = {{2, 1},      {2000, 1},    {1000, 2}, {20000, 15}, {100000, 64},
                          {10, 2},     {1000, 1000}, {10, 10},  {11, 10},    {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Jobs) + " logos on " + std::to_string(c.Workers) + " workers");
        const FontCacheLimits limits = BatchWorkerFontLimits(c.Jobs, c.Workers);
        if (c.Jobs <= c.Workers) {
            // Nothing to reuse: nothing kept.
            EXPECT_EQ(limits.MaxBytes, 0u);
            continue;
        }
        const size_t logos = static_cast<size_t>((c.Jobs + c.Workers - 1) / c.Workers);
        EXPECT_GE(limits.MaxBytes, std::min(FontCacheLimits{}.MaxBytes, logos * LogoFontBytes));
        EXPECT_LE(limits.MaxBytes, logos * LogoFontBytes);
        EXPECT_LE(limits.MaxBytes * static_cast<size_t>(c.Workers),
                  std::max(BatchFontBytes, FontCacheLimits{}.MaxBytes * static_cast<size_t>(c.Workers)));
    }
    RenderScratch scratch;
    scratch.KeepFonts(BatchWorkerFontLimits(10, 10));
    EXPECT_EQ(scratch.KeptFonts(), nullptr);
}

TEST(FontCache, ThreadsWithNoCountKeepABatchWorkersShare) {
    // A thread that renders for as long as its program runs keeps what a
    // worker of a long batch on as many threads keeps, never less than the
    // bare default: one such thread in a process (a DataLoader worker) may
    // keep the whole of a batch's fonts.
    for (const int64_t threads : {0, 1, 2, 15, 64}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const size_t kept = LongRunningThreadFontLimits(threads).MaxBytes;
        EXPECT_EQ(kept, BatchWorkerFontLimits(int64_t{1000000} * std::max<int64_t>(threads, 1), threads).MaxBytes);
        EXPECT_GE(kept, FontCacheLimits{}.MaxBytes);
    }
    EXPECT_EQ(LongRunningThreadFontLimits(1).MaxBytes, BatchFontBytes);
}

} // namespace
} // namespace glyphmint
