// What the explorer's endpoints do, apart from HTTP: plans grids and
// variations with the core's job plan, renders them on the render pool and
// keeps their files in the tile cache, and makes the file of one code.
//
// It plans nothing of its own. A grid is the job plan of `sheet --seed S
// --count N [--title T] [--random-style]`, variations are logos 2..N+1 of
// the plan of `vary --settings CODE --vary PARTS --seed S --count N`, and a
// code's file is what `render --title T --settings CODE --scale S --output -`
// writes: the code drawn with the faces it names and no search, its bytes
// from EncodeLogoFile with the logo's tag. A grid's tiles are drawn with the
// fallback search of drawn settings, and each tile's code is DrawnCode, the
// code that draws that tile again; its file is kept under that code, so the
// page's request for it is a cache hit with the bytes the CLI makes of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/job_plan.h"
#include "render/renderer.h"
#include "server/render_pool.h"
#include "server/request_params.h"
#include "server/tile_cache.h"

namespace glyphmint::serve {

struct ServiceError {
    int32_t Status = 500;  // HTTP status: 400 a parameter, 503 busy, 500 a failure of ours
    std::string Parameter; // for 400
    std::string Message;
};

template <class T>
struct Served {
    std::optional<T> Value;
    ServiceError Error;
    bool Ok() const { return Value.has_value(); }
};

struct TileInfo {
    int32_t Number = 0; // in the plan, from 1
    std::u16string Title;
    std::string Code;   // DrawnCode: draws this tile again
    std::string Font;   // the font file that drew it
    std::string Losses; // DescribeLosses, "" when nothing was lost
    int32_t Width = 0;
    int32_t Height = 0;
};

struct GridReply {
    uint32_t Seed = 0;
    int32_t Scale = 0;
    std::vector<TileInfo> Tiles;
};

struct LogoFile {
    LogoBytes Bytes;
    std::string FileName; // title slug, code and scale, safe as a file name anywhere
    bool CacheHit = false;
};

struct ServiceLimits {
    // How long a request waits for its renders before it gives up with a
    // 503; the renders already queued still finish and are cached.
    int32_t RenderWaitSeconds = 60;
};

class LogoService {
public:
    LogoService(const LogoAssets& assets, RenderPool& pool, TileCache& cache, ServiceLimits limits = {});

    Served<GridReply> Grid(const GridQuery& query);
    Served<GridReply> Vary(const VaryQuery& query);
    Served<LogoFile> Logo(const LogoQuery& query);
    // The zip of the code's logo at BundleScales() (those its frame allows).
    Served<LogoFile> Bundle(const LogoQuery& query);

    // The seed of a grid or variations asked for without one.
    static uint32_t FreshSeed();

private:
    struct Rendered {
        TileInfo Info;
        LogoBytes Bytes;
        std::string Error; // the encoder's, when it failed
    };
    // Renders `jobs` at `scale` on the pool, keeping each file in the cache
    // under its drawn code; all or nothing.
    Served<std::vector<Rendered>> RenderJobs(const std::vector<PlannedJob>& jobs, int32_t scale);
    // The jobs rendered as the tiles of a grid of `seed`.
    Served<GridReply> RenderGrid(const std::vector<PlannedJob>& jobs, int32_t scale, uint32_t seed);
    // The job that draws a code as `render --settings` does, or why the
    // code cannot be drawn here (a face the folders do not hold).
    Served<PlannedJob> JobForCode(const std::u16string& title, const LogoCode& code);
    Served<LogoFile> CodeFile(const PlannedJob& job, const std::string& code, int32_t scale);

    const LogoAssets& assets_;
    RenderPool& pool_;
    TileCache& cache_;
    ServiceLimits limits_;
};

// "<title slug>_<code>_<scale>x.png", the code's characters other than ASCII
// letters, digits and . - + @ ~ = , made '_' (':' among them, which some
// file systems refuse); `extension` with its dot.
std::string DownloadName(const std::u16string& title, const std::string& code, const std::string& suffix,
                         const std::string& extension);

} // namespace glyphmint::serve
