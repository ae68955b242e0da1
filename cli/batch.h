// The batch options of the commands that write many logo files, and the
// report of a batch on a terminal. The batch itself runs in the core
// (render/batch_runner.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cli/options.h"
#include "render/batch_runner.h"

namespace glyphmint::cli {

// The batch options of BatchArguments (cli/options.h) for the runner; a bad
// --shard is a usage error.
BatchOptions ToBatchOptions(const BatchArguments& arguments);
// A --shard text as a shard; a usage error for a bad one.
Shard ShardOption(const std::string& text);

// The logos of `titles` titles with `perTitle` each (titles 0: no list, so
// `perTitle` logos); a usage error beyond MaxBatchSize.
constexpr int64_t MaxBatchSize = 10000000;
int32_t BatchSize(size_t titles, int32_t perTitle);

// The events of a batch as a terminal shows them: `emit` for each job,
// every message on standard error and, with `progress`, a progress line
// there that is cleared before any other line is printed and at the end
// (ClearProgress).
// The progress line counts `noun`s.
BatchEvents ReportOnTerminal(bool progress, std::function<std::string(const BatchJob&, const JobOutcome&)> emit,
                             const std::string& noun = "logo");
void ClearProgress(bool progress);

} // namespace glyphmint::cli
