#pragma once
// What a routine can wait for, and how to start one that runs on its own.
//
//   pg::Task<> FadeIn() {
//       co_await pg::Delay(0.5);                      // seconds of the scheduler's time
//       co_await pg::NextFrame();                     // the next Tick
//       co_await pg::WaitUntil([&] { return ready; }); // tested now, then once per Tick
//   }
//   pg::StartRoutine(life_, FadeIn());   // ends when life_ (a pg::Lifetime member) goes
//
// Every wait resumes on the main thread inside Scheduler::Tick. The waits of the game's task
// helper map onto frames: WaitUntil/WaitWhile test their condition first and then once per frame
// (the frame is the finest step at which main-thread state can change, so polling every 2 ms
// would only test the same state again); WaitTick() waits one frame (a frame at 60 per second is
// the nearest step to 10 ms that never returns in the same frame); WaitTime(seconds) is Delay.
//
// Without a current scheduler a wait logs an error and returns at once.
//
// A lambda written as a coroutine keeps its captures in the closure object, not in the coroutine:
// `StartRoutine(life_, [this, key]() -> pg::Task<> { ... }())` would read freed captures after
// its first wait, because the closure is a temporary. Write routines as member functions (their
// parameters are copied into the coroutine), or wrap the lambda in LambdaTask, which keeps the
// closure alive inside the task: `StartRoutine(life_, pg::LambdaTask([this, key]() -> pg::Task<> {...}))`.
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/time/Background.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Task.h"

namespace pg {

// Callables handed to these waits inside a co_await must not be capturing temporaries with
// destructors (a g++ 12 bug destroys them twice; see engine/time/Task.h).
#define PG_NAME_THE_LAMBDA                                                                      \
    "g++ 12 destroys a lambda with non-trivial captures written inside a co_await twice: name " \
    "it first and pass it by name, or capture by reference; see engine/time/Task.h"

namespace detail {
// Finds the scheduler for a wait; logs when there is none.
Scheduler* SchedulerForWait(const char* what);
} // namespace detail

// Resumes at the next Tick.
class [[nodiscard]] NextFrame {
public:
    NextFrame() = default;
    bool await_ready() { return (scheduler_ = detail::SchedulerForWait("NextFrame")) == nullptr; }
    void await_suspend(std::coroutine_handle<> handle) {
        node_.Type = WaitNode::Kind::Frame;
        scheduler_->Wait(node_, handle);
    }
    void await_resume() const noexcept {}

private:
    Scheduler* scheduler_ = nullptr;
    WaitNode node_;
};

// Resumes at the first Tick at which `seconds` of the scheduler's time have passed; 0 or less
// (or NaN) returns at once. With a stop condition it also ends at the first Tick where that
// condition holds, and the co_await yields false (true when the full time passed).
class [[nodiscard]] Delay {
public:
    explicit Delay(double seconds) : seconds_(seconds) {}
    template <class F>
    Delay(double seconds, F&& stop) : seconds_(seconds), stop_(std::forward<F>(stop)) {
        static_assert(detail::SafeCallableTemporary<F&&>, PG_NAME_THE_LAMBDA);
    }

    bool await_ready() {
        if (!(seconds_ > 0)) return true;
        if (stop_ && stop_()) {
            stopped_ = true;
            return true;
        }
        return (scheduler_ = detail::SchedulerForWait("Delay")) == nullptr;
    }
    void await_suspend(std::coroutine_handle<> handle) {
        node_.Type = WaitNode::Kind::Time;
        node_.Due = scheduler_->Time() + seconds_;
        node_.Condition = stop_ ? &stop_ : nullptr;
        scheduler_->Wait(node_, handle);
    }
    bool await_resume() {
        if (node_.Error) std::rethrow_exception(node_.Error);
        return !(stopped_ || node_.Fired);
    }

private:
    double seconds_;
    std::function<bool()> stop_;
    bool stopped_ = false;
    Scheduler* scheduler_ = nullptr;
    WaitNode node_;
};

// Resumes once condition() is true: tested at once, then once per Tick. An exception from the
// condition is rethrown inside the waiting routine.
class [[nodiscard]] WaitUntil {
public:
    template <class F>
    explicit WaitUntil(F&& condition) : condition_(std::forward<F>(condition)) {
        static_assert(detail::SafeCallableTemporary<F&&>, PG_NAME_THE_LAMBDA);
    }

    bool await_ready() {
        if (!condition_ || condition_()) return true;
        return (scheduler_ = detail::SchedulerForWait("WaitUntil")) == nullptr;
    }
    void await_suspend(std::coroutine_handle<> handle) {
        node_.Type = WaitNode::Kind::Condition;
        node_.Condition = &condition_;
        scheduler_->Wait(node_, handle);
    }
    void await_resume() const {
        if (node_.Error) std::rethrow_exception(node_.Error);
    }

private:
    std::function<bool()> condition_;
    Scheduler* scheduler_ = nullptr;
    WaitNode node_;
};

// Resumes once condition() is false.
template <class F>
WaitUntil WaitWhile(F&& condition) {
    static_assert(detail::SafeCallableTemporary<F&&>, PG_NAME_THE_LAMBDA);
    auto negated = [condition = std::function<bool()>(std::forward<F>(condition))] { return !condition(); };
    return WaitUntil(negated); // by name: copied, never a temporary
}

// The game's task-helper names.
inline NextFrame WaitTick() { return NextFrame(); }
inline Delay WaitTime(double seconds) { return Delay(seconds); }
// Cancellable: ends early when the lifetime behind `cancel` ends; yields false then.
inline Delay WaitTime(double seconds, LifetimeToken cancel) {
    auto expired = [cancel] { return cancel.Expired(); };
    return Delay(seconds, expired);
}

// Runs a lambda coroutine with its closure kept alive for as long as the task runs (see above).
// Not inside a co_await expression with non-trivial captures (the g++ 12 caveat of Task.h): name
// the task first there.
template <class F>
std::invoke_result_t<F&> LambdaTask(F fn) {
    co_return co_await fn(); // fn is a parameter, so it lives in this coroutine's frame
}

// Starts a task on the current scheduler so it runs on its own (see Scheduler::Start). Without a
// scheduler the task is ended at once and an error logged.
template <class T>
RoutineId StartRoutine(Task<T> task) {
    Scheduler* scheduler = detail::SchedulerForWait("StartRoutine");
    return scheduler ? scheduler->Start(std::move(task)) : RoutineId{};
}
// The same, ended when `owner` ends.
template <class T>
RoutineId StartRoutine(Lifetime& owner, Task<T> task) {
    Scheduler* scheduler = detail::SchedulerForWait("StartRoutine");
    return scheduler ? scheduler->Start(owner, std::move(task)) : RoutineId{};
}
inline void StopRoutine(RoutineId id) {
    if (Scheduler* scheduler = Scheduler::Current()) scheduler->Stop(id);
}

} // namespace pg
