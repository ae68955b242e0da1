// Measuring for the benchmark: CPU time, medians, and work run in a child
// process so that each scenario's peak memory is its own.
//
// A measured run forks; the child runs the work the asked number of times,
// timing each with the process CPU clock, and sends the times back through
// a pipe; the parent takes the child's peak resident size from wait4. The
// first run of a child is cold (fresh memory), later ones warm.
//
// A child's peak counts the pages it shares with the parent, and a program
// started with exec reports at least the parent's size when it forked, so
// the parent must stay small: it measures, and the children do the work.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace glyphmint::bench {

struct Measurement {
    std::vector<double> CpuMs;  // per run
    std::vector<double> WallMs; // per run; programs only
    double PeakRssMb = 0;       // of the whole child process
    bool Ok = false;            // false when the child failed
};

// CPU time of this process so far, in milliseconds.
double ProcessCpuMs();
double Median(std::vector<double> values);

// CPU time of one call of `work`, in milliseconds.
double TimeCpu(const std::function<void()>& work);

// Runs `work` `runs` times in a child process; each call returns the CPU
// time, in milliseconds, of the part it measures (TimeCpu of all of it, or
// of a part after untimed preparation).
Measurement MeasureInChild(int runs, const std::function<double()>& work);

// Runs a program `runs` times and measures each run's user + system CPU
// time and wall-clock time; PeakRssMb is the largest peak of the runs. Its
// output is discarded. With `heldToCores` N > 0 each run may use only the
// first N processors this process may use, with every thread it starts (1:
// one core; 2: the two-core machine a target was set on).
Measurement MeasureProgram(int runs, const std::vector<std::string>& argv, int heldToCores = 0);

// CPU time (user + system) of each of `programs`, each run `rounds` times
// in turn: a round runs every program once, so that other load on the
// machine falls on all of them alike and their medians compare. They are
// started with posix_spawn, which copies nothing of this process, so a run's
// CPU is the program's own from exec to exit. A few untimed rounds first
// bring the files into the page cache. Output is discarded; a program that
// fails makes its measurement not Ok.
std::vector<Measurement> MeasureProgramsInTurn(int rounds, const std::vector<std::vector<std::string>>& programs);

} // namespace glyphmint::bench
