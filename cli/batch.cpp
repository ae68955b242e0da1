/*
 * Turns the batch arguments of a command into runner options and builds the callbacks that show a
 * batch on standard error. Bad shards and oversized counts end in FailUsage before a batch starts.
 * The callbacks share one terminal line: progress rewrites it in place, and the others blank it
 * before they print.
 */
#include "cli/batch.h"

#include "cli/report.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <utility>

namespace glyphmint::cli {

namespace {

std::string Minutes(double seconds) {
    // Rounds to the nearest second; minutes are not split into hours, so 89.6 gives 1:30 and 3600
    // gives 60:00.
    const long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// Overwrites 50 columns and returns to the first, so the next text starts on an empty line.
const std::string Blank = "\r" + std::string(50, ' ') + "\r";

} // namespace

Shard ShardOption(const std::string& text) {
    std::string error;
    const std::optional<Shard> shard = ParseShard(text, error);
    if (!shard) FailUsage("--shard " + error);
    return *shard;
}

BatchOptions ToBatchOptions(const BatchArguments& arguments) {
    BatchOptions options;
    options.Jobs = arguments.Jobs > 0 ? arguments.Jobs : DefaultJobCount();
    options.SkipExisting = arguments.SkipExisting;
    options.ManifestPath = arguments.Manifest;
    if (!arguments.Shard.empty()) options.Part = ShardOption(arguments.Shard);
    return options;
}

int32_t BatchSize(size_t titles, int32_t perTitle) {
    // Widened before multiplying, so a product beyond 32 bits still reaches the limit check; 0
    // titles count as one.
    const int64_t size = static_cast<int64_t>(titles == 0 ? 1 : titles) * perTitle;
    if (size > MaxBatchSize) {
        FailUsage("--count: " + std::to_string(size) + " logos are more than one batch holds (" +
                  std::to_string(MaxBatchSize) + "); split the list");
    }
    return static_cast<int32_t>(size);
}

BatchEvents ReportOnTerminal(bool progress, std::function<std::string(const BatchJob&, const JobOutcome&)> emit,
                             const std::string& noun) {
    BatchEvents events;
    events.Emit = [progress, emit = std::move(emit)](const BatchJob& job, const JobOutcome& outcome) {
        if (progress) std::cerr << Blank << std::flush;
        return emit(job, outcome);
    };
    events.Message = [progress](const std::string& line) {
        if (progress) std::cerr << Blank;
        std::cerr << line << "\n";
    };
    if (progress) {
        events.Progress = [noun](int64_t done, int64_t total, double secondsLeft) {
            std::cerr << "\r" << noun << " " << done << "/" << total;
            if (secondsLeft >= 0) std::cerr << ", about " << Minutes(secondsLeft) << " left";
            // The trailing spaces cover what a slightly longer previous line left, as when 10:00
            // becomes 9:59.
            std::cerr << "   " << std::flush;
        };
    }
    return events;
}

void ClearProgress(bool progress) {
    if (progress) std::cerr << Blank << std::flush;
}

} // namespace glyphmint::cli
