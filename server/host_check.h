// Which Host headers the explorer answers.
//
// A page on another site can point a name of its own at 127.0.0.1 (DNS
// rebinding) and then drive the explorer as if it were same-origin; its
// requests still carry that other name in the Host header. So only the
// names that mean this server are answered: the address it listens on, and
// for a loopback address "localhost" too, always with the port, plus the
// names given with --allow-host. Anything else, a missing Host header
// included, is refused before any handler runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glyphmint::serve {

// Whether `host` is a loopback address or name (127.0.0.0/8, ::1,
// localhost): the only listening addresses that need no --allow-host.
bool IsLoopbackHost(const std::string& host);
// Whether `host` listens on every address (0.0.0.0, ::, ""): then no Host
// header names it, and the page is reachable only by --allow-host names.
bool IsWildcardHost(const std::string& host);
// `host` as a URL or Host header writes it: an IPv6 literal (two colons or
// more) in brackets.
std::string Bracketed(const std::string& host);

class HostCheck {
public:
    // `listenHost` as given to --host, `port` the port actually bound,
    // `allowed` the --allow-host names (a name, or name:port).
    HostCheck(const std::string& listenHost, uint16_t port, const std::vector<std::string>& allowed);

    // Whether a request whose Host header is `header` is answered. Names
    // compare without regard to ASCII case; the port must be the one served
    // (or left out for port 80).
    bool Allows(const std::string& header) const;

    // The accepted "name:port" forms, for messages and tests.
    const std::vector<std::string>& Accepted() const { return accepted_; }

private:
    std::vector<std::string> accepted_; // lower case
};

} // namespace glyphmint::serve
