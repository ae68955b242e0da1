// Batches: many logos, each a numbered job, rendered on several threads,
// split between machines and resumed after an interruption, with results
// that do not depend on any of that.
//
// A batch is the full list of its jobs, numbered from 1, built the same way
// on every machine, so a logo's number, title, settings and file names are
// those of the whole batch whichever shard renders it. Each job is rendered
// and written by one worker; whatever goes to standard output and the
// manifest is emitted on the calling thread in job-number order, so files,
// list and manifest are byte for byte the same for any number of threads.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
};

// Renders and writes every file of a job. A worker thread makes one with the
// factory and keeps it for all its jobs, so it may keep a canvas and caches;
// it is never called from two threads.
using JobRenderer = std::function<JobOutcome(const BatchJob&)>;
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
    int32_t Jobs = 1; // worker threads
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

// The batch options as given on a command line, and their registration on
// a subcommand: --jobs, --shard, --skip-existing, --manifest.
struct BatchArguments {
    int32_t Jobs = 0; // 0: DefaultJobCount()
    std::string Shard;
    bool SkipExisting = false;
    std::string Manifest;
};
void AddBatchOptions(CLI::App& sub, BatchArguments& arguments);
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
