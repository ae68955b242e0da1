// The explorer's query parameters, read and bounded before any work starts.
//
// Every endpoint takes its parameters from the query string alone, each at
// most once; a parameter the endpoint does not know, one given twice, or a
// value out of its range is refused with the parameter's name, so the page
// (or a script) is told which one to fix, and no unbounded work is queued.
// Titles go through TitleFromUtf8 and codes through ParseLogoCode, as the
// CLI's --title and --settings do, so a request means the logo the CLI
// would make of the same text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "state/logo_code.h"
#include "state/style.h"

namespace glyphmint::serve {

using QueryMap = std::multimap<std::string, std::string>;

// The longest title the explorer renders, in characters (code points): a
// logo has room for a few words, and a long title costs render time.
constexpr int32_t MaxTitleCharacters = 100;
constexpr int32_t MaxGridCount = 48;
constexpr int32_t DefaultGridCount = 24;
constexpr int32_t DefaultVaryCount = 23;
constexpr int32_t MaxVaryCount = MaxGridCount - 1; // the original and its variations fill one grid
constexpr int32_t DefaultScale = 4;
// The most frame pixels one grid may ask for: 48 default logos at scale 4.
// A large canvas at a large scale is a single download, not a grid of them.
constexpr int64_t MaxGridPixels = int64_t{MaxGridCount} * 1024 * 512;

struct ParameterError {
    std::string Parameter; // the name the message is about
    std::string Message;   // a sentence that starts with the name
};

template <class T>
struct Checked {
    std::optional<T> Value;
    ParameterError Error;
    bool Ok() const { return Value.has_value(); }
};

enum class StyleMode { Fixed, Random };

// GET /api/grid: `count` logos of batch seed `seed`, as `sheet --seed S
// --count N [--title T] [--random-style]` plans them.
struct GridQuery {
    bool GeneratedTitles = true; // title absent or empty
    std::u16string Title;
    std::optional<uint32_t> Seed; // none: the server picks one and says which
    int32_t Count = DefaultGridCount;
    StyleMode Styles = StyleMode::Fixed;
    Style Look;                   // with Fixed: every tile's style (plain without one)
    std::string StyleText;        // as given, "" for plain
    int32_t Scale = DefaultScale; // the export scale the tiles are rendered at
};

// GET /api/vary: variations 1..count of `code`, logos 2..count+1 of `vary
// --settings CODE --vary PARTS --seed SEED --count COUNT`.
struct VaryQuery {
    std::u16string Title;
    LogoCode Code;
    uint32_t Parts = 0;
    std::string PartsText;
    std::optional<uint32_t> Seed;
    int32_t Count = DefaultVaryCount;
    int32_t Scale = DefaultScale;
};

// GET /api/logo.png and /api/logo.zip: one code's logo.
struct LogoQuery {
    std::u16string Title;
    LogoCode Code;
    int32_t Scale = DefaultScale; // the PNG's; the zip holds scales 1, 4 and 8
    bool Download = false;        // answer as a file to save, named after the title and code
};

Checked<GridQuery> ReadGridQuery(const QueryMap& query);
Checked<VaryQuery> ReadVaryQuery(const QueryMap& query);
Checked<LogoQuery> ReadLogoQuery(const QueryMap& query);
Checked<LogoQuery> ReadBundleQuery(const QueryMap& query);

// The scales the zip holds: the desktop program's 256 x 128, 1024 x 512 and
// 2048 x 1024 saves (of a code with a canvas, those whose frame a render
// can draw; scale 1 always can).
std::vector<int32_t> BundleScales();

} // namespace glyphmint::serve
