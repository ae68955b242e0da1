// The threads that serve the explorer's connections, in place of the HTTP
// library's own pool, whose queue of accepted connections has no bound.
//
// Each accepted connection is one job: the library reads its requests and
// writes the answers on one of these threads. While `maxWaiting`
// connections wait for a thread, the acceptor waits too, so further clients
// wait in the kernel's listen queue rather than in our memory. Renders are
// not done on these threads' behalf without a bound either: they go to the
// render pool, whose full queue answers 503.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace glyphmint::serve {

class ConnectionQueue : public httplib::TaskQueue {
public:
    ConnectionQueue(int32_t threads, int32_t maxWaiting);
    ~ConnectionQueue() override;

    void enqueue(std::function<void()> connection) override;
    // Serves every connection already accepted, then joins the threads.
    void shutdown() override;

private:
    void Work();

    const size_t maxWaiting_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    std::deque<std::function<void()>> waiting_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace glyphmint::serve
