// How glyphmint-cli speaks: every message on standard error starts with
// "glyphmint-cli <command>: " (a warning with "warning: " after it), a usage
// error ends with a pointer to that command's --help and exits with status
// 2, and work that failed exits with status 1.
//
// Commands never print an error and exit themselves: they throw a
// CommandFailure through FailUsage or FailWork, and main() reports it on its
// one error path (ReportFailure), so the wording and the exit status come
// from one place.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace glyphmint::cli {

constexpr int WorkFailed = 1;
constexpr int UsageError = 2;

// What ends a command: its message (without the prefix) and exit status.
class CommandFailure : public std::runtime_error {
public:
    CommandFailure(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int Status() const { return status_; }

private:
    int status_;
};

// A wrong argument or combination of arguments: status 2.
[[noreturn]] void FailUsage(const std::string& message);
// Work that could not be done (a file not read or written): status 1.
[[noreturn]] void FailWork(const std::string& message);

// The command messages are told under; "" before one runs (top-level
// messages then start "glyphmint-cli: ").
void SetCommandName(const std::string& name);
const std::string& CommandName();

// "glyphmint-cli <command>: ", or "glyphmint-cli: " with no command.
std::string MessagePrefix();

// One line on standard error under the command's name: a notice, or an
// error that does not end the command (one unreadable file of several).
void Tell(const std::string& message);
// One line on standard error: "glyphmint-cli <command>: warning: message".
void Warn(const std::string& message);

// Writes what '--output -' streams (a PNG, a COCO file) to standard output;
// fails the command when it cannot (a closed pipe, a full disk).
void WriteStandardOutput(const void* data, size_t size);

// Prints a failure (with the --help pointer for a usage error) and returns
// the exit status it stands for.
int ReportFailure(const CommandFailure& failure);

} // namespace glyphmint::cli
