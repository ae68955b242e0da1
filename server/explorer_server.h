// The explorer's HTTP server: the page's embedded files and the JSON/PNG
// API on cpp-httplib, behind the Host check, answering only GET and HEAD.
//
// What a request may cost is bounded before it reaches the renders: the
// library's read and write timeouts and header limits, a request body of
// at most a kilobyte (the API takes none), a bounded number of connection
// threads (ConnectionQueue), and the render pool's bounded queue, whose
// refusal is a 503 with Retry-After. Every failure is a JSON object
// {"error": "...", "parameter": "..."} with the status that fits.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/result.h"
#include "server/host_check.h"
#include "server/logo_service.h"

namespace glyphmint::serve {

struct ServerLimits {
    int32_t ConnectionThreads = 256;
    int32_t WaitingConnections = 1024;
    int32_t ReadTimeoutSeconds = 5;
    int32_t WriteTimeoutSeconds = 10;
    int32_t KeepAliveSeconds = 3;
    int32_t KeepAliveRequests = 100;
};

class ExplorerServer {
public:
    ExplorerServer(LogoService& service, const RenderPool& pool, const TileCache& cache, int64_t cacheBudget,
                   ServerLimits limits);

    // Binds `host`:`port` (0: a free port); the port bound, or why not.
    Result<uint16_t> Bind(const std::string& host, uint16_t port, const std::vector<std::string>& allowedHosts);
    // Serves until Stop; the requests under way when it is called finish.
    bool Run();
    // Whether Run is serving.
    bool Running() const { return http_.is_running(); }
    // From any thread, once, while Running: the server stops accepting,
    // and Run returns when the connections under way are served.
    void Stop();

    const HostCheck& Hosts() const { return *hosts_; }

private:
    void AddRoutes();

    LogoService& service_;
    const RenderPool& pool_;
    const TileCache& cache_;
    int64_t cacheBudget_;
    ServerLimits limits_;
    httplib::Server http_;
    std::unique_ptr<HostCheck> hosts_;
    int listenSocket_ = -1;
};

} // namespace glyphmint::serve
