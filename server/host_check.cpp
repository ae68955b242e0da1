/*
 * Prepares the accepted Host values once, in lower case and with the port, so that checking a
 * request is a plain lookup of its lowered header. The list does not change after construction, so
 * several threads can read it without a lock.
 */
#include "server/host_check.h"

#include <algorithm>
#include <cctype>

namespace glyphmint::serve {

namespace {

std::string Lower(std::string text) {
    // tolower is undefined for negative values, which a plain char above 127 can have.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether `name` ends in ":digits".
bool HasPort(const std::string& name) {
    const size_t colon = name.rfind(':');
    if (colon == std::string::npos || colon + 1 == name.size()) return false;
    // In "[::1]" the last colon is at 2 and the bracket at 4, so there is no port; in "[::1]:8080"
    // the colon is at 5, after the bracket.
    if (name.front() == '[' && name.find(']') > colon) return false; // inside an IPv6 literal
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(colon) + 1, name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string Bracketed(const std::string& host) {
    // Two colons tell an IPv6 literal from "name:port", which has one.
    return std::count(host.begin(), host.end(), ':') >= 2 && host.front() != '[' ? "[" + host + "]" : host;
}

bool IsLoopbackHost(const std::string& host) {
    const std::string name = Lower(host);
    return name == "localhost" || name == "::1" || name == "[::1]" || name.rfind("127.", 0) == 0;
}

bool IsWildcardHost(const std::string& host) { return host.empty() || host == "0.0.0.0" || host == "::" || host == "[::]"; }

HostCheck::HostCheck(const std::string& listenHost, uint16_t port, const std::vector<std::string>& allowed) {
    const std::string suffix = ":" + std::to_string(port);
    const auto accept = [&](const std::string& name) {
        const std::string lower = Lower(name);
        if (HasPort(lower)) {
            accepted_.push_back(lower);
            return;
        }
        accepted_.push_back(lower + suffix);
        // Browsers leave out the default port, so on port 80 the bare name is accepted beside
        // "name:80".
        if (port == 80) accepted_.push_back(lower);
    };
    if (!IsWildcardHost(listenHost)) accept(Bracketed(listenHost));
    if (IsLoopbackHost(listenHost)) accept("localhost");
    for (const std::string& name : allowed) {
        if (!name.empty()) accept(Bracketed(name));
    }
}

bool HostCheck::Allows(const std::string& header) const {
    if (header.empty()) return false;
    const std::string host = Lower(header);
    return std::find(accepted_.begin(), accepted_.end(), host) != accepted_.end();
}

} // namespace glyphmint::serve
