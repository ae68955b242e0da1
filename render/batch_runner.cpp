#include "render/batch_runner.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "platform/files.h"
#include "render/logo_memory.h"
#include "text/unicode.h"

namespace glyphmint {

namespace {

using Json = nlohmann::ordered_json;

std::optional<int32_t> ParseCount(std::string_view text) {
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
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
    const Result<Style> drawn = ParseStyle(split.StyleText);
    return entry.value("title", "") == Utf16ToUtf8(job.Title) && bare == job.Code && drawn &&
           MayHaveDrawn(job.Look, *drawn) &&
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

// The temporaries killed runs left in the folders of a batch's files, by
// the file they were to become. Each folder is listed once, when its first
// job is taken; only the (few) temporaries are kept, not the listing.
class StaleTemporaries {
public:
    void RemoveFor(const BatchJob& job) {
        for (const std::string& path : job.Paths) {
            const std::filesystem::path p(path);
            const std::string folder = p.parent_path().empty() ? "." : p.parent_path().string();
            auto listed = byFolder_.find(folder);
            if (listed == byFolder_.end()) listed = byFolder_.emplace(folder, List(folder)).first;
            const auto stale = listed->second.find(p.filename().string());
            if (stale == listed->second.end()) continue;
            for (const std::string& entry : stale->second) std::remove((folder + "/" + entry).c_str());
            listed->second.erase(stale);
        }
    }

private:
    static std::map<std::string, std::vector<std::string>> List(const std::string& folder) {
        std::map<std::string, std::vector<std::string>> temporaries;
        DirectoryListing listing(folder);
        for (std::string entry = listing.Next(); !entry.empty(); entry = listing.Next()) {
            const size_t mark = entry.rfind(".tmp-");
            if (mark != std::string::npos && IsTemporaryOf(entry, entry.substr(0, mark))) {
                temporaries[entry.substr(0, mark)].push_back(entry);
            }
        }
        return temporaries;
    }

    std::map<std::string, std::map<std::string, std::vector<std::string>>> byFolder_;
};

// A job between being taken and being emitted.
struct Slot {
    BatchJob Job;
    std::optional<JobOutcome> Outcome;
    std::string KeptLine; // the earlier manifest line of a kept job
};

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

BatchJob ToBatchJob(PlannedJob planned, const std::vector<int32_t>& scales) {
    BatchJob job;
    job.Number = planned.Number;
    job.Title = std::move(planned.Title);
    job.Settings = planned.Settings;
    // File names keep to the settings code: the style's ':' and ','
    // are not welcome in every file system.
    job.Code = FormatSettingsCode(job.Settings);
    job.NamedFont = std::move(planned.NamedFont);
    job.Faces = std::move(planned.Faces);
    job.Look = planned.Look;
    job.Scales = scales;
    return job;
}

int64_t Shard::JobsOf(int64_t total) const {
    const int64_t first = NumberAt(0);
    return first > total ? 0 : (total - first) / Count + 1;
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

std::string OutcomeCode(const BatchJob& job, const JobOutcome& outcome) {
    return AppendStyleSuffix(FormatSettingsCode(job.Settings, outcome.FontFile, outcome.FallbackFaces), outcome.Look);
}

std::string ManifestLine(const BatchJob& job, const JobOutcome& outcome) {
    Json entry;
    entry["number"] = job.Number;
    entry["title"] = Utf16ToUtf8(job.Title);
    entry["code"] = OutcomeCode(job, outcome);
    entry["font"] = outcome.FontFile;
    entry["scales"] = job.Scales;
    // A logo --strict left out has no files.
    entry["paths"] = outcome.LeftOut ? std::vector<std::string>{} : outcome.Paths.empty() ? job.Paths : outcome.Paths;
    entry["losses"] = outcome.Losses;
    return entry.dump();
}

int64_t ManifestLineNumber(const std::string& line) {
    const Json entry = Json::parse(line, nullptr, false);
    if (entry.is_discarded() || !entry.is_object() || !entry.contains("number") ||
        !entry["number"].is_number_integer()) {
        return -1;
    }
    return entry["number"].get<int64_t>();
}

NumberedLines::NumberedLines(const std::string& path, std::function<int64_t(const std::string&)> numberOf)
    : in_(path, std::ios::binary), numberOf_(std::move(numberOf)) {}

std::string NumberedLines::Find(int64_t number) {
    while (!ended_ && lineNumber_ < number) {
        std::string line;
        if (!std::getline(in_, line)) {
            ended_ = true;
            break;
        }
        const int64_t found = numberOf_(line);
        // Unparsed lines and numbers that went backwards are passed over.
        if (found < 0 || found <= lineNumber_) continue;
        line_ = std::move(line);
        lineNumber_ = found;
    }
    return lineNumber_ == number ? line_ : std::string();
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

BatchResult RunBatch(int64_t total, const std::function<BatchJob(int32_t number)>& makeJob,
                     const BatchOptions& options, const JobRendererFactory& makeRenderer,
                     const BatchEvents& events) {
    BatchResult result;
    const int64_t count = options.Part.JobsOf(total);

    // The earlier manifest is opened before the new one replaces it: the
    // open file keeps its lines to be read alongside the jobs.
    std::optional<NumberedLines> earlier;
    if (options.SkipExisting && !options.ManifestPath.empty()) {
        earlier.emplace(options.ManifestPath, ManifestLineNumber);
        std::remove(options.ManifestPath.c_str());
    }
    std::ofstream manifest;
    if (!options.ManifestPath.empty()) {
        manifest.open(options.ManifestPath, std::ios::binary | std::ios::trunc);
        if (!manifest) {
            result.Error = "cannot create the manifest " + options.ManifestPath;
            return result;
        }
    }

    const int32_t threads = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(options.Jobs, count)));
    // How far the workers may run ahead of the emitted jobs: enough to keep
    // every thread busy past a slow job, few enough that what waits to be
    // emitted stays small whatever the batch's size.
    const int64_t window = int64_t{threads} * 4 + 4;

    std::mutex mutex;
    std::condition_variable changed;
    std::map<int64_t, Slot> slots; // taken and not yet emitted, under `mutex`
    int64_t next = 0;              // the next job to take, under `mutex`
    int64_t emitted = 0;           // jobs emitted so far, under `mutex`
    std::atomic<bool> stop{false};
    StaleTemporaries temporaries;

    // Takes the next job: made, its temporaries removed and (with
    // SkipExisting) kept or not, all in job order under the lock, so the
    // earlier files are read front to back and the decision is the same for
    // any number of threads (a job's files are its own: no other job writes
    // them before it is decided).
    // Null for a job kept as it is (the emitter may have taken it already),
    // and when there is no job left to take.
    const auto take = [&]() -> std::pair<int64_t, Slot*> {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stop || next >= count || next < emitted + window; });
        if (stop || next >= count) return {count, nullptr};
        const int64_t i = next++;
        Slot& slot = slots[i];
        slot.Job = makeJob(static_cast<int32_t>(options.Part.NumberAt(i)));
        temporaries.RemoveFor(slot.Job);
        if (options.SkipExisting) {
            bool keep = std::all_of(slot.Job.Paths.begin(), slot.Job.Paths.end(), IsCompletePng);
            if (keep && earlier) {
                slot.KeptLine = earlier->Find(slot.Job.Number);
                keep = !slot.KeptLine.empty() && LineDescribes(slot.KeptLine, slot.Job);
            }
            JobOutcome kept;
            if (keep && events.MayKeep) keep = events.MayKeep(slot.Job, kept);
            if (keep) {
                // The font a kept job was drawn in, for the code its lines
                // print: what its files remember.
                if (const Result<RememberedLogo> logo = ReadRememberedLogo(slot.Job.Paths.front())) {
                    kept.FontFile = logo->FontFile.value_or("");
                    kept.FallbackFaces = logo->FallbackFaces;
                    kept.Look = logo->Look;
                }
                kept.Skipped = true;
                slot.Outcome = std::move(kept);
                changed.notify_all();
                return {i, nullptr};
            }
        }
        return {i, &slot};
    };
    const auto store = [&](int64_t i, JobOutcome outcome) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!outcome.Error.empty()) stop = true;
        slots[i].Outcome = std::move(outcome);
        changed.notify_all();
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
            const auto [i, slot] = take();
            if (i >= count) break;
            if (slot == nullptr) continue; // kept as it is
            if (!render) render = makeRenderer();
            JobOutcome outcome = render(slot->Job, lane);
            if (lane == nullptr) {
                if (outcome.Rest) std::exchange(outcome.Rest, nullptr)(outcome);
                store(i, std::move(outcome));
                continue;
            }
            auto held = std::make_shared<JobOutcome>(std::move(outcome));
            lane->Post([&, held, i = i] {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return emitted >= i || stop; });
                }
                if (stop) return;
                if (held->Rest) std::exchange(held->Rest, nullptr)(*held);
                store(i, std::move(*held));
            });
        }
    };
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
            // Wakes the emitter when a stop leaves slots that will never fill.
            const std::lock_guard<std::mutex> lock(mutex);
            --running;
            changed.notify_all();
        });
    }

    const auto start = std::chrono::steady_clock::now();
    std::set<std::string> told;
    for (int64_t i = 0; i < count; ++i) {
        Slot slot;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] {
                const auto found = slots.find(i);
                return (found != slots.end() && found->second.Outcome) || running == 0;
            });
            const auto found = slots.find(i);
            if (found == slots.end() || !found->second.Outcome) break; // stopped before this job was done
            slot = std::move(found->second);
            slots.erase(found);
        }
        const JobOutcome& outcome = *slot.Outcome;
        if (!outcome.Error.empty()) {
            result.Error = options.JobNoun + " " + std::to_string(slot.Job.Number) + ": " + outcome.Error;
            break;
        }
        (outcome.Skipped ? result.Skipped : outcome.LeftOut ? result.LeftOut : result.Rendered) += 1;
        if (events.Message) {
            for (const std::string& notice : outcome.Notices) {
                if (told.insert(notice).second) events.Message(notice);
            }
            for (const std::string& report : outcome.LossReports) events.Message(report);
        }
        if (events.Emit) {
            const std::string error = events.Emit(slot.Job, outcome);
            if (!error.empty()) {
                result.Error = error;
                break;
            }
        }
        if (manifest.is_open()) {
            manifest << (outcome.Skipped && !slot.KeptLine.empty() ? slot.KeptLine : ManifestLine(slot.Job, outcome))
                     << '\n'
                     << std::flush;
            if (!manifest) {
                result.Error = "cannot write the manifest " + options.ManifestPath;
                break;
            }
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            emitted = i + 1;
        }
        changed.notify_all();
        if (events.Progress) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Time per rendered logo so far; skipped ones cost nearly nothing.
            const double left =
                result.Rendered > 0 ? seconds / result.Rendered * static_cast<double>(count - (i + 1)) : -1.0;
            events.Progress(i + 1, count, left);
        }
    }
    {
        // Under the lock: a lane task may be waiting for a job to be emitted.
        const std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    changed.notify_all();
    for (std::thread& worker : workers) worker.join();
    return result;
}

} // namespace glyphmint
