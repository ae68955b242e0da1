/*
 * Takes CPU time, wall time and peak memory readings, both for code inside this process and for
 * whole programs run as children. Work measured in a forked child sends its readings back through
 * a pipe, while separate programs are judged by the resource usage the kernel reports when they
 * are reaped. In each case the child's exit status decides whether the result is marked Ok, and
 * readings gathered before a failure stay in the result.
 */
#include "bench/measure.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

extern char** environ;

namespace glyphmint::bench {

namespace {

double Milliseconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// ru_maxrss is in kilobytes on Linux.
double Megabytes(long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; }

// A pipe may accept fewer bytes than asked, so this advances past what was taken and repeats until
// nothing is left.
bool WriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

// Counts CPU time over all threads of the process, so time spent sleeping or blocked adds nothing.
double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Takes a copy so that sorting leaves the caller's order alone. {9, 1, 5} gives 5, {4, 1, 3, 2}
// gives (2 + 3) / 2 = 2.5, and an empty list gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double TimeCpu(const std::function<void()>& work) {
    const double start = ProcessCpuMs();
    work();
    return ProcessCpuMs() - start;
}

// Runs the work in one forked child, so its memory peak is reported apart from the parent's and
// its side effects on memory don't reach the caller. The value returned by work is what lands in
// CpuMs, one entry per run.
Measurement MeasureInChild(int runs, const std::function<double()>& work) {
    Measurement result;
    int channel[2];
    if (pipe(channel) != 0) return result;
    // Empties the stdio buffers before the fork; otherwise the child would inherit a copy of
    // pending output that could be printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return result;
    }
    if (child == 0) {
        close(channel[0]);
        for (int run = 0; run < runs; ++run) {
            const double elapsed = work();
            if (!WriteAll(channel[1], &elapsed, sizeof elapsed)) _exit(1);
        }
        // Leaves without running the exit handlers or flushing the streams inherited from the
        // parent.
        _exit(0);
    }
    // The parent must drop its own write end, or the read loop below would never see end of file
    // once the child exits.
    close(channel[1]);
    double elapsed = 0;
    // Draining the pipe before waiting keeps a child with many runs from blocking on a full pipe
    // while the parent waits for it.
    while (read(channel[0], &elapsed, sizeof elapsed) == static_cast<ssize_t>(sizeof elapsed)) {
        result.CpuMs.push_back(elapsed);
    }
    close(channel[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) == child) {
        result.PeakRssMb = Megabytes(usage.ru_maxrss);
        // The count check catches a child that ended cleanly but delivered fewer readings than
        // runs.
        result.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && static_cast<int>(result.CpuMs.size()) == runs;
    }
    return result;
}

// Starts the program afresh for each run and stops at the first failure. With runs at zero the
// result is Ok and empty.
Measurement MeasureProgram(int runs, const std::vector<std::string>& argv, int heldToCores) {
    Measurement result;
    result.Ok = true;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    for (int run = 0; run < runs && result.Ok; ++run) {
        std::fflush(nullptr);
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child < 0) {
            result.Ok = false;
            break;
        }
        if (child == 0) {
            cpu_set_t allowed;
            // Pins the child to the first heldToCores CPUs it is already allowed to use: with 2, 3
            // and 6 allowed and a limit of 2, it gets 2 and 3. Zero or less leaves the affinity
            // unchanged. The mask survives execv.
            if (heldToCores > 0 && sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
                cpu_set_t held;
                CPU_ZERO(&held);
                int taken = 0;
                for (int cpu = 0; cpu < CPU_SETSIZE && taken < heldToCores; ++cpu) {
                    if (!CPU_ISSET(cpu, &allowed)) continue;
                    CPU_SET(cpu, &held);
                    ++taken;
                }
                sched_setaffinity(0, sizeof held, &held);
            }
            const int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) dup2(devNull, STDOUT_FILENO);
            execv(args[0], args.data());
            // Reached only if execv fails; the nonzero status makes the parent mark the result as
            // failed.
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            result.Ok = false;
            break;
        }
        // Wall time runs from before the fork until the child is reaped, so it includes process
        // start-up.
        result.WallMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        result.CpuMs.push_back(Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime));
        result.PeakRssMb = std::max(result.PeakRssMb, Megabytes(usage.ru_maxrss));
    }
    return result;
}

// Interleaves the programs, one launch of each per round, so slow drift in machine load is spread
// across them rather than falling on one. WallMs is left empty here. Results keep the order of
// programs.
std::vector<Measurement> MeasureProgramsInTurn(int rounds, const std::vector<std::vector<std::string>>& programs) {
    std::vector<Measurement> results(programs.size());
    std::vector<std::vector<char*>> args(programs.size());
    for (size_t i = 0; i < programs.size(); ++i) {
        // These pointers refer to the strings in programs, which must stay unchanged until the
        // last launch.
        for (const std::string& arg : programs[i]) args[i].push_back(const_cast<char*>(arg.c_str()));
        args[i].push_back(nullptr);
        results[i].Ok = true;
    }
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return {};
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    constexpr int UntimedRounds = 3;
    std::fflush(nullptr);
    // Negative rounds are launched but not recorded: with rounds at 5 the loop goes from -3 to 4,
    // giving 8 launches and 5 readings.
    for (int round = -UntimedRounds; round < rounds; ++round) {
        for (size_t i = 0; i < programs.size(); ++i) {
            if (!results[i].Ok) continue;
            pid_t child = 0;
            int status = 0;
            rusage usage{};
            if (posix_spawn(&child, args[i][0], &actions, nullptr, args[i].data(), environ) != 0 ||
                wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                // A failure, even in an untimed round, drops this program from later rounds while
                // the others carry on.
                results[i].Ok = false;
                continue;
            }
            if (round < 0) continue;
            results[i].CpuMs.push_back(Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime));
            results[i].PeakRssMb = std::max(results[i].PeakRssMb, Megabytes(usage.ru_maxrss));
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return results;
}

} // namespace glyphmint::bench
