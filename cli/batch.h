// Batches: many logos, each a numbered job, rendered on several threads,
// split between machines and resumed after an interruption, with results
// that do not depend on any of that.
//
// A batch is the full list of its jobs, numbered from 1, built the same way
// on every machine, so a logo's number, title, settings and file names are
// those of the whole batch whichever shard renders it. Each job is rendered
// by one worker; whatever goes to standard output and the manifest is
// emitted on the calling thread in job-number order, so files, list and
// manifest are byte for byte the same for any number of threads.
//
// Compressing a large logo costs about as much as rendering it. With
// several workers each compresses and writes its own files, the cores
// being busy already; a batch of one worker (--jobs 1, or a single logo)
// hands that work to a second thread, a FollowUpLane, so the next size or
// logo renders meanwhile.
#pragma once

#include <CLI/CLI.hpp>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/options.h"
#include "state/settings.h"
#include "state/style.h"

namespace glyphmint::cli {

struct BatchJob {
    int32_t Number = 0; // 1.. over the whole batch
    std::u16string Title;
    SettingsVector Settings;
    std::string Code;      // without the font's name and style: the font is known after the render
    std::string NamedFont; // the font file the code named ("" picks by the settings' index)
    Style Look;            // the looks beyond the settings; plain for none
    std::vector<int32_t> Scales;
    std::vector<std::string> Paths; // one a scale, in the same order
};

// What rendering and writing one job gave.
struct JobOutcome {
    std::string Error;               // "" when every file was written
    std::string FontFile;            // the font file the render used ("" the built-in one)
    std::vector<std::string> Losses; // what the render reported it could not draw
    std::vector<std::string> Notices; // for standard error, each told once a batch
    std::vector<std::string> LossReports; // one line a scale that lost something, for standard error
    std::vector<std::string> Paths;  // the files written; Output/ names may have moved past taken ones
    bool Skipped = false;            // left as it was by --skip-existing
    bool LeftOut = false;            // not written: --strict and something was lost
    // What is left of the job once rendered (compressing and writing its
    // files), which fills Error and Paths; none when nothing is left. It
    // runs after every task the renderer gave the lane, or at once on the
    // worker when there is no lane, and never once the batch has failed.
    std::function<void(JobOutcome&)> Rest;
};

// A second thread that runs tasks one at a time in the order posted. Post
// waits while `waitingLimit` tasks wait, which bounds what they hold (a
// scale-8 logo's pixels are 8 MB). The destructor runs every task posted,
// then ends the thread.
class FollowUpLane {
public:
    explicit FollowUpLane(size_t waitingLimit = 3);
    ~FollowUpLane();
    FollowUpLane(const FollowUpLane&) = delete;
    FollowUpLane& operator=(const FollowUpLane&) = delete;

    void Post(std::function<void()> task);

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> waiting_;
    size_t waitingLimit_;
    bool stopping_ = false;
    std::thread worker_; // last: starts once the members above exist
};

// Renders a job and writes its files, or leaves that to the outcome's Rest.
// With a lane it may post work there (compressing a size while the next
// renders); tasks must not touch the job after Rest has run. A worker
// thread makes one renderer with the factory and keeps it for all its jobs,
// so it may keep a canvas and caches; it is never called from two threads.
using JobRenderer = std::function<JobOutcome(const BatchJob&, FollowUpLane* lane)>;
using JobRendererFactory = std::function<JobRenderer()>;

// The logos of machine `Index` out of `Count`: those whose number is Index
// modulo Count.
struct Shard {
    int32_t Index = 0;
    int32_t Count = 1;
    bool Holds(int32_t number) const { return number % Count == Index; }
};
// "I/N" with 1 <= N <= 100000 and 0 <= I < N; nullopt and `error` set otherwise.
std::optional<Shard> ParseShard(std::string_view text, std::string& error);

struct BatchOptions {
    int32_t Jobs = 1; // render threads; with one, a FollowUpLane besides
    Shard Part;
    bool SkipExisting = false;
    std::string ManifestPath; // "": no manifest
    bool Progress = false;    // a progress line on standard error
};

struct BatchResult {
    int32_t Rendered = 0;
    int32_t Skipped = 0;
    int32_t LeftOut = 0; // jobs --strict left out
    std::string Error; // the first failure: the job's number and its error
};

// Renders the jobs of options.Part. `emit` is called on the calling thread
// once per job of the shard, in number order, skipped ones included, after
// the job's files are written (or found complete); it is where a command
// prints its list. After a failure no further job starts, the jobs before it
// are emitted and the error is returned.
//
// The manifest holds one JSON object a line per job of the shard, in number
// order, written as the jobs are emitted, so an interrupted batch leaves
// whole lines of the jobs it finished. With SkipExisting a job is left as it
// is when all its files are complete PNG files and (with a manifest) the
// manifest found at the start has its line for the same title, code and
// paths; that line is kept. Temporary files that an earlier, killed run left
// beside the batch's files are removed first.
BatchResult RunBatch(const std::vector<BatchJob>& jobs, const BatchOptions& options,
                     const JobRendererFactory& makeRenderer,
                     const std::function<void(const BatchJob&, const JobOutcome&)>& emit);

// Throws CLI::ValidationError for a bad --shard.
BatchOptions ToBatchOptions(const BatchArguments& arguments);

// The logos of `titles` titles with `perTitle` each (titles 0: no list, so
// `perTitle` logos); throws CLI::ValidationError beyond MaxBatchSize.
constexpr int64_t MaxBatchSize = 10000000;
int32_t BatchSize(size_t titles, int32_t perTitle);

// The manifest line of a job (without the line end). Its code names the
// font the render used, as every code Glyphmint prints does, and ends in
// the job's style.
std::string ManifestLine(const BatchJob& job, const JobOutcome& outcome);

// Whether `path` is a whole PNG file: the signature at the start, the IEND
// chunk at the end.
bool IsCompletePng(const std::string& path);

// The number of threads --jobs means by default: the cores this process may use.
int32_t DefaultJobCount();

} // namespace glyphmint::cli
