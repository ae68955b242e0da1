// glyphmint-serve: the explorer, a local web page that shows a grid of
// logos, their codes and variations, and downloads them, all drawn by the
// same core as glyphmint-cli. `glyphmint-cli serve` runs this program, so
// that the CLI's other commands never load the HTTP and zip libraries.
//
// It prints the address to open and serves until SIGINT or SIGTERM; then
// the requests under way finish, and it exits with status 0. Status 1: the
// assets could not be loaded or the address not bound; 2: bad arguments.
#include <pthread.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "platform/files.h"
#include "platform/font.h"
#include "render/asset_paths.h"
#include "server/explorer_server.h"
#include "server/host_check.h"
#include "server/logo_service.h"
#include "server/render_pool.h"
#include "server/tile_cache.h"

namespace {

using namespace glyphmint;
using namespace glyphmint::serve;

struct ServeOptions {
    int32_t Port = 8080;
    std::string Host = "127.0.0.1";
    std::vector<std::string> AllowHosts;
    std::string FontsDir;
    std::string Palette;
    std::string FallbackDir;
    int32_t RenderThreads = 0; // 0: every core
    int32_t Queue = 0;         // 0: eight renders a render thread, and room for two grids
    int32_t CacheMegabytes = 256;
    int32_t Connections = 256;
};

constexpr int WorkFailed = 1;
constexpr int UsageError = 2;

int Fail(int status, const std::string& message) {
    std::cerr << "glyphmint-serve: " << message << "\n";
    return status;
}

// The assets when none are named: the current folder's, else those
// installed for a program in libexec/glyphmint/, or the source folder's
// for a binary in the build tree, as glyphmint-cli finds them.
AssetPaths ServeAssetPaths(const ServeOptions& options) {
    AssetPaths paths = DefaultAssetPaths(
        InstalledAssetsDir({ProgramDir(), "../../share/glyphmint", GLYPHMINT_BUILD_DIR, GLYPHMINT_SOURCE_DIR}));
    if (!options.FontsDir.empty()) paths.FontsDir = options.FontsDir;
    if (!options.FallbackDir.empty()) paths.FallbackDir = options.FallbackDir;
    if (!options.Palette.empty()) paths.Palette = options.Palette;
    return paths;
}

std::string Address(const std::string& host, uint16_t port) {
    return "http://" + Bracketed(IsWildcardHost(host) ? "0.0.0.0" : host) + ":" + std::to_string(port) + "/";
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Glyphmint explorer: a local web page of logos, their codes and variations.", "glyphmint-serve"};
    app.set_version_flag("--version", std::string("glyphmint-serve ") + GLYPHMINT_VERSION);
    ServeOptions options;
    app.add_option("--port", options.Port, "the port to listen on; 0 picks a free one (default 8080)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--host", options.Host,
                   "the address to listen on (default 127.0.0.1); any other than loopback needs --allow-host");
    app.add_option("--allow-host", options.AllowHosts,
                   "a host name (or name:port) the page may be opened by besides the address; repeatable");
    app.add_option("--fonts", options.FontsDir, "the fonts folder (default: fonts/ here, else the installed one)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--palette", options.Palette, "the palette sheet (default: colours.png here, else the installed one)")
        ->check(CLI::ExistingFile);
    app.add_option("--fallback-fonts", options.FallbackDir,
                   "the fallback faces' folder (default: fallback/ here, else the installed one)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--render-threads", options.RenderThreads, "renders at once (default: one a core)")
        ->check(CLI::Range(1, 256));
    app.add_option("--queue", options.Queue, "renders that may wait; more are refused with 503 (default: 8 a thread, at least 96)")
        ->check(CLI::Range(1, 100000));
    app.add_option("--cache-mb", options.CacheMegabytes, "megabytes of logo files kept (default 256)")
        ->check(CLI::Range(1, 65536));
    app.add_option("--connections", options.Connections, "connections served at once (default 256)")
        ->check(CLI::Range(1, 4096));
    app.footer(
        "Prints the address to open and serves until Ctrl+C (SIGINT) or SIGTERM; the requests under way then\n"
        "finish. The page has no login: on an address other than loopback only the names given with\n"
        "--allow-host are answered. Exit status: 0 stopped, 1 the assets or the address failed, 2 bad arguments.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        return Fail(UsageError, std::string(e.what()) + "\nRun 'glyphmint-serve --help' for usage.");
    }
    if (const Status builtIn = Font::BuiltInStatus(); !builtIn) return Fail(WorkFailed, builtIn.Error());

    const bool loopback = IsLoopbackHost(options.Host);
    if (!loopback && IsWildcardHost(options.Host) && options.AllowHosts.empty()) {
        return Fail(UsageError, "--host " + options.Host + " listens on every address, which no Host header "
                                "names: give the names the page is opened by with --allow-host NAME");
    }
    const AssetPaths paths = ServeAssetPaths(options);
    Result<LogoAssets> loaded = LoadLogoAssets(paths);
    if (!loaded) return Fail(WorkFailed, loaded.Error());
    const LogoAssets assets = std::move(loaded).Value();
    if (assets.Fonts->TrueTypeNames().empty()) {
        std::cerr << "glyphmint-serve: warning: no .ttf file in '" << assets.FontsDir
                  << "'; every logo is drawn in the built-in font\n";
    }

    // Signals are taken by one thread of their own, so that stopping is an
    // ordinary call rather than work inside a signal handler; every thread
    // started after this inherits the blocked set. A client that goes away
    // mid-answer must not end the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    const int32_t cores = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    const int32_t renderThreads = options.RenderThreads > 0 ? options.RenderThreads : cores;
    const int64_t cacheBudget = int64_t{options.CacheMegabytes} * 1024 * 1024;
    TileCache cache(cacheBudget);
    // Frames in flight: room for every thread's 2048 x 1024 render, and
    // always for the largest single frame.
    RenderPool pool(renderThreads, options.Queue > 0 ? options.Queue : std::max(2 * MaxGridCount, 8 * renderThreads),
                    std::max<int64_t>(MaxFramePixels, int64_t{renderThreads} * 2048 * 1024));
    LogoService service(assets, pool, cache);
    ServerLimits limits;
    limits.ConnectionThreads = options.Connections;
    limits.WaitingConnections = std::max(256, 4 * options.Connections);
    ExplorerServer server(service, pool, cache, cacheBudget, limits);
    const Result<uint16_t> port = server.Bind(options.Host, static_cast<uint16_t>(options.Port), options.AllowHosts);
    if (!port) return Fail(WorkFailed, port.Error());

    if (!loopback) {
        std::cerr << "glyphmint-serve: warning: the explorer has no login: anyone who can reach " << options.Host
                  << " port " << *port << " can use it; only requests for";
        for (const std::string& name : server.Hosts().Accepted()) std::cerr << " " << name;
        std::cerr << " are answered\n";
    }
    std::cout << "glyphmint-serve: the explorer is at " << Address(options.Host, *port)
              << " (Ctrl+C stops it)" << std::endl;

    std::atomic<bool> finished{false};
    std::thread stopper([&server, &finished, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // A signal that came before the server ran would find nothing to
        // stop, so the stop waits for it to run; it is asked once only.
        while (!finished) {
            if (server.Running()) {
                server.Stop();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const bool served = server.Run();
    finished = true;
    if (!served) {
        // Run ended without a signal: wake the waiting thread so it can end.
        pthread_kill(stopper.native_handle(), SIGTERM);
    }
    stopper.join();
    std::cerr << "glyphmint-serve: stopped" << std::endl;
    return served ? 0 : WorkFailed;
}
