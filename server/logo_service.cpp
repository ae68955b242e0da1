/*
 * Answers checked queries by planning logo jobs, rendering them on the shared pool and collecting
 * the results. Grids and variations plan several jobs and return descriptions only, while single
 * files and bundles go through the tile cache first and render on a miss. Both kinds share one
 * batch function, which blocks the calling connection thread until the batch is done, is refused
 * or runs out of time. Renders put their encoded files in the cache under title, drawn code and
 * scale, which links a grid to the later requests for its tiles.
 */
#include "server/logo_service.h"

#include <algorithm>
#include <memory>

#include "platform/clock.h"
#include "render/font_catalogue.h"
#include "render/losses.h"
#include "render/output.h"
#include "server/zip_bundle.h"
#include "state/variation.h"

namespace glyphmint::serve {

namespace {

ServiceError Busy() {
    return {503, "", "the explorer is busy rendering for other requests; try again in a moment"};
}

bool Lists(const FontCatalogue* catalogue, const std::string& name) {
    // A null catalogue lists nothing, so a font name looked up in it is refused.
    if (catalogue == nullptr) return false;
    const std::vector<std::string>& names = catalogue->TrueTypeNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

int64_t FramePixels(const Style& look, int32_t scale) {
    const FrameSize frame = FrameSizeFor(look, scale);
    // Widened before the multiplication, so that the product is computed in 64 bits.
    return int64_t{frame.Width} * frame.Height;
}

} // namespace

std::string DownloadName(const std::u16string& title, const std::string& code, const std::string& suffix,
                         const std::string& extension) {
    // Characters outside the kept set each become one underscore: the code "a/b" with suffix "_2x"
    // and extension ".png" ends the name with "_a_b_2x.png". This also keeps quotes and line
    // breaks in the code out of the Content-Disposition header.
    std::string safe;
    for (char c : code) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          std::string_view(".-+@~=,").find(c) != std::string_view::npos;
        safe += keep ? c : '_';
    }
    return TitleSlug(title) + "_" + safe + suffix + extension;
}

LogoService::LogoService(const LogoAssets& assets, RenderPool& pool, TileCache& cache, ServiceLimits limits)
    : assets_(assets), pool_(pool), cache_(cache), limits_(limits) {}

uint32_t LogoService::FreshSeed() { return MillisecondClock(); }

Served<std::vector<LogoService::Rendered>> LogoService::RenderJobs(const std::vector<PlannedJob>& jobs,
                                                                     int32_t scale) {
    // Shared with the tasks, because this call can give up waiting while some still run; they then
    // write into memory that they keep alive themselves. Each task writes only its own element and
    // the vector is never resized, so the elements need no lock.
    auto results = std::make_shared<std::vector<Rendered>>(jobs.size());
    auto wait = std::make_shared<BatchWait>(static_cast<int32_t>(jobs.size()));
    std::vector<RenderTask> tasks;
    for (size_t i = 0; i < jobs.size(); ++i) {
        RenderTask task;
        task.FramePixels = FramePixels(jobs[i].Look, scale);
        // The task holds the assets and the cache, which outlive the pool,
        // rather than this service, which may be gone when a task queued
        // before shutdown runs.
        task.Run = [assets = &assets_, cache = &cache_, job = jobs[i], scale, results, wait,
                    i](RenderScratch& scratch) {
            Rendered& out = (*results)[i];
            // A failure is stored as text in the job's own element, so that it reaches the waiting
            // request instead of the pool's thread.
            try {
                const LogoImage image = RenderLogoImage(RequestForJob(job, scale), *assets, scratch);
                out.Info.Number = job.Number;
                out.Info.Title = job.Title;
                // The code is taken after the render, because the job may leave the font open and
                // the image tells which one was used.
                out.Info.Code = DrawnCode(job.Settings, image);
                out.Info.Font = image.FontFile;
                out.Info.Losses = DescribeLosses(LossesOf(image, job.Faces.FallbackSearch), image.FontFile);
                out.Info.Width = image.Pixels.Width;
                out.Info.Height = image.Pixels.Height;
                if (!image.Drawn()) {
                    out.Error = "the render drew nothing";
                } else if (Result<std::vector<uint8_t>> bytes =
                               EncodeLogoFile(image.Pixels, TagFor(job.Title, job.Settings, image));
                           !bytes) {
                    out.Error = bytes.Error();
                } else {
                    out.Bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes).Value());
                    // The cache and the result share one buffer through the pointer.
                    cache->Keep(TileCache::Key(job.Title, out.Info.Code, scale), out.Bytes);
                }
            } catch (const std::exception& e) {
                out.Error = e.what();
            }
            // Must come after the last write to `out`, and be reached when a render fails too: a
            // job that did not report would hold the request until its time ran out.
            wait->Finish();
        };
        tasks.push_back(std::move(task));
    }
    Served<std::vector<Rendered>> served;
    if (!pool_.Submit(std::move(tasks))) {
        served.Error = Busy();
        return served;
    }
    // Running out of time gives the same 503 as a full pool, but the tasks are not cancelled here.
    // One that finishes later still puts its file in the cache, where a repeated request can find
    // it.
    if (!wait->WaitFor(limits_.RenderWaitSeconds)) {
        served.Error = Busy();
        return served;
    }
    // One failed logo fails the whole batch, and the lowest-placed failure is the one reported,
    // whichever finished first.
    for (const Rendered& rendered : *results) {
        if (!rendered.Error.empty()) {
            served.Error = {500, "", "logo " + std::to_string(rendered.Info.Number) + ": " + rendered.Error};
            return served;
        }
    }
    // The vector can be moved out here because all the tasks have reported and none writes to it
    // any more.
    served.Value = std::move(*results);
    return served;
}

Served<GridReply> LogoService::RenderGrid(const std::vector<PlannedJob>& jobs, int32_t scale, uint32_t seed) {
    Served<GridReply> served;
    Served<std::vector<Rendered>> rendered = RenderJobs(jobs, scale);
    if (!rendered.Ok()) {
        served.Error = rendered.Error;
        return served;
    }
    GridReply reply;
    reply.Seed = seed;
    reply.Scale = scale;
    // Only the descriptions go into the reply, in job order. The image bytes are dropped here and
    // live on in the cache, as long as it keeps them.
    for (Rendered& tile : *rendered.Value) reply.Tiles.push_back(std::move(tile.Info));
    served.Value = std::move(reply);
    return served;
}

Served<GridReply> LogoService::Grid(const GridQuery& query) {
    // The plan of `sheet --seed S --count N [--title T] [--random-style]`.
    const JobPlanChoices choices =
        RandomLogoPlanChoices(query.Seed.value_or(FreshSeed()), query.Count, {}, query.GeneratedTitles, query.Title,
                              query.Look, query.Styles == StyleMode::Random, {}, assets_.Palette);
    const JobPlan plan(choices);
    std::vector<PlannedJob> jobs;
    for (int32_t number = 1; number <= query.Count; ++number) jobs.push_back(plan.Job(number));

    return RenderGrid(jobs, query.Scale, choices.Seed);
}

Served<GridReply> LogoService::Vary(const VaryQuery& query) {
    Served<GridReply> served;
    // Called for its check of the font names; the job it returns is not used, since the plan below
    // makes its own.
    if (Served<PlannedJob> original = JobForCode(query.Title, query.Code); !original.Ok()) {
        served.Error = original.Error;
        return served;
    }
    // The plan of `vary --title T --settings CODE --vary PARTS --seed S
    // --count N`: logo 1 is the original, logo v + 1 its variation v.
    const JobPlanChoices choices = VariationPlanChoices(query.Seed.value_or(FreshSeed()), query.Count, {query.Title},
                                                       query.Code, query.Parts, {}, assets_.Palette);
    const JobPlan plan(choices);
    std::vector<PlannedJob> jobs;
    // Starts at 2 to leave out the original: a count of 3 renders logos 2, 3 and 4.
    for (int32_t number = 2; number <= query.Count + 1; ++number) jobs.push_back(plan.Job(number));

    return RenderGrid(jobs, query.Scale, choices.Seed);
}

Served<PlannedJob> LogoService::JobForCode(const std::u16string& title, const LogoCode& code) {
    Served<PlannedJob> served;
    // Only names the folders list reach the file system: a name is never
    // made into a path of its own.
    if (!code.FontFile.empty() && code.FontFile != BuiltInFontName && !Lists(assets_.Fonts.get(), code.FontFile)) {
        served.Error = {400, "code", "code: names the font '" + code.FontFile + "', which the fonts folder does not hold"};
        return served;
    }
    for (const std::string& face : code.FallbackFaces) {
        // A fallback face may come from either folder, whereas the main font above must be in the
        // fonts folder.
        if (!Lists(assets_.Fonts.get(), face) && !Lists(assets_.FallbackFonts.get(), face)) {
            served.Error = {400, "code",
                            "code: names the fallback face '" + face + "', which neither the fonts folder nor the "
                            "fallback folder holds"};
            return served;
        }
    }
    served.Value = CodeJob(title, code);
    return served;
}

Served<LogoFile> LogoService::CodeFile(const PlannedJob& job, const std::string& code, int32_t scale) {
    Served<LogoFile> served;
    LogoFile file;
    // The scale is part of both the name and the cache key, so the files of one logo at two scales
    // stay apart: scale 2 gives a name ending in "_2x.png".
    file.FileName = DownloadName(job.Title, code, "_" + std::to_string(scale) + "x", ".png");
    const std::string key = TileCache::Key(job.Title, code, scale);
    file.Bytes = cache_.Find(key);
    file.CacheHit = file.Bytes != nullptr;
    if (!file.Bytes) {
        Served<std::vector<Rendered>> rendered = RenderJobs({job}, scale);
        if (!rendered.Ok()) {
            served.Error = rendered.Error;
            return served;
        }
        // One job was submitted, so a successful result has exactly one element.
        file.Bytes = rendered.Value->front().Bytes;
        // Kept under the drawn code by the render, and under the code as
        // asked too when that is another (it may leave the font to the
        // index).
        if (rendered.Value->front().Info.Code != code) cache_.Keep(key, file.Bytes);
    }
    served.Value = std::move(file);
    return served;
}

Served<LogoFile> LogoService::Logo(const LogoQuery& query) {
    Served<PlannedJob> job = JobForCode(query.Title, query.Code);
    if (!job.Ok()) {
        Served<LogoFile> served;
        served.Error = job.Error;
        return served;
    }
    return CodeFile(*job.Value, FormatLogoCode(query.Code), query.Scale);
}

Served<LogoFile> LogoService::Bundle(const LogoQuery& query) {
    Served<LogoFile> served;
    Served<PlannedJob> job = JobForCode(query.Title, query.Code);
    if (!job.Ok()) {
        served.Error = job.Error;
        return served;
    }
    const std::string code = FormatLogoCode(query.Code);
    std::vector<ZipEntry> entries;
    for (int32_t scale : BundleScales()) {
        // Scales at which this look fails the frame check are left out without an error, so a
        // bundle can hold fewer images than there are bundle scales.
        if (!CheckFrameSize(query.Code.Look, scale)) continue;
        // The scales are taken one after another, each from the cache or by a render of its own,
        // so the render wait applies to each in turn. An error at one of them ends the bundle,
        // with no partial archive.
        Served<LogoFile> file = CodeFile(*job.Value, code, scale);
        if (!file.Ok()) {
            served.Error = file.Error;
            return served;
        }
        entries.push_back({file.Value->FileName, *file.Value->Bytes});
    }
    Result<std::vector<uint8_t>> zip = MakeZip(entries);
    if (!zip) {
        served.Error = {500, "", zip.Error()};
        return served;
    }
    LogoFile bundle;
    bundle.Bytes = std::make_shared<const std::vector<uint8_t>>(std::move(zip).Value());
    // The suffix is empty because the archive covers several scales; the names inside it carry
    // them.
    bundle.FileName = DownloadName(query.Title, code, "", ".zip");
    served.Value = std::move(bundle);
    return served;
}

} // namespace glyphmint::serve
