#pragma once
// Durable file writes off the main thread. One worker runs the writes one at a time, in the order
// they were handed over, so two writes of one file never overtake or overlap each other.
//
// Every write belongs to a slot (the file, or the record whose files it writes). A write handed
// over while an earlier write of its slot is still waiting takes that one's place in the queue:
// only the newest bytes of a slot are worth the disk's time. A write that has begun always runs to
// its end before the next write of its slot begins.
//
// The write itself must carry everything it needs (bytes taken on the caller's thread, full
// paths): it runs later, on the worker. Flush waits until everything handed over so far has run;
// the destructor flushes before it stops the worker, so nothing handed over is dropped.
//
//   files::WriteQueue writes;
//   writes.Submit("k", [bytes, path] { return files::WriteAtomic(path, bytes).Ok(); });
//   ...
//   writes.Flush(); // going to the background, quitting
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace pg::files {

class WriteQueue {
public:
    enum class Outcome { Written, Failed, Replaced };
    // Runs on the worker; true when the write went through. An exception counts as a failure.
    using Write = std::function<bool()>;
    // Told how a write ended: on the worker after it ran, or on the submitting thread when a newer
    // write of the slot replaced it before it began.
    using Done = std::function<void(Outcome)>;

    struct Counts {
        std::uint64_t Written = 0;
        std::uint64_t Failed = 0;
        std::uint64_t Replaced = 0;
    };

    WriteQueue();
    ~WriteQueue();
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    void Submit(std::string slot, Write write, Done done = {});
    // Waits until every write handed over before the call has run. Never call it from a write.
    void Flush();
    // Writes waiting or running, of one slot or of all.
    bool Pending(std::string_view slot) const;
    std::size_t Pending() const;
    Counts Totals() const;

private:
    struct Job {
        std::string Slot;
        Write Run;
        Done Finished;
    };
    void Work();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    std::optional<std::string> running_;
    bool stopping_ = false;
    Counts counts_;
    std::thread worker_;
};

} // namespace pg::files
