#include "server/render_pool.h"

#include <algorithm>
#include <chrono>

namespace glyphmint::serve {

RenderPool::RenderPool(int32_t threads, int32_t queueCapacity, int64_t pixelBudget)
    : capacity_(static_cast<size_t>(std::max(queueCapacity, 1))), pixelBudget_(pixelBudget) {
    const int32_t count = std::max(threads, 1);
    for (int32_t i = 0; i < count; ++i) threads_.emplace_back([this, count] { Work(count); });
}

RenderPool::~RenderPool() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

bool RenderPool::Submit(std::vector<RenderTask> tasks) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || queue_.size() + tasks.size() > capacity_) {
            refused_ += static_cast<int64_t>(tasks.size());
            return false;
        }
        for (RenderTask& task : tasks) queue_.push_back(std::move(task));
    }
    ready_.notify_all();
    return true;
}

RenderPoolStats RenderPool::Stats() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return {static_cast<int64_t>(queue_.size()), running_, done_, refused_};
}

void RenderPool::Work(int32_t threads) {
    // The thread's fonts stay from one request to the next, the threads
    // together keeping what a batch's workers keep.
    RenderScratch scratch;
    scratch.KeepFonts(LongRunningThreadFontLimits(threads));
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        // The queue's head goes first, so a large frame waiting for the
        // budget is not overtaken for ever by small ones.
        ready_.wait(lock, [this] {
            if (queue_.empty()) return stopping_;
            return running_ == 0 || pixelsInFlight_ + queue_.front().FramePixels <= pixelBudget_;
        });
        if (queue_.empty()) return;
        RenderTask task = std::move(queue_.front());
        queue_.pop_front();
        pixelsInFlight_ += task.FramePixels;
        ++running_;
        lock.unlock();
        // A task reports its own failures to whoever waits for it; one that
        // throws all the same (out of memory) must not end the thread.
        try {
            task.Run(scratch);
        } catch (...) {
        }
        lock.lock();
        pixelsInFlight_ -= task.FramePixels;
        --running_;
        ++done_;
        ready_.notify_all();
    }
}

void BatchWait::Finish() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (--left_ == 0) done_.notify_all();
}

bool BatchWait::WaitFor(int32_t seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return left_ == 0; });
}

} // namespace glyphmint::serve
