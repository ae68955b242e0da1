/*
 * Checks that a batch split over worker threads still behaves as if its jobs ran one by one.
 * RunFake drives RunBatch with a renderer that only sleeps and records what comes back through the
 * callbacks, so the tests can compare order, messages, errors and the number of jobs in flight.
 * The remaining tests cover the reading of numbered lines from a file and the parsing of a shard
 * given as text.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "render/batch_runner.h"

namespace glyphmint {
namespace {

// A renderer that writes nothing and takes a time that varies by job, so
// that with several workers jobs finish out of order.
JobRendererFactory SlowFake(std::atomic<int>& rendered, int32_t failAt = 0) {
    // The counter is captured by reference and must outlive the batch. A failAt of 0 fails no job,
    // as the numbers here start at 1.
    return [&rendered, failAt]() -> JobRenderer {
        return [&rendered, failAt](const BatchJob& job, FollowUpLane*) {
            // Jobs 1 to 5 sleep 1200, 900, 600, 300 and 0 microseconds, and the pattern repeats,
            // so later jobs tend to overtake earlier ones.
            std::this_thread::sleep_for(std::chrono::microseconds((job.Number * 7919) % 5 * 300));
            ++rendered;
            JobOutcome outcome;
            outcome.FontFile = "F" + std::to_string(job.Number);
            if (job.Number == failAt) outcome.Error = "broken";
            if (job.Number % 4 == 0) outcome.Notices.push_back("the same notice");
            return outcome;
        };
    };
}

struct FakeRun {
    std::vector<std::string> Emitted; // "number font" in emit order
    std::vector<std::string> Messages;
    BatchResult Result;
    int64_t MostOutstanding = 0; // jobs made and not yet emitted, at most
};

FakeRun RunFake(int64_t total, int32_t jobs, Shard part, int32_t failAt = 0) {
    FakeRun run;
    std::atomic<int> rendered{0};
    std::mutex mutex;
    int64_t made = 0;
    int64_t emitted = 0;
    BatchOptions options;
    options.Jobs = jobs;
    options.Part = part;
    BatchEvents events;
    events.Emit = [&](const BatchJob& job, const JobOutcome& outcome) {
        run.Emitted.push_back(std::to_string(job.Number) + " " + outcome.FontFile);
        // The lock guards the two counts, which the job maker below reads together.
        const std::lock_guard<std::mutex> lock(mutex);
        ++emitted;
        return std::string();
    };
    events.Message = [&](const std::string& line) { run.Messages.push_back(line); };
    run.Result = RunBatch(
        total,
        [&](int32_t number) {
            const std::lock_guard<std::mutex> lock(mutex);
            ++made;
            // Taken after the increment, so the job being made counts as outstanding too.
            run.MostOutstanding = std::max(run.MostOutstanding, made - emitted);
            BatchJob job;
            job.Number = number;
            return job;
        },
        options, SlowFake(rendered, failAt), events);
    return run;
}

TEST(BatchRunner, EmitsTheShardsJobsInOrderForAnyNumberOfThreads) {
    struct Case {
        int64_t Total;
        Shard Part;
        std::vector<int32_t> Numbers;
    };
    // A shard {i, n} owns the numbers whose remainder by n is i. Numbers start at 1, so {0, 3} of
    // 10 begins at 3, and of 2 jobs it owns none.
    const Case cases[] = {
        {6, {0, 1}, {1, 2, 3, 4, 5, 6}},
        {10, {0, 3}, {3, 6, 9}},
        {10, {1, 3}, {1, 4, 7, 10}},
        {2, {2, 3}, {2}},
        {2, {0, 3}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> want;
        // Pairing the number with the font, as in "3 F3", also catches an outcome handed over with
        // the wrong job.
        for (int32_t number : c.Numbers) want.push_back(std::to_string(number) + " F" + std::to_string(number));
        EXPECT_EQ(c.Part.JobsOf(c.Total), static_cast<int64_t>(c.Numbers.size()));
        for (int32_t jobs : {1, 2, 5}) {
            SCOPED_TRACE(std::to_string(c.Total) + " jobs, shard " + std::to_string(c.Part.Index) + "/" +
                         std::to_string(c.Part.Count) + ", " + std::to_string(jobs) + " threads");
            const FakeRun run = RunFake(c.Total, jobs, c.Part);
            EXPECT_EQ(run.Emitted, want);
            EXPECT_EQ(run.Result.Rendered, static_cast<int32_t>(c.Numbers.size()));
            EXPECT_EQ(run.Result.Error, "");
        }
    }
}

// 400 jobs far exceed the largest window, 20 for four threads, so a runner that made all its jobs
// up front would fail. Every fourth job carries the notice, yet one message is expected.
TEST(BatchRunner, KeepsOnlyAFewJobsBetweenMakingAndEmitting) {
    for (int32_t jobs : {1, 2, 4}) {
        const FakeRun run = RunFake(400, jobs, {});
        ASSERT_EQ(run.Emitted.size(), 400u);
        // The window: four a thread and four more.
        EXPECT_LE(run.MostOutstanding, jobs * 4 + 4) << jobs << " threads";
        // A notice is told once a batch.
        EXPECT_EQ(run.Messages, std::vector<std::string>{"the same notice"});
    }
}

TEST(BatchRunner, AFailureStopsTheBatchAfterTheJobsBeforeIt) {
    for (int32_t jobs : {1, 3}) {
        const FakeRun run = RunFake(50, jobs, {}, 17);
        EXPECT_EQ(run.Result.Error, "logo 17: broken");
        // An upper bound, not an exact count: fewer than 16 may come out, but they must run from 1
        // without a gap. With three threads, jobs after 17 may finish before it and still must not
        // be emitted.
        ASSERT_LE(run.Emitted.size(), 16u);
        for (size_t i = 0; i < run.Emitted.size(); ++i) EXPECT_EQ(run.Emitted[i].substr(0, run.Emitted[i].find(' ')), std::to_string(i + 1));
    }
}

TEST(NumberedLines, FindsLinesInStepPassingOverBrokenAndBackwardOnes) {
    const std::string path = ::testing::TempDir() + "numbered_lines.txt";
    {
        // Binary mode keeps each line end a single byte on every platform.
        std::ofstream out(path, std::ios::binary);
        out << "1 a\n" << "garbage\n" << "3 c\n" << "2 back\n" << "5 e\n" << "5 again\n" << "9 i";
    }
    // Reads the first digit only, enough for this file, and gives -1 for a line without a number.
    const auto numberOf = [](const std::string& line) -> int64_t {
        return line.empty() || line[0] < '0' || line[0] > '9' ? -1 : line[0] - '0';
    };
    NumberedLines lines(path, numberOf);
    EXPECT_EQ(lines.Find(1), "1 a");
    EXPECT_EQ(lines.Find(2), "");
    EXPECT_EQ(lines.Find(3), "3 c");
    EXPECT_EQ(lines.Find(4), "");
    // Of two lines with the same number, the first is the one found.
    EXPECT_EQ(lines.Find(5), "5 e");
    EXPECT_EQ(lines.Find(9), "9 i"); // the last line has no line end
    EXPECT_EQ(lines.Find(10), "");
    NumberedLines missing(path + ".none", numberOf);
    EXPECT_EQ(missing.Find(1), "");
    std::remove(path.c_str());
}

TEST(Shard, ParsesIOfN) {
    struct Case {
        const char* Text;
        bool Valid;
    };
    // The index runs from 0 to one below the count, and the count from 1 to 100000. An error text
    // is expected exactly when parsing fails.
    for (const Case& c : {Case{"0/1", true}, Case{"3/4", true}, Case{"99999/100000", true}, Case{"4/4", false},
                          Case{"-1/4", false}, Case{"1/0", false}, Case{"1/100001", false}, Case{"1", false},
                          Case{"a/b", false}, Case{"1/2/3", false}, Case{"", false}}) {
        std::string error;
        EXPECT_EQ(ParseShard(c.Text, error).has_value(), c.Valid) << c.Text;
        EXPECT_EQ(error.empty(), c.Valid) << c.Text;
    }
}

} // namespace
} // namespace glyphmint
