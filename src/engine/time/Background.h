#pragma once
// Work off the main thread.
//
//   auto text = co_await pg::RunInBackground([path] { return ReadAll(path); });
//
// fn runs on the scheduler's small worker pool; the routine resumes on the main thread at the next
// Tick after fn has finished, with fn's value (or its exception rethrown). fn must only use what
// it owns or what nobody touches meanwhile (capture by value); game state stays on the main thread.
//
// If the waiting routine is destroyed first, a job that has not started is dropped, and a job
// that is running is waited for (briefly blocking the main thread) so fn never outlives what it
// may reference; its result is discarded.
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "engine/time/Scheduler.h"

namespace pg {

class BackgroundPool {
public:
    static constexpr int DefaultThreads = 2;

    explicit BackgroundPool(int threads = DefaultThreads);
    // Drops jobs that have not started and joins the workers.
    ~BackgroundPool();
    BackgroundPool(const BackgroundPool&) = delete;
    BackgroundPool& operator=(const BackgroundPool&) = delete;

    void Submit(std::function<void()> job);

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

namespace detail {

template <class R>
struct BackgroundResult {
    std::optional<R> Value;
    template <class F>
    void Run(F& fn) { Value.emplace(fn()); }
    R Take() { return std::move(*Value); }
};
template <>
struct BackgroundResult<void> {
    template <class F>
    void Run(F& fn) { fn(); }
    void Take() {}
};

template <class F, class R>
struct BackgroundJob {
    enum class Status { Queued, Running, Finished, Dropped };

    explicit BackgroundJob(F fn) : Fn(std::move(fn)) {}

    F Fn;
    std::mutex Mutex;
    std::condition_variable Finished;
    Status State = Status::Queued;   // guarded by Mutex
    BackgroundResult<R> Result;      // written by the worker before State becomes Finished
    std::exception_ptr Error;
    std::coroutine_handle<> Handle;  // main thread only
    bool Abandoned = false;          // main thread only: the awaiting routine is gone

    void Execute() {
        {
            std::lock_guard lock(Mutex);
            if (State == Status::Dropped) return;
            State = Status::Running;
        }
        try {
            Result.Run(Fn);
        } catch (...) {
            Error = std::current_exception();
        }
        {
            std::lock_guard lock(Mutex);
            State = Status::Finished;
        }
        Finished.notify_all();
    }
    // Main thread, when the awaiting routine is destroyed before the continuation ran.
    void Abandon() {
        Abandoned = true;
        std::unique_lock lock(Mutex);
        if (State == Status::Queued) State = Status::Dropped;
        Finished.wait(lock, [this] { return State != Status::Running; });
    }
};

} // namespace detail

template <class F>
class [[nodiscard]] BackgroundAwaiter {
public:
    using R = std::invoke_result_t<F&>;
    using Job = detail::BackgroundJob<F, R>;

    explicit BackgroundAwaiter(F fn) : job_(std::make_shared<Job>(std::move(fn))) {}
    BackgroundAwaiter(const BackgroundAwaiter&) = delete;
    BackgroundAwaiter& operator=(const BackgroundAwaiter&) = delete;
    ~BackgroundAwaiter() {
        if (submitted_ && !job_->Abandoned && job_->Handle) job_->Abandon();
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle) {
        Scheduler* scheduler = Scheduler::Current();
        if (!scheduler) {
            Log::Error("[routine] RunInBackground without a scheduler; running it here");
            job_->Execute();
            return false;
        }
        job_->Handle = handle;
        submitted_ = true;
        scheduler->BeginBackground();
        std::shared_ptr<Job> job = job_;
        scheduler->Pool().Submit([job, scheduler] {
            job->Execute();
            scheduler->EndBackground([job] {
                if (job->Abandoned) return;
                std::coroutine_handle<> handle = std::exchange(job->Handle, {});
                handle.resume();
            });
        });
        return true;
    }
    R await_resume() {
        if (job_->Error) std::rethrow_exception(job_->Error);
        return job_->Result.Take();
    }

private:
    std::shared_ptr<Job> job_;
    bool submitted_ = false;
};

// RunInBackground(fn) or RunInBackground(fn, args...): the arguments are copied (or moved) into
// the job and passed to fn on the worker.
template <class F, class... Args>
auto RunInBackground(F&& fn, Args&&... args) {
    static_assert(detail::SafeCallableTemporary<F&&>,
                  "g++ 12 destroys a capturing lambda written inside a co_await twice: name the "
                  "lambda first and pass it by name, or pass the captures as arguments "
                  "(RunInBackground(fn, args...)); see engine/time/Task.h");
    static_assert((detail::SafeTemporary<Args&&> && ...),
                  "g++ 12 destroys a braced aggregate temporary inside a co_await twice: name it first");
    if constexpr (sizeof...(Args) == 0) {
        return BackgroundAwaiter<std::decay_t<F>>(std::forward<F>(fn));
    } else {
        auto bound = [fn = std::decay_t<F>(std::forward<F>(fn)),
                      ... args = std::decay_t<Args>(std::forward<Args>(args))]() mutable {
            return std::invoke(fn, args...);
        };
        return BackgroundAwaiter<decltype(bound)>(std::move(bound));
    }
}

} // namespace pg
