#include "platform/WriteQueue.h"

#include "base/Log.h"

#include <exception>
#include <utility>

namespace pg::files {

// worker_ is declared last, so the mutex, conditions and queue exist before the thread touches
// them.
WriteQueue::WriteQueue() : worker_([this] { Work(); }) {}

WriteQueue::~WriteQueue() {
    Flush();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void WriteQueue::Submit(std::string slot, Write write, Done done) {
    Done replaced;
    {
        std::lock_guard lock(mutex_);
        bool merged = false;
        // Only waiting jobs are here, since the worker removes a job before running it. With a and
        // b queued, a new a takes the old one's place and still runs before b.
        for (Job& job : queue_) {
            if (job.Slot != slot) continue;
            replaced = std::move(job.Finished);
            job.Run = std::move(write);
            job.Finished = std::move(done);
            ++counts_.Replaced;
            merged = true;
            break;
        }
        if (!merged) queue_.push_back(Job{std::move(slot), std::move(write), std::move(done)});
    }
    wake_.notify_one();
    if (replaced) replaced(Outcome::Replaced);
}

void WriteQueue::Flush() {
    std::unique_lock lock(mutex_);
    // The running job has already left the queue, so an empty queue alone does not mean its write
    // has ended.
    idle_.wait(lock, [this] { return queue_.empty() && !running_; });
}

bool WriteQueue::Pending(std::string_view slot) const {
    std::lock_guard lock(mutex_);
    if (running_ && *running_ == slot) return true;
    for (const Job& job : queue_)
        if (job.Slot == slot) return true;
    return false;
}

std::size_t WriteQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + (running_ ? 1 : 0);
}

WriteQueue::Counts WriteQueue::Totals() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

void WriteQueue::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return; // stopping, and everything ran
        Job job = std::move(queue_.front());
        queue_.pop_front();
        running_ = job.Slot;
        lock.unlock();

        bool written = false;
        try {
            written = job.Run();
        } catch (const std::exception& e) {
            Log::Error("[files] a background write of " + job.Slot + " failed: " + e.what());
        } catch (...) {
            Log::Error("[files] a background write of " + job.Slot + " failed");
        }
        // Called before running_ is cleared, so Flush returns only after the callback has; a
        // callback that calls Flush would wait for itself.
        if (job.Finished) job.Finished(written ? Outcome::Written : Outcome::Failed);

        lock.lock();
        ++(written ? counts_.Written : counts_.Failed);
        running_.reset();
        if (queue_.empty()) idle_.notify_all();
    }
}

} // namespace pg::files
