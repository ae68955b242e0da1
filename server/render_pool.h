// The explorer's renders: a fixed number of render threads, each with its
// own scratch, fed from one bounded queue.
//
// The HTTP library gives every connection a thread of its own; renders are
// not done there but handed to this pool, so that at most one render a core
// runs however many clients ask, and the rest wait in a queue of a known
// length. A request whose renders do not all fit in the queue is refused at
// once (the caller answers 503 with Retry-After) rather than piling up work
// the clients have stopped waiting for.
//
// Besides the count, the pool bounds the frame pixels in flight: a frame of
// a large canvas at a large scale holds buffers of hundreds of megabytes,
// so a render waits while others hold more than the budget (a render alone
// always runs, since the frame size is capped).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "render/renderer.h"

namespace glyphmint::serve {

struct RenderTask {
    std::function<void(RenderScratch&)> Run;
    int64_t FramePixels = 0;
};

struct RenderPoolStats {
    int64_t Queued = 0;    // waiting now
    int64_t Running = 0;   // rendering now
    int64_t Done = 0;      // since start
    int64_t Refused = 0;   // tasks of batches refused for a full queue
};

class RenderPool {
public:
    // `threads` render threads (at least 1), at most `queueCapacity` tasks
    // waiting, at most `pixelBudget` frame pixels rendering at once.
    RenderPool(int32_t threads, int32_t queueCapacity, int64_t pixelBudget);
    ~RenderPool(); // finishes every queued task, then joins
    RenderPool(const RenderPool&) = delete;
    RenderPool& operator=(const RenderPool&) = delete;

    // Queues every task, or none when they do not all fit: false then.
    bool Submit(std::vector<RenderTask> tasks);

    RenderPoolStats Stats() const;
    int32_t Threads() const { return static_cast<int32_t>(threads_.size()); }

private:
    void Work(int32_t threads); // one of `threads` render threads

    const size_t capacity_;
    const int64_t pixelBudget_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<RenderTask> queue_;
    int64_t pixelsInFlight_ = 0;
    int64_t running_ = 0;
    int64_t done_ = 0;
    int64_t refused_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Waits for a batch of tasks run by the pool: each task calls Finish once.
class BatchWait {
public:
    explicit BatchWait(int32_t count) : left_(count) {}
    void Finish();
    // Whether all finished within `seconds`.
    bool WaitFor(int32_t seconds);

private:
    std::mutex mutex_;
    std::condition_variable done_;
    int32_t left_;
};

} // namespace glyphmint::serve
