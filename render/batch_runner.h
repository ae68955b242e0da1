// Batches: many logos, each a numbered job, rendered on several threads,
// split between machines and resumed after an interruption, with results
// that do not depend on any of that.
//
// A batch's jobs are numbered from 1 and made the same way on every
// machine (render/job_plan.h), so a logo's number, title, settings and file
// names are those of the whole batch whichever shard renders it. A job is
// made when a worker takes it and dropped once it is emitted: nothing of a
// finished job is kept, so a batch of a hundred thousand logos needs no
// more memory than one of a thousand. Each job is rendered by one worker;
// what a command prints or records of it is emitted on the calling thread
// in job-number order, so files, list and manifest are byte for byte the
// same for any number of threads.
//
// The runner prints nothing: it hands every job's outcome, every message
// for the user and its progress to the caller's events, in job order.
//
// Compressing a large logo costs about as much as rendering it. With
// several workers each compresses and writes its own files, the cores
// being busy already; a batch of one worker (--jobs 1, or a single logo)
// hands that work to a second thread, a FollowUpLane, so the next size or
// logo renders meanwhile.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "render/job_plan.h"
#include "state/settings.h"
#include "state/style.h"

namespace glyphmint {

struct BatchJob {
    int32_t Number = 0; // 1.. over the whole batch
    std::u16string Title;
    SettingsVector Settings;
    std::string Code;      // without the font's name and style: the font is known after the render
    std::string NamedFont; // the font file the code named ("" picks by the settings' index)
    FaceChoices Faces;     // the code's fallback faces and how far characters are looked for
    Style Look;            // the looks beyond the settings; plain for none
    std::vector<int32_t> Scales;
    std::vector<std::string> Paths; // one a scale, in the same order
};

// The batch job of a planned one, at `scales`; its paths are the command's
// to name.
BatchJob ToBatchJob(PlannedJob planned, const std::vector<int32_t>& scales);

// What rendering and writing one job gave (below).
struct JobOutcome;
// The code a job's lines give: its settings with the font and the style its
// render used.
std::string OutcomeCode(const BatchJob& job, const JobOutcome& outcome);

// What rendering and writing one job gave.
struct JobOutcome {
    std::string Error;               // "" when every file was written
    std::string FontFile;            // the font file the render used (BuiltInFontName the built-in one)
    std::vector<std::string> FallbackFaces; // the faces that drew what FontFile lacks (LogoImage::FallbackFaces)
    Style Look;                      // the style drawn (LogoImage::Look); of a kept job, what its file recorded
    std::vector<std::string> Losses; // what the render reported it could not draw
    std::vector<std::string> Notices; // for the user, each told once a batch
    std::vector<std::string> LossReports; // one line a scale that lost something, for the user
    std::vector<std::string> Paths;  // the files written; Output/ names may have moved past taken ones
    std::string Record;              // the command's own record of the job (a dataset's label line)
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
// The job stays alive until its outcome is emitted.
using JobRenderer = std::function<JobOutcome(const BatchJob&, FollowUpLane* lane)>;
using JobRendererFactory = std::function<JobRenderer()>;

// The logos of machine `Index` out of `Count`: those whose number is Index
// modulo Count.
struct Shard {
    int32_t Index = 0;
    int32_t Count = 1;
    bool Holds(int64_t number) const { return number % Count == Index; }
    // How many of the numbers 1..total it holds, and the k-th of them (from 0).
    int64_t JobsOf(int64_t total) const;
    int64_t NumberAt(int64_t k) const { return (Index == 0 ? Count : Index) + k * Count; }
};
// "I/N" with 1 <= N <= 100000 and 0 <= I < N; nullopt and `error` set otherwise.
std::optional<Shard> ParseShard(std::string_view text, std::string& error);

struct BatchOptions {
    int32_t Jobs = 1; // render threads; with one, a FollowUpLane besides
    Shard Part;
    bool SkipExisting = false;
    std::string ManifestPath; // "": no manifest
    std::string JobNoun = "logo"; // what an error calls a job: "logo 7: ..."
};

struct BatchResult {
    int32_t Rendered = 0;
    int32_t Skipped = 0;
    int32_t LeftOut = 0; // jobs --strict left out
    std::string Error; // the first failure: the job's number and its error
};

// What a batch tells its caller, always on the calling thread.
struct BatchEvents {
    // Once per job of the shard, in number order, skipped ones included,
    // after the job's files are written (or found complete): where a
    // command prints its list or writes its own records. A non-empty
    // return is an error that ends the batch.
    std::function<std::string(const BatchJob&, const JobOutcome&)> Emit;
    // A line for the user: a notice (each told once a batch) or a loss report.
    std::function<void(const std::string&)> Message;
    // After each job is emitted: `done` of `total` jobs, and the time left
    // estimated from the rendered ones (negative before any was rendered).
    std::function<void(int64_t done, int64_t total, double secondsLeft)> Progress;
    // With SkipExisting, for a job whose files are all complete PNG files
    // (and whose manifest line fits): whether to keep it. Called in job
    // order, before the job is rendered; may fill the outcome's Record.
    // None keeps every such job.
    std::function<bool(const BatchJob&, JobOutcome&)> MayKeep;
};

// Renders the jobs 1..total that options.Part holds; `makeJob` makes job n
// when a worker takes it. After a failure no further job starts, the jobs
// before it are emitted and the error is returned.
//
// The manifest holds one JSON object a line per job of the shard, in number
// order, written as the jobs are emitted, so an interrupted batch leaves
// whole lines of the jobs it finished. With SkipExisting a job is left as it
// is when all its files are complete PNG files and (with a manifest) the
// manifest found at the start has its line for the same title, code and
// paths; that line is kept. The earlier manifest is read alongside, in step
// with the jobs, not into memory. Temporary files that an earlier, killed
// run left beside a job's files are removed before the job starts.
BatchResult RunBatch(int64_t total, const std::function<BatchJob(int32_t number)>& makeJob,
                     const BatchOptions& options, const JobRendererFactory& makeRenderer, const BatchEvents& events);

// The manifest line of a job (without the line end). Its code names the
// font the render used, as every code Glyphmint prints does, and ends in
// the job's style.
std::string ManifestLine(const BatchJob& job, const JobOutcome& outcome);

// Reads a file of numbered lines (a manifest, a labels file) that an
// earlier run wrote in number order, in step with a batch's jobs: Find(n)
// moves on to number n, so the file is read once and never held whole.
// Lines that do not parse (one a kill cut short) are passed over; numbers
// that go backwards, as in a file someone edited, are passed over too.
class NumberedLines {
public:
    // `numberOf` gives a line's number, or a negative one when it does not parse.
    NumberedLines(const std::string& path, std::function<int64_t(const std::string&)> numberOf);
    // The line of number `number`, "" when the file has none. Numbers asked
    // for must not go down.
    std::string Find(int64_t number);

private:
    std::ifstream in_;
    std::function<int64_t(const std::string&)> numberOf_;
    std::string line_;
    int64_t lineNumber_ = -1; // the number of line_, -1 before the first
    bool ended_ = false;
};

// The number of a manifest's JSON line, -1 when it does not parse.
int64_t ManifestLineNumber(const std::string& line);

// Whether `path` is a whole PNG file: the signature at the start, the IEND
// chunk at the end.
bool IsCompletePng(const std::string& path);

// The number of threads a batch runs on by default: the cores this process may use.
int32_t DefaultJobCount();

} // namespace glyphmint
