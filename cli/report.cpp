#include "cli/report.h"

#include <cstdio>
#include <iostream>

namespace glyphmint::cli {

namespace {

// One command runs per process, so one name serves every message of it.
std::string& CurrentCommand() {
    static std::string name;
    return name;
}

} // namespace

void FailUsage(const std::string& message) { throw CommandFailure(UsageError, message); }

void FailWork(const std::string& message) { throw CommandFailure(WorkFailed, message); }

void SetCommandName(const std::string& name) { CurrentCommand() = name; }

const std::string& CommandName() { return CurrentCommand(); }

std::string MessagePrefix() {
    return CurrentCommand().empty() ? std::string("glyphmint-cli: ") : "glyphmint-cli " + CurrentCommand() + ": ";
}

void Tell(const std::string& message) { std::cerr << MessagePrefix() << message << "\n" << std::flush; }

void Warn(const std::string& message) { Tell("warning: " + message); }

void WriteStandardOutput(const void* data, size_t size) {
    std::cout << std::flush;
    if (std::fwrite(data, 1, size, stdout) != size || std::fflush(stdout) != 0) {
        FailWork("cannot write to standard output");
    }
}

int ReportFailure(const CommandFailure& failure) {
    // Whatever went to standard output before stays whole: the list lines
    // of the logos written before a failure are true.
    std::cout << std::flush;
    Tell(failure.what());
    if (failure.Status() == UsageError) {
        const std::string help =
            CurrentCommand().empty() ? std::string("glyphmint-cli --help") : "glyphmint-cli " + CurrentCommand() + " --help";
        std::cerr << "Run '" << help << "' for usage.\n";
    }
    return failure.Status();
}

} // namespace glyphmint::cli
