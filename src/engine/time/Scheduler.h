#pragma once
// The main-thread half of the frame loop for routines. Each Tick(dt) advances the scheduler's time
// and then, in this order:
//   1. runs the functions posted since the last Tick (Post is the one thread-safe entry; workers
//      use it to hand results back), in the order they were posted;
//   2. resumes the routines whose wait is over, in the order they began waiting. Waits that begin
//      during a Tick are looked at from the next Tick on, so NextFrame always means "next Tick";
//   3. lets go of finished routines started with Start/StartRoutine.
//
// Awaitables find the scheduler through Current(): the scheduler running a Tick, else the one made
// current on this thread (the first scheduler built on a thread becomes its current one).
// Current() is per thread: code running on other threads (workers, service callbacks) is handed
// the main scheduler explicitly and uses Post.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <atomic>
#include <vector>

#include "engine/Event.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Task.h"
#include "engine/time/Wakeup.h"

namespace pg {

class BackgroundPool;
class Scheduler;

// One routine's pending wait, kept inside the awaiter that the routine is suspended on. It
// withdraws itself when destroyed, so a routine destroyed mid-wait is never resumed.
struct WaitNode {
    enum class Kind { Frame, Time, Condition };
    static constexpr std::size_t NoSlot = std::numeric_limits<std::size_t>::max();

    Kind Type = Kind::Frame;
    double Due = 0;                                   // Kind::Time: scheduler time to resume at
    const std::function<bool()>* Condition = nullptr; // Kind::Condition, or an early end of Time
    bool Fired = false;                               // Time ended early by its condition
    std::exception_ptr Error;                         // the condition threw
    std::coroutine_handle<> Handle;
    Scheduler* Owner = nullptr;
    std::size_t Slot = NoSlot;

    WaitNode() = default;
    WaitNode(const WaitNode&) = delete;
    WaitNode& operator=(const WaitNode&) = delete;
    ~WaitNode();
};

struct RoutineId {
    std::uint64_t Value = 0;
    explicit operator bool() const { return Value != 0; }
    friend bool operator==(RoutineId, RoutineId) = default;
};

class Scheduler {
public:
    // Time waits count as over once the scheduler's time is within this of their due time, so a
    // wait of 0.5 s at 60 frames per second ends on frame 30 despite rounding.
    static constexpr double TimeTolerance = 1e-6;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    static Scheduler* Current();
    // Makes this the current scheduler of the calling thread; returns the previous one.
    Scheduler* MakeCurrent();

    void Tick(double deltaSeconds);
    double Time() const { return time_; }
    std::uint64_t Frame() const { return frame_; }

    // Thread-safe: runs fn on the main thread at the start of the next Tick. A throwing fn is
    // logged and skipped.
    void Post(std::function<void()> fn);

    // Takes over a task so it runs on its own; it is let go when it finishes, when Stop is called,
    // when the owner's lifetime ends, or when the scheduler goes.
    template <class T>
    RoutineId Start(Task<T> task) { return Adopt(task.Release(), nullptr); }
    template <class T>
    RoutineId Start(Lifetime& owner, Task<T> task) { return Adopt(task.Release(), &owner); }
    // Ends a started routine where it waits. From inside a running routine the end is carried out
    // as soon as that routine's current step returns to the scheduler.
    void Stop(RoutineId id);
    bool IsRunning(RoutineId id) const;
    std::size_t RoutineCount() const { return roots_.size(); }
    // Routines waiting on frames, time or conditions.
    std::size_t WaitingCount() const;

    // The worker threads behind RunInBackground (started on first use).
    BackgroundPool& Pool();
    // Background jobs whose continuation has not been posted back yet.
    int BackgroundInFlight() const { return inFlight_.load(); }
    // For tests: blocks until something has been posted or `seconds` have passed.
    bool WaitForPosted(double seconds);

    // Used by the awaitables.
    void Wait(WaitNode& node, std::coroutine_handle<> handle);
    void Withdraw(WaitNode& node);
    void BeginBackground() { ++inFlight_; }
    void EndBackground(std::function<void()> continuation);

private:
    struct Root {
        RoutineId Id;
        std::coroutine_handle<> Handle;
        ScopedConnection OwnerEnd;
    };

    RoutineId Adopt(std::coroutine_handle<> handle, Lifetime* owner);
    bool Ready(WaitNode& node);
    void Resume(std::coroutine_handle<> handle);
    void RunPosted();
    void DestroyRoot(RoutineId id);
    void CarryOutStops();
    void ReleaseFinished();

    double time_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t lastId_ = 0;
    int depth_ = 0;          // > 0 while a routine or posted function runs inside Tick
    bool ticking_ = false;
    std::vector<WaitNode*> waiting_;
    std::vector<Root> roots_;
    std::vector<RoutineId> stops_;

    mutable std::mutex postMutex_;
    Wakeup posted_;
    std::vector<std::function<void()>> postQueue_;
    std::atomic<int> inFlight_{0};
    std::unique_ptr<BackgroundPool> pool_;
};

} // namespace pg
