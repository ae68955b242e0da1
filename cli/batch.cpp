#include "cli/batch.h"

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>
#include <utility>

#include "platform/files.h"
#include "render/logo_memory.h"
#include "text/unicode.h"

namespace glyphmint::cli {

namespace {

using Json = nlohmann::ordered_json;

std::optional<int32_t> ParseCount(std::string_view text) {
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The lines of an earlier manifest by job number, for the jobs it finished.
// A line cut short by a kill does not parse and is left out.
std::map<int32_t, std::string> ReadManifest(const std::string& path) {
    std::map<int32_t, std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const Json entry = Json::parse(line, nullptr, false);
        if (entry.is_discarded() || !entry.is_object() || !entry.contains("number") ||
            !entry["number"].is_number_integer()) {
            continue;
        }
        lines[entry["number"].get<int32_t>()] = line;
    }
    return lines;
}

// Whether an earlier manifest line is about this very job: a different
// title, code or file list means a different batch wrote it.
// The line's code ends in the font the render used; a job whose code named
// a font must have been drawn in it.
bool LineDescribes(const std::string& line, const BatchJob& job) {
    const Json entry = Json::parse(line, nullptr, false);
    if (entry.is_discarded() || !entry.is_object()) return false;
    const std::string code = entry.value("code", "");
    const StyleSplit split = SplitStyleSuffix(code);
    const std::string_view bare = split.Code.substr(0, split.Code.find('@'));
    return entry.value("title", "") == Utf16ToUtf8(job.Title) && bare == job.Code &&
           split.StyleText == FormatStyle(job.Look) &&
           (job.NamedFont.empty() || entry.value("font", "") == job.NamedFont) && entry.contains("paths") &&
           entry["paths"] == Json(job.Paths);
}

// The atomic writer names its temporary PATH.tmp- and digits (the process
// id, and maybe a '-' and a number); a process killed while writing leaves
// it behind.
bool IsTemporaryOf(const std::string& entry, const std::string& name) {
    const std::string prefix = name + ".tmp-";
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return false;
    return entry.find_first_not_of("0123456789-", prefix.size()) == std::string::npos;
}

void RemoveStaleTemporaries(const std::vector<const BatchJob*>& jobs) {
    std::map<std::string, std::set<std::string>> namesByFolder;
    for (const BatchJob* job : jobs) {
        for (const std::string& path : job->Paths) {
            const std::filesystem::path p(path);
            const std::string folder = p.parent_path().empty() ? "." : p.parent_path().string();
            namesByFolder[folder].insert(p.filename().string());
        }
    }
    for (const auto& [folder, names] : namesByFolder) {
        std::vector<std::string> stale;
        DirectoryListing listing(folder);
        for (std::string entry = listing.Next(); !entry.empty(); entry = listing.Next()) {
            const size_t mark = entry.rfind(".tmp-");
            if (mark != std::string::npos && names.count(entry.substr(0, mark)) != 0 &&
                IsTemporaryOf(entry, entry.substr(0, mark))) {
                stale.push_back(folder + "/" + entry);
            }
        }
        for (const std::string& path : stale) std::remove(path.c_str());
    }
}

std::string Minutes(double seconds) {
    const long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

} // namespace

FollowUpLane::FollowUpLane(size_t waitingLimit)
    : waitingLimit_(waitingLimit == 0 ? 1 : waitingLimit), worker_([this] { Work(); }) {}

FollowUpLane::~FollowUpLane() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void FollowUpLane::Post(std::function<void()> task) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < waitingLimit_; });
    waiting_.push_back(std::move(task));
    changed_.notify_all();
}

void FollowUpLane::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
        if (waiting_.empty()) return; // stopping, and every task has run
        std::function<void()> task = std::move(waiting_.front());
        waiting_.pop_front();
        changed_.notify_all(); // room for another
        lock.unlock();
        task();
        task = nullptr; // frees what it held before waiting
        lock.lock();
    }
}

std::optional<Shard> ParseShard(std::string_view text, std::string& error) {
    const size_t slash = text.find('/');
    const std::optional<int32_t> index =
        slash == std::string_view::npos ? std::nullopt : ParseCount(text.substr(0, slash));
    const std::optional<int32_t> count =
        slash == std::string_view::npos ? std::nullopt : ParseCount(text.substr(slash + 1));
    if (!index || !count) {
        error = "'" + std::string(text) + "' is not I/N (this machine's number I of N machines, e.g. 0/4)";
        return std::nullopt;
    }
    if (*count < 1 || *count > 100000 || *index < 0 || *index >= *count) {
        error = "'" + std::string(text) + "' needs 1 <= N <= 100000 and 0 <= I < N";
        return std::nullopt;
    }
    return Shard{*index, *count};
}

BatchOptions ToBatchOptions(const BatchArguments& arguments) {
    BatchOptions options;
    options.Jobs = arguments.Jobs > 0 ? arguments.Jobs : DefaultJobCount();
    options.SkipExisting = arguments.SkipExisting;
    options.ManifestPath = arguments.Manifest;
    if (!arguments.Shard.empty()) {
        std::string error;
        const std::optional<Shard> shard = ParseShard(arguments.Shard, error);
        if (!shard) throw CLI::ValidationError("--shard", error);
        options.Part = *shard;
    }
    return options;
}

int32_t BatchSize(size_t titles, int32_t perTitle) {
    const int64_t size = static_cast<int64_t>(titles == 0 ? 1 : titles) * perTitle;
    if (size > MaxBatchSize) {
        throw CLI::ValidationError("--count", std::to_string(size) + " logos are more than one batch holds (" +
                                                  std::to_string(MaxBatchSize) + "); split the list");
    }
    return static_cast<int32_t>(size);
}

std::string ManifestLine(const BatchJob& job, const JobOutcome& outcome) {
    Json entry;
    entry["number"] = job.Number;
    entry["title"] = Utf16ToUtf8(job.Title);
    entry["code"] = AppendStyleSuffix(FormatSettingsCode(job.Settings, outcome.FontFile), job.Look);
    entry["font"] = outcome.FontFile;
    entry["scales"] = job.Scales;
    // A logo --strict left out has no files.
    entry["paths"] = outcome.LeftOut ? std::vector<std::string>{} : outcome.Paths.empty() ? job.Paths : outcome.Paths;
    entry["losses"] = outcome.Losses;
    return entry.dump();
}

bool IsCompletePng(const std::string& path) {
    static constexpr unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // An empty IEND chunk: length 0, type, and the fixed CRC of the type.
    static constexpr unsigned char End[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    std::ifstream in(path, std::ios::binary);
    unsigned char head[8];
    unsigned char tail[12];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    if (!in.seekg(-static_cast<std::streamoff>(sizeof tail), std::ios::end)) return false;
    if (!in.read(reinterpret_cast<char*>(tail), sizeof tail)) return false;
    return std::equal(head, head + 8, Signature) && std::equal(tail, tail + 12, End);
}

int32_t DefaultJobCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int32_t>(cores) : 1;
}

BatchResult RunBatch(const std::vector<BatchJob>& jobs, const BatchOptions& options,
                     const JobRendererFactory& makeRenderer,
                     const std::function<void(const BatchJob&, const JobOutcome&)>& emit) {
    std::vector<const BatchJob*> mine;
    for (const BatchJob& job : jobs) {
        if (options.Part.Holds(job.Number)) mine.push_back(&job);
    }
    RemoveStaleTemporaries(mine);

    BatchResult result;
    std::map<int32_t, std::string> earlierLines;
    if (options.SkipExisting && !options.ManifestPath.empty()) earlierLines = ReadManifest(options.ManifestPath);
    std::ofstream manifest;
    if (!options.ManifestPath.empty()) {
        manifest.open(options.ManifestPath, std::ios::binary | std::ios::trunc);
        if (!manifest) {
            result.Error = "cannot create the manifest " + options.ManifestPath;
            return result;
        }
    }

    // Which jobs can be left as they are, decided before any file is
    // written, so the decision is the same for any number of threads.
    std::vector<std::string> keptLines(mine.size());
    std::vector<bool> keep(mine.size(), false);
    if (options.SkipExisting) {
        for (size_t i = 0; i < mine.size(); ++i) {
            const BatchJob& job = *mine[i];
            bool complete = true;
            for (const std::string& path : job.Paths) complete = complete && IsCompletePng(path);
            if (complete && !options.ManifestPath.empty()) {
                const auto line = earlierLines.find(job.Number);
                complete = line != earlierLines.end() && LineDescribes(line->second, job);
                if (complete) keptLines[i] = line->second;
            }
            keep[i] = complete;
        }
    }
    // The font a kept job was drawn in, for the code its lines print: what
    // its files remember.
    std::vector<std::string> keptFonts(mine.size());
    for (size_t i = 0; i < mine.size(); ++i) {
        if (!keep[i]) continue;
        RememberedLogo logo;
        std::string ignored;
        if (ReadRememberedLogo(mine[i]->Paths.front(), logo, ignored)) keptFonts[i] = logo.FontFile.value_or("");
    }

    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::optional<JobOutcome>> outcomes(mine.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    size_t emitted = 0; // jobs emitted so far, under `mutex`
    const auto store = [&](size_t i, JobOutcome outcome) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!outcome.Error.empty()) stop = true;
        outcomes[i] = std::move(outcome);
        finished.notify_all();
    };
    // One worker renders; with a lane the rest of each job follows there, in
    // job order, while the worker goes on. After a failure the jobs already
    // rendered are not written, as if they had not started. A job's files
    // are written once every job before it is emitted (and in the manifest),
    // so a killed batch leaves at most one job's files that its manifest
    // does not name, as when the worker writes them itself.
    auto work = [&](FollowUpLane* lane) {
        JobRenderer render;
        while (!stop) {
            const size_t i = next++;
            if (i >= mine.size()) break;
            JobOutcome outcome;
            if (keep[i]) {
                outcome.Skipped = true;
                outcome.FontFile = keptFonts[i];
            } else {
                if (!render) render = makeRenderer();
                outcome = render(*mine[i], lane);
            }
            if (lane == nullptr) {
                if (outcome.Rest) std::exchange(outcome.Rest, nullptr)(outcome);
                store(i, std::move(outcome));
                continue;
            }
            auto held = std::make_shared<JobOutcome>(std::move(outcome));
            lane->Post([&, held, i] {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    finished.wait(lock, [&] { return emitted >= i || stop; });
                }
                if (stop) return;
                if (held->Rest) std::exchange(held->Rest, nullptr)(*held);
                store(i, std::move(*held));
            });
        }
    };
    const int32_t threads = std::max<int32_t>(1, std::min<int32_t>(options.Jobs, static_cast<int32_t>(mine.size())));
    std::vector<std::thread> workers;
    std::atomic<int32_t> running{threads};
    for (int32_t t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            if (threads == 1) {
                FollowUpLane lane;
                work(&lane);
                // Leaving the scope runs every task posted.
            } else {
                work(nullptr);
            }
            --running;
            // Wakes the emitter when a stop leaves slots that will never fill.
            const std::lock_guard<std::mutex> lock(mutex);
            finished.notify_all();
        });
    }

    const auto start = std::chrono::steady_clock::now();
    std::set<std::string> told;
    for (size_t i = 0; i < mine.size(); ++i) {
        JobOutcome outcome;
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&] { return outcomes[i].has_value() || running == 0; });
            if (!outcomes[i]) break; // stopped by a failure before this job started
            outcome = std::move(*outcomes[i]);
        }
        if (!outcome.Error.empty()) {
            result.Error = "logo " + std::to_string(mine[i]->Number) + ": " + outcome.Error;
            break;
        }
        (outcome.Skipped ? result.Skipped : outcome.LeftOut ? result.LeftOut : result.Rendered) += 1;
        for (const std::string& notice : outcome.Notices) {
            if (told.insert(notice).second) {
                if (options.Progress) std::cerr << "\r" << std::string(50, ' ') << "\r";
                std::cerr << notice << "\n";
            }
        }
        for (const std::string& report : outcome.LossReports) {
            if (options.Progress) std::cerr << "\r" << std::string(50, ' ') << "\r";
            std::cerr << report << "\n";
        }
        emit(*mine[i], outcome);
        if (manifest.is_open()) {
            manifest << (outcome.Skipped ? keptLines[i] : ManifestLine(*mine[i], outcome)) << '\n' << std::flush;
            if (!manifest) {
                result.Error = "cannot write the manifest " + options.ManifestPath;
                break;
            }
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            emitted = i + 1;
        }
        finished.notify_all();
        if (options.Progress) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const size_t done = i + 1;
            std::cerr << "\rlogo " << done << "/" << mine.size();
            if (result.Rendered > 0) {
                // Time per rendered logo so far; skipped ones cost nearly nothing.
                std::cerr << ", about " << Minutes(seconds / result.Rendered * static_cast<double>(mine.size() - done))
                          << " left";
            }
            std::cerr << "   " << std::flush;
        }
    }
    {
        // Under the lock: a lane task may be waiting for a job to be emitted.
        const std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    finished.notify_all();
    for (std::thread& worker : workers) worker.join();
    if (options.Progress) std::cerr << "\r" << std::string(50, ' ') << "\r" << std::flush;
    return result;
}

} // namespace glyphmint::cli
