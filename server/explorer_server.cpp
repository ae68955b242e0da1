/*
 * Turns HTTP requests into calls on the logo service and its replies into JSON or file answers.
 * Construction sets the limits and registers the handlers; Bind must then succeed before Run,
 * since it creates both the listening socket and the list of accepted hosts. A request passes the
 * pre-routing checks first, then the first route whose pattern matches. The API routes read the
 * query, stop at the first error and otherwise send the result, with all errors written by one
 * function so that they share a shape. The handlers run on several connection threads at once and
 * keep no state of their own between requests.
 */
#include "server/explorer_server.h"

#include <sys/socket.h>

#include <nlohmann/json.hpp>

#include "server/connection_queue.h"
#include "server/embedded_files.h"
#include "text/unicode.h"

namespace glyphmint::serve {

namespace {

using nlohmann::json;

// The API takes no request body; one larger than this is refused (413)
// before it is read.
constexpr size_t MaxRequestBody = 1024;

// Error messages can echo bytes the client sent, such as a Host header that is not valid UTF-8.
// With the replace handler such bytes become U+FFFD; the default handler would throw while the
// answer is being written. The -1 asks for compact output without line breaks.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// `field` names what was wrong: a parameter of the query, or ("header")
// a header of the request.
void SendError(httplib::Response& res, int32_t status, const std::string& message, const std::string& parameter = "",
               const char* field = "parameter") {
    json body = {{"error", message}};
    // The key is `field` itself: a refused Host header gives {"error": ..., "header": "Host"}, a
    // bad query parameter {"error": ..., "parameter": its name}. With an empty name the key is
    // left out.
    if (!parameter.empty()) body[field] = parameter;
    res.status = status;
    if (status == 503) res.set_header("Retry-After", "1");
    res.set_header("Cache-Control", "no-store");
    res.set_content(Dump(body), "application/json");
}

void SendError(httplib::Response& res, const ParameterError& error) {
    SendError(res, 400, error.Message, error.Parameter);
}

void SendError(httplib::Response& res, const ServiceError& error) {
    SendError(res, error.Status, error.Message, error.Parameter);
}

// Builds the part common to grid and variation answers. "lost" is derived from the list of losses,
// so the two cannot disagree. Titles are held as UTF-16 and must be converted, since JSON strings
// here are UTF-8.
json TilesJson(const GridReply& reply) {
    json tiles = json::array();
    for (const TileInfo& tile : reply.Tiles) {
        tiles.push_back({{"number", tile.Number},
                         {"title", Utf16ToUtf8(tile.Title)},
                         {"code", tile.Code},
                         {"font", tile.Font},
                         {"losses", tile.Losses},
                         {"lost", !tile.Losses.empty()},
                         {"width", tile.Width},
                         {"height", tile.Height}});
    }
    return {{"seed", reply.Seed}, {"scale", reply.Scale}, {"tiles", tiles}};
}

// A grid's answer: its tiles, and what the query asked for them.
void SendTiles(httplib::Response& res, const GridReply& reply, const json& asked) {
    json body = TilesJson(reply);
    // update overwrites keys that are already there, so `asked` must not use "seed", "scale" or
    // "tiles".
    body.update(asked);
    res.set_header("Cache-Control", "no-store");
    res.set_content(Dump(body), "application/json");
}

void SendFile(httplib::Response& res, const LogoFile& file, const std::string& type, bool download) {
    // The browser may reuse the file for 86400 seconds, one day, without asking again; "private"
    // keeps shared caches from storing it.
    res.set_header("Cache-Control", "private, max-age=86400");
    res.set_header("X-Glyphmint-Cache", file.CacheHit ? "hit" : "miss");
    if (download) res.set_header("Content-Disposition", "attachment; filename=\"" + file.FileName + "\"");
    // The response takes its own copy of the bytes, so the shared buffer need not live until the
    // answer has been sent.
    res.set_content(reinterpret_cast<const char*>(file.Bytes->data()), file.Bytes->size(), type.c_str());
}

} // namespace

ExplorerServer::ExplorerServer(LogoService& service, const RenderPool& pool, const TileCache& cache,
                               int64_t cacheBudget, ServerLimits limits)
    : service_(service), pool_(pool), cache_(cache), cacheBudget_(cacheBudget), limits_(limits) {
    // Copied by value because the library calls this factory later, when it starts to serve. The
    // library takes ownership of the queue that it returns.
    const ServerLimits threads = limits_;
    http_.new_task_queue = [threads] {
        return new ConnectionQueue(threads.ConnectionThreads, threads.WaitingConnections);
    };
    // The second argument of both timeouts is a count of microseconds added to the seconds.
    http_.set_read_timeout(limits_.ReadTimeoutSeconds, 0);
    http_.set_write_timeout(limits_.WriteTimeoutSeconds, 0);
    http_.set_keep_alive_timeout(limits_.KeepAliveSeconds);
    http_.set_keep_alive_max_count(static_cast<size_t>(limits_.KeepAliveRequests));
    http_.set_payload_max_length(MaxRequestBody);
    // An answer goes out as a header write and a body write; with Nagle's
    // algorithm the body waits for the client's delayed acknowledgement of
    // the header, 40 ms on Linux, longer than most answers take.
    http_.set_tcp_nodelay(true);
    // The listening socket is remembered so that its backlog can be raised
    // after the bind: the library listens with a backlog of 5, which drops
    // the connections of a burst of clients for a second at a time.
    http_.set_socket_options([this](socket_t sock) {
        // Setting a callback replaces the library's own, so its default options have to be applied
        // by hand.
        httplib::default_socket_options(sock);
        listenSocket_ = sock;
    });
    http_.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                               {"Referrer-Policy", "no-referrer"},
                               {"Cross-Origin-Resource-Policy", "same-origin"},
                               {"X-Frame-Options", "DENY"}});
    AddRoutes();
}

Result<uint16_t> ExplorerServer::Bind(const std::string& host, uint16_t port,
                                      const std::vector<std::string>& allowedHosts) {
    int bound = port;
    if (port == 0) {
        // With port 0 the system picks the port and the call returns it; a value of zero or less
        // means that the bind failed.
        bound = http_.bind_to_any_port(host);
        if (bound <= 0) return Fail("cannot listen on " + host + " at any port");
    } else if (!http_.bind_to_port(host, port)) {
        return Fail("cannot listen on " + host + " port " + std::to_string(port) +
                    " (is another server using it? choose another with --port, or --port 0 for a free one)");
    }
    // The library is already listening at this point. A second listen on the same socket only
    // changes the backlog, and the kernel may cap the value asked for.
    if (listenSocket_ >= 0) ::listen(listenSocket_, SOMAXCONN);
    // Built from the port actually bound, not the one asked for: with port 0, a check made from
    // the argument would expect ":0" and match no browser's Host header.
    hosts_ = std::make_unique<HostCheck>(host, static_cast<uint16_t>(bound), allowedHosts);
    return static_cast<uint16_t>(bound);
}

// Blocks the calling thread until the server stops, and needs a successful Bind before it.
bool ExplorerServer::Run() { return http_.listen_after_bind(); }

void ExplorerServer::Stop() { http_.stop(); }

void ExplorerServer::AddRoutes() {
    // Runs ahead of every route. Handled sends the response as it stands and skips the routes;
    // Unhandled lets routing go on. The Host count is checked before the value is read, because
    // reading it would yield just one of several headers.
    http_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // The library reads no body before this handler, nor of a GET, so
        // one that came along would be read as the next request on the
        // connection: any request that has one is answered, and the
        // connection closed.
        const bool hasBody = req.has_header("Transfer-Encoding") ||
                             (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
        // Set before the first check, so that a refusal for another reason, such as the 405 for a
        // POST with a body, closes the connection as well.
        if (hasBody) res.set_header("Connection", "close");
        // HEAD needs no routes of its own: the library runs the Get handler for it and sends the
        // headers without the body.
        if (req.method != "GET" && req.method != "HEAD") {
            res.set_header("Allow", "GET, HEAD");
            SendError(res, 405, "the explorer answers GET and HEAD only, not " + req.method);
            return httplib::Server::HandlerResponse::Handled;
        }
        // Before anything else: a request for another name is a page of
        // another site that had its name point here.
        if (req.get_header_value_count("Host") != 1) {
            SendError(res, 400,
                      req.has_header("Host") ? "the request has more than one Host header"
                                             : "the request has no Host header",
                      "Host", "header");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (hasBody) {
            SendError(res, 400, "the explorer takes no request body");
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string host = req.get_header_value("Host");
        // Until Bind has created the check there is no list to compare with, and the answer is a
        // refusal.
        if (!hosts_ || !hosts_->Allows(host)) {
            SendError(res, 403,
                      "the host name '" + host + "' is not served here; open the explorer by the address it "
                      "printed, or allow the name with --allow-host",
                      "Host", "header");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
        std::string message = "internal error";
        // An exception_ptr cannot be inspected directly, so it is thrown again to reach its
        // message. Something not derived from std::exception keeps the plain "internal error".
        try {
            if (error) std::rethrow_exception(error);
        } catch (const std::exception& e) {
            message += std::string(": ") + e.what();
        } catch (...) {
        }
        SendError(res, 500, message);
    });
    // Statuses the library sets on its own (a malformed request, a request
    // line or body too long) get a JSON body too.
    http_.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // The library also calls this for error statuses that the handlers above set themselves. A
        // body that is already there is such an answer and stays as it is; without this test its
        // message and parameter would be overwritten.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        SendError(res, res.status,
                  res.status == 404   ? std::string("nothing is served at this path")
                  : res.status == 413 ? std::string("the explorer takes no request body")
                                      : "the request was refused (HTTP " + std::to_string(res.status) + ")");
        return httplib::Server::HandlerResponse::Handled;
    }));

    http_.Get("/api/grid", [this](const httplib::Request& req, httplib::Response& res) {
        const Checked<GridQuery> query = ReadGridQuery(req.params);
        if (!query.Ok()) return SendError(res, query.Error);
        const Served<GridReply> reply = service_.Grid(*query.Value);
        if (!reply.Ok()) return SendError(res, reply.Error);
        // The title and style are echoed from the query, while the seed comes from the reply, so a
        // client that sent no seed learns which one was used.
        SendTiles(res, *reply.Value, {{"title", Utf16ToUtf8(query.Value->Title)}, {"style", query.Value->StyleText}});
    });
    http_.Get("/api/vary", [this](const httplib::Request& req, httplib::Response& res) {
        const Checked<VaryQuery> query = ReadVaryQuery(req.params);
        if (!query.Ok()) return SendError(res, query.Error);
        const Served<GridReply> reply = service_.Vary(*query.Value);
        if (!reply.Ok()) return SendError(res, reply.Error);
        SendTiles(res, *reply.Value,
                  {{"title", Utf16ToUtf8(query.Value->Title)},
                   {"code", FormatLogoCode(query.Value->Code)},
                   {"parts", query.Value->PartsText}});
    });
    http_.Get("/api/logo.png", [this](const httplib::Request& req, httplib::Response& res) {
        const Checked<LogoQuery> query = ReadLogoQuery(req.params);
        if (!query.Ok()) return SendError(res, query.Error);
        const Served<LogoFile> file = service_.Logo(*query.Value);
        if (!file.Ok()) return SendError(res, file.Error);
        SendFile(res, *file.Value, "image/png", query.Value->Download);
    });
    http_.Get("/api/logo.zip", [this](const httplib::Request& req, httplib::Response& res) {
        const Checked<LogoQuery> query = ReadBundleQuery(req.params);
        if (!query.Ok()) return SendError(res, query.Error);
        const Served<LogoFile> file = service_.Bundle(*query.Value);
        if (!file.Ok()) return SendError(res, file.Error);
        // A bundle is sent as an attachment in every case; the query's download choice applies to
        // the PNG route alone.
        SendFile(res, *file.Value, "application/zip", true);
    });
    http_.Get("/api/status", [this](const httplib::Request& req, httplib::Response& res) {
        if (!req.params.empty()) {
            const std::string& name = req.params.begin()->first;
            return SendError(res, 400, name + " is not a parameter here; /api/status takes none", name);
        }
        // The two sets of figures are read one after the other, so under load they may describe
        // slightly different moments.
        const RenderPoolStats renders = pool_.Stats();
        const TileCacheStats cache = cache_.Stats();
        const json body = {{"version", GLYPHMINT_VERSION},
                           {"renders",
                            {{"threads", pool_.Threads()},
                             {"queued", renders.Queued},
                             {"running", renders.Running},
                             {"done", renders.Done},
                             {"refused", renders.Refused}}},
                           {"cache",
                            {{"entries", cache.Entries},
                             {"bytes", cache.Bytes},
                             {"budget", cacheBudget_},
                             {"hits", cache.Hits},
                             {"misses", cache.Misses}}}};
        res.set_header("Cache-Control", "no-store");
        res.set_content(Dump(body), "application/json");
    });
    // The page: the embedded files by their exact paths, nothing else.
    http_.Get(".*", [](const httplib::Request& req, httplib::Response& res) {
        const EmbeddedFile* file = FindEmbeddedFile(req.path);
        if (file == nullptr) return SendError(res, 404, "nothing is served at this path");
        // The browser may store the page but has to check with the server before using it again,
        // so a rebuilt program's page is picked up. The policy below starts from nothing and
        // admits the server's own origin only, so inline scripts and styles in the page would be
        // blocked.
        res.set_header("Cache-Control", "no-cache");
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
                       "base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
        // The library wants a terminated C string, which a string_view does not promise; the
        // temporary string supplies one and lives until the call returns.
        res.set_content(file->Bytes.data(), file->Bytes.size(), std::string(file->ContentType).c_str());
    });
}

} // namespace glyphmint::serve
