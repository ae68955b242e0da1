/*
 * Passes accepted connections to a fixed set of threads through one deque guarded by a mutex. The
 * producer blocks while the deque is full and the threads block while it is empty; each side wakes
 * the other after changing it. Shutdown raises a flag that ends both waits, then joins the
 * threads.
 */
#include "server/connection_queue.h"

#include <algorithm>

namespace glyphmint::serve {

ConnectionQueue::ConnectionQueue(int32_t threads, int32_t maxWaiting)
    : maxWaiting_(static_cast<size_t>(std::max(maxWaiting, 1))) {
    // A thread may enter Work before this constructor returns; threads_ is declared last, so what
    // Work uses is already initialised.
    for (int32_t i = 0; i < std::max(threads, 1); ++i) threads_.emplace_back([this] { Work(); });
}

ConnectionQueue::~ConnectionQueue() { shutdown(); }

void ConnectionQueue::enqueue(std::function<void()> connection) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return waiting_.size() < maxWaiting_ || stopping_; });
    waiting_.push_back(std::move(connection));
    lock.unlock();
    ready_.notify_one();
}

void ConnectionQueue::shutdown() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
    }
    ready_.notify_all();
    room_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

void ConnectionQueue::Work() {
    while (true) {
        std::function<void()> connection;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ready_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
            // Empty here means stopping_ is set; jobs still waiting at shutdown are run first.
            if (waiting_.empty()) return;
            connection = std::move(waiting_.front());
            waiting_.pop_front();
        }
        room_.notify_one();
        connection();
    }
}

} // namespace glyphmint::serve
