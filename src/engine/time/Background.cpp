/*
 * Runs submitted jobs on a fixed set of threads that take them from one shared queue in order of
 * submission.
 */
#include "engine/time/Background.h"

namespace pg {

BackgroundPool::BackgroundPool(int threads) {
    if (threads < 1) threads = 1;
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

BackgroundPool::~BackgroundPool() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that no worker can test the flag, miss the notification and sleep
        // while join waits.
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void BackgroundPool::Submit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void BackgroundPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs unlocked, so Submit and the other workers can go on meanwhile.
        job();
    }
}

} // namespace pg
