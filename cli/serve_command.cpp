// glyphmint-cli serve: starts the explorer, a local web page of logos and
// their variations (the program glyphmint-serve, server/main.cpp).
//
// The server is a program of its own, run in place of this process, so that
// the HTTP and zip libraries are loaded by it alone and every other command
// starts as fast as before. Its options are checked here, in the words of
// every other command, and the asset folders are passed as this CLI finds
// them, so that the page draws with the fonts `render` would use.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "cli/commands.h"
#include "render/asset_paths.h"

namespace glyphmint::cli {

namespace {

struct ServeOptions {
    int32_t Port = 8080;
    std::string Host = "127.0.0.1";
    std::vector<std::string> AllowHosts;
    std::string FontsDir; // the three set by AddAssetOptions
    std::string Palette;
    std::string FallbackDir;
};

// glyphmint-serve beside this program in the build tree, else where the
// install puts it relative to bin/.
std::filesystem::path ServerProgram() {
    const std::filesystem::path dir = ProgramDir();
    std::error_code ec;
    if (const std::filesystem::path beside = dir / "glyphmint-serve"; std::filesystem::is_regular_file(beside, ec)) {
        return beside;
    }
    return (dir / GLYPHMINT_SERVE_FROM_BIN).lexically_normal();
}

[[noreturn]] void Run(const ServeOptions& options) {
    const std::filesystem::path program = ServerProgram();
    std::vector<std::string> arguments = {program.string(), "--port", std::to_string(options.Port),
                                          "--host", options.Host, "--palette", options.Palette};
    // A default folder that does not exist is no error for a render (it
    // finds no faces there), so it is left to the server's same default.
    if (IsDirectory(options.FontsDir)) arguments.insert(arguments.end(), {"--fonts", options.FontsDir});
    if (IsDirectory(options.FallbackDir)) arguments.insert(arguments.end(), {"--fallback-fonts", options.FallbackDir});
    for (const std::string& name : options.AllowHosts) {
        arguments.push_back("--allow-host");
        arguments.push_back(name);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    FailWork("cannot run the explorer's server '" + program.string() + "': " + std::strerror(errno) +
             " (build it with 'cmake --build build --target glyphmint-serve', or install it)");
}

void DefineServeCommand(CLI::App* sub) {
    auto options = std::make_shared<ServeOptions>();
    sub->footer(
        "Prints the address to open in a browser, and serves until Ctrl+C. The page shows a grid of logos, each\n"
        "with its code; a logo opens large, with its parts to lock, 'Vary' for variations of the rest, the CLI\n"
        "command that renders it, and downloads at scales 1 to 8 or as a zip of 256, 1024 and 2048 pixels wide.\n"
        "Every picture is the one 'render' makes of the same title and code.\n"
        "It listens on 127.0.0.1 unless --host says otherwise; the page has no login, so on another address\n"
        "only the host names given with --allow-host are answered. --port 0 picks a free port.\n"
        "Exit status: 0 stopped by Ctrl+C or SIGTERM, 1 the server could not start, 2 bad arguments.");
    AddWholeNumberOption(*sub, "--port", options->Port, 0, 65535, "the port to listen on; 0 picks a free one (default 8080)");
    sub->add_option("--host", options->Host,
                    "the address to listen on (default 127.0.0.1); another needs --allow-host for its names");
    sub->add_option("--allow-host", options->AllowHosts,
                    "a host name (or name:port) the page may be opened by; repeatable");
    AddAssetOptions(*sub, options->FontsDir, options->Palette, options->FallbackDir);
    OnRun(*sub, [options] { Run(*options); });
}

} // namespace

const CommandDefinition ServeCommand{"serve", "Serve the explorer: a web page of logos to pick and vary.",
                                     DefineServeCommand};

} // namespace glyphmint::cli
