// The subcommands of glyphmint-cli. Each Add*Command registers one
// subcommand with its options and callback on the parent app.
//
// Exit statuses: 0 success; 1 the work failed (a file could not be read or
// written); 2 the arguments were wrong. A callback reports a bad argument by
// throwing CLI::ValidationError and a failure by throwing CLI::RuntimeError(1)
// after printing its message.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

namespace glyphmint::cli {

void AddTitleCommand(CLI::App& app);
void AddSettingsCommand(CLI::App& app);
void AddRenderCommand(CLI::App& app);
void AddInfoCommand(CLI::App& app);
void AddSheetCommand(CLI::App& app);
void AddDatasetCommand(CLI::App& app);
void AddDatasetExportCommand(CLI::App& app);

constexpr int UsageError = 2;
constexpr int WorkFailed = 1;

// A clock reading given on the command line: an unsigned 32-bit decimal.
// Throws CLI::ValidationError naming `option` for anything else.
uint32_t ParseClockSeed(const std::string& text, const std::string& option);

// A folder from the command line as the start of file paths: '/' added
// where it is missing, "./" for "".
std::string WithSlash(std::string dir);

// A title as UTF-8 for one tab-separated report line: control characters
// (tabs and line breaks among them) become spaces.
std::string PrintableTitle(const std::u16string& title);

} // namespace glyphmint::cli
