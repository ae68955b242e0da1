// The explorer's server parts that need no network: parameter bounds, the
// Host check, the tile cache, the render pool's bounds, the zip and the
// embedded page. The endpoints themselves are tested through a real server
// (tests/serve_api.py).
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "server/embedded_files.h"
#include "server/host_check.h"
#include "server/render_pool.h"
#include "server/request_params.h"
#include "server/tile_cache.h"
#include "server/zip_bundle.h"

namespace glyphmint::serve {
namespace {

const std::string Code = "2.4.1377.5.8812003.4410927.733021.010000000000000000000";

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

struct ParameterCase {
    const char* Name;
    QueryMap Query;
    std::string Parameter; // "" when the query is good
};

TEST(ServeParameters, GridBoundsNameTheParameter) {
    const std::vector<ParameterCase> cases = {
        {"defaults", {}, ""},
        {"largest seed", {{"seed", "4294967295"}}, ""},
        {"seed past 32 bits", {{"seed", "4294967296"}}, "seed"},
        {"count at its bound", {{"count", "48"}}, ""},
        {"count past it", {{"count", "49"}}, "count"},
        {"leading plus", {{"count", "+4"}}, "count"},
        // Titles count characters, not bytes: 100 emoji are 400 bytes.
        {"100 characters", {{"title", Repeat("\xF0\x9F\x98\x80", 100)}}, ""},
        {"101 characters", {{"title", Repeat("a", 101)}}, "title"},
        {"a control character", {{"title", "a\x1b" "b"}}, "title"},
        {"not UTF-8", {{"title", "\xC3("}}, "title"},
        {"a random style", {{"style", "random"}}, ""},
        {"a style", {{"style", "outline=2:3,canvas=512x512"}, {"scale", "1"}}, ""},
        {"a bad style", {{"style", "outline=5:3"}}, "style"},
        // 24 frames of 1024 x 512 at scale 4 fit the grid's bound; 2048 x 1024 do not.
        {"scale 4 grid", {{"count", "48"}, {"scale", "4"}}, ""},
        {"scale 8 grid", {{"count", "24"}, {"scale", "8"}}, "scale"},
        {"scale 8 of 12", {{"count", "12"}, {"scale", "8"}}, ""},
        {"a frame too large", {{"style", "canvas=4096x4096"}, {"scale", "3"}, {"count", "1"}}, "scale"},
        {"twice", {{"seed", "1"}, {"seed", "1"}}, "seed"},
        {"unknown", {{"code", Code}}, "code"},
    };
    for (const ParameterCase& c : cases) {
        const Checked<GridQuery> grid = ReadGridQuery(c.Query);
        EXPECT_EQ(grid.Ok(), c.Parameter.empty()) << c.Name << ": " << grid.Error.Message;
        if (!grid.Ok()) {
            EXPECT_EQ(grid.Error.Parameter, c.Parameter) << c.Name;
            EXPECT_NE(grid.Error.Message.find(c.Parameter), std::string::npos) << c.Name << ": " << grid.Error.Message;
        }
    }
}

TEST(ServeParameters, GridReadsWhatItWasGiven) {
    const Checked<GridQuery> grid = ReadGridQuery({{"title", "Night Cuts"}, {"seed", "7"}, {"count", "3"},
                                                   {"style", "canvas=512x512,outline=1:2"}, {"scale", "2"}});
    ASSERT_TRUE(grid.Ok()) << grid.Error.Message;
    EXPECT_FALSE(grid.Value->GeneratedTitles);
    EXPECT_EQ(grid.Value->Title, u"Night Cuts");
    EXPECT_EQ(grid.Value->Seed, 7u);
    EXPECT_EQ(grid.Value->Count, 3);
    EXPECT_EQ(grid.Value->Scale, 2);
    EXPECT_EQ(grid.Value->StyleText, "outline=1:2,canvas=512x512"); // the style's one text
    const Checked<GridQuery> untitled = ReadGridQuery({{"title", ""}});
    ASSERT_TRUE(untitled.Ok());
    EXPECT_TRUE(untitled.Value->GeneratedTitles);
    EXPECT_FALSE(untitled.Value->Seed.has_value());
}

TEST(ServeParameters, VaryAndLogoBounds) {
    const std::vector<ParameterCase> vary = {
        {"good", {{"title", "A"}, {"code", Code}, {"parts", "all-but:font"}}, ""},
        {"style is a part", {{"title", ""}, {"code", Code}, {"parts", "style"}}, ""},
        {"no title", {{"code", Code}, {"parts", "font"}}, "title"},
        {"no parts", {{"title", "A"}, {"code", Code}}, "parts"},
        {"a part misspelt", {{"title", "A"}, {"code", Code}, {"parts", "fonts"}}, "parts"},
        {"47 variations", {{"title", "A"}, {"code", Code}, {"parts", "font"}, {"count", "47"}}, ""},
        {"48 variations", {{"title", "A"}, {"code", Code}, {"parts", "font"}, {"count", "48"}}, "count"},
        {"a card grid", {{"title", "A"}, {"code", Code + "~canvas=1200x630"}, {"parts", "font"}, {"scale", "4"}},
         "scale"},
        {"a card grid at scale 1", {{"title", "A"}, {"code", Code + "~canvas=1200x630"}, {"parts", "font"},
                                    {"scale", "1"}}, ""},
    };
    for (const ParameterCase& c : vary) {
        const Checked<VaryQuery> query = ReadVaryQuery(c.Query);
        EXPECT_EQ(query.Ok(), c.Parameter.empty()) << c.Name << ": " << query.Error.Message;
        if (!query.Ok()) {
            EXPECT_EQ(query.Error.Parameter, c.Parameter) << c.Name;
        }
    }
    const std::vector<ParameterCase> logo = {
        {"good", {{"title", "A"}, {"code", Code + "@Font.ttf+Extra.ttf~outline=1:1"}, {"scale", "8"}}, ""},
        {"empty code", {{"title", "A"}, {"code", ""}}, "code"},
        {"a path for a font", {{"title", "A"}, {"code", Code + "@../x.ttf"}}, "code"},
        {"download 1", {{"title", "A"}, {"code", Code}, {"download", "1"}}, ""},
        {"download yes", {{"title", "A"}, {"code", Code}, {"download", "yes"}}, "download"},
        {"too wide at 8", {{"title", "A"}, {"code", Code + "~canvas=1200x630"}, {"scale", "8"}}, "scale"},
    };
    for (const ParameterCase& c : logo) {
        const Checked<LogoQuery> query = ReadLogoQuery(c.Query);
        EXPECT_EQ(query.Ok(), c.Parameter.empty()) << c.Name << ": " << query.Error.Message;
        if (!query.Ok()) {
            EXPECT_EQ(query.Error.Parameter, c.Parameter) << c.Name;
        }
    }
    // The zip takes no scale of its own: it holds the scales the frame allows.
    EXPECT_TRUE(ReadBundleQuery({{"title", "A"}, {"code", Code + "~canvas=1200x630"}}).Ok());
    EXPECT_EQ(ReadBundleQuery({{"title", "A"}, {"code", Code}, {"scale", "1"}}).Error.Parameter, "scale");
}

TEST(ServeHosts, OnlyTheNamesOfThisServer) {
    const HostCheck loopback("127.0.0.1", 8080, {});
    for (const char* host : {"127.0.0.1:8080", "localhost:8080", "LocalHost:8080"}) {
        EXPECT_TRUE(loopback.Allows(host)) << host;
    }
    for (const char* host : {"", "127.0.0.1", "127.0.0.1:8081", "localhost", "evil.example:8080",
                             "localhost.evil.example:8080", "127.0.0.1:8080.evil", "[::1]:8080"}) {
        EXPECT_FALSE(loopback.Allows(host)) << host;
    }
    const HostCheck v6("::1", 9000, {});
    EXPECT_TRUE(v6.Allows("[::1]:9000"));
    EXPECT_TRUE(v6.Allows("localhost:9000"));
    EXPECT_FALSE(v6.Allows("::1:9000"));
    // Every address: only the names allowed, with the port unless they name one.
    const HostCheck wildcard("0.0.0.0", 80, {"logos.example", "other.example:8443", "fe80::1"});
    for (const char* host : {"logos.example", "logos.example:80", "other.example:8443", "[fe80::1]:80"}) {
        EXPECT_TRUE(wildcard.Allows(host)) << host;
    }
    for (const char* host : {"0.0.0.0:80", "other.example:80", "other.example", "localhost:80"}) {
        EXPECT_FALSE(wildcard.Allows(host)) << host;
    }
    EXPECT_TRUE(IsLoopbackHost("127.0.0.2"));
    EXPECT_FALSE(IsLoopbackHost("128.0.0.1"));
    EXPECT_TRUE(IsWildcardHost("::"));
}

LogoBytes Bytes(size_t size, uint8_t fill) { return std::make_shared<const std::vector<uint8_t>>(size, fill); }

TEST(ServeTileCache, DropsTheLeastRecentPastItsBudget) {
    TileCache cache(100);
    cache.Keep("a", Bytes(40, 1));
    cache.Keep("b", Bytes(40, 2));
    ASSERT_NE(cache.Find("a"), nullptr); // now "b" is the least recent
    cache.Keep("c", Bytes(40, 3));
    EXPECT_EQ(cache.Find("b"), nullptr);
    EXPECT_EQ(cache.Find("a")->front(), 1);
    EXPECT_EQ(cache.Find("c")->front(), 3);
    EXPECT_EQ(cache.Stats().Bytes, 80);
    cache.Keep("a", Bytes(10, 4)); // replaced, not added
    EXPECT_EQ(cache.Stats().Bytes, 50);
    EXPECT_EQ(cache.Stats().Entries, 2);
    cache.Keep("huge", Bytes(101, 5)); // larger than the whole budget: not kept, nothing dropped
    EXPECT_EQ(cache.Find("huge"), nullptr);
    EXPECT_EQ(cache.Stats().Entries, 2);
    // A title may hold anything, but not make two logos share a key.
    EXPECT_NE(TileCache::Key(u"a\n1", "c", 2), TileCache::Key(u"a", "c", 1));
}

TEST(ServeRenderPool, RefusesWhatDoesNotFitAndRunsTheRest) {
    std::atomic<int> ran{0};
    std::atomic<bool> release{false};
    {
        RenderPool pool(1, 3, int64_t{1} << 40);
        const auto blocking = [&](RenderScratch&) {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++ran;
        };
        ASSERT_TRUE(pool.Submit({{blocking, 1}}));
        while (pool.Stats().Running == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // One runs, three may wait: four more are refused whole, three are taken.
        EXPECT_FALSE(pool.Submit({{blocking, 1}, {blocking, 1}, {blocking, 1}, {blocking, 1}}));
        EXPECT_EQ(pool.Stats().Queued, 0);
        EXPECT_TRUE(pool.Submit({{blocking, 1}, {blocking, 1}, {blocking, 1}}));
        EXPECT_FALSE(pool.Submit({{blocking, 1}}));
        EXPECT_EQ(pool.Stats().Refused, 5);
        release = true;
    } // the destructor finishes what was queued
    EXPECT_EQ(ran, 4);
}

TEST(ServeRenderPool, KeepsFramePixelsWithinTheBudget) {
    std::atomic<int> running{0}, most{0};
    const auto task = [&](RenderScratch&) {
        const int now = ++running;
        int seen = most;
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --running;
    };
    {
        // Four threads, a budget of 100 pixels: frames of 60 run one at a
        // time, a frame larger than the budget still runs alone.
        RenderPool pool(4, 32, 100);
        std::vector<RenderTask> tasks;
        for (int i = 0; i < 8; ++i) tasks.push_back({task, 60});
        tasks.push_back({task, 500});
        ASSERT_TRUE(pool.Submit(std::move(tasks)));
    }
    EXPECT_EQ(most, 1);
    most = 0;
    {
        RenderPool pool(4, 32, 100);
        std::vector<RenderTask> tasks;
        for (int i = 0; i < 16; ++i) tasks.push_back({task, 25});
        ASSERT_TRUE(pool.Submit(std::move(tasks)));
    }
    EXPECT_LE(most, 4);
    EXPECT_GE(most, 2); // small frames do run side by side
}

TEST(ServeZip, HoldsTheFilesStoredAndTheSameBytesEveryTime) {
    const std::vector<ZipEntry> entries = {{"a_1x.png", {1, 2, 3}}, {"a_4x.png", std::vector<uint8_t>(70000, 9)}};
    const Result<std::vector<uint8_t>> zip = MakeZip(entries);
    ASSERT_TRUE(zip) << zip.Error();
    const Result<std::vector<uint8_t>> again = MakeZip(entries);
    ASSERT_TRUE(again);
    EXPECT_EQ(*zip, *again);

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zip->data(), zip->size(), 0, &error);
    ASSERT_NE(source, nullptr);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << zip_error_strerror(&error);
    ASSERT_EQ(zip_get_num_entries(archive, 0), 2);
    for (zip_int64_t i = 0; i < 2; ++i) {
        zip_stat_t stat;
        ASSERT_EQ(zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat), 0);
        EXPECT_EQ(stat.name, entries[static_cast<size_t>(i)].Name);
        EXPECT_EQ(stat.comp_method, ZIP_CM_STORE);
        std::vector<uint8_t> read(stat.size);
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(zip_fread(file, read.data(), read.size()), static_cast<zip_int64_t>(read.size()));
        zip_fclose(file);
        EXPECT_EQ(read, entries[static_cast<size_t>(i)].Bytes);
    }
    zip_close(archive);
    zip_error_fini(&error);
}

TEST(ServeEmbeddedFiles, OnlyTheExactPaths) {
    const EmbeddedFile* root = FindEmbeddedFile("/");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Bytes, FindEmbeddedFile("/index.html")->Bytes);
    EXPECT_NE(root->Bytes.find("type=\"module\""), std::string_view::npos);
    EXPECT_EQ(FindEmbeddedFile("/explorer.js")->ContentType, "text/javascript; charset=utf-8");
    for (const char* path : {"index.html", "/./index.html", "//index.html", "/web/index.html", "/../index.html",
                             "/INDEX.HTML", "/index.html/", ""}) {
        EXPECT_EQ(FindEmbeddedFile(path), nullptr) << path;
    }
}

} // namespace
} // namespace glyphmint::serve
