#include "engine/time/Scheduler.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "base/Log.h"
#include "engine/time/Background.h"

namespace pg {

namespace {
thread_local Scheduler* current = nullptr;

// Restores the previous current scheduler when a Tick ends.
struct CurrentScope {
    Scheduler* Previous;
    explicit CurrentScope(Scheduler* s) : Previous(current) { current = s; }
    ~CurrentScope() { current = Previous; }
};
} // namespace

namespace detail {
void LogRoutineException(const std::exception_ptr& error) noexcept {
    // The same exception object travels up a chain of awaiting routines; log it only once.
    thread_local std::exception_ptr lastLogged;
    if (!error || error == lastLogged) return;
    lastLogged = error;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error(std::string("[routine] ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("[routine] ended by an unknown exception");
    }
}
} // namespace detail

WaitNode::~WaitNode() {
    if (Owner) Owner->Withdraw(*this);
}

Scheduler::Scheduler() {
    if (!current) current = this;
}

Scheduler::~Scheduler() {
    // Routines first: their frames withdraw their waits and cancel their background jobs while
    // everything they reach is still here.
    while (!roots_.empty()) {
        std::vector<Root> roots = std::move(roots_);
        roots_.clear();
        for (Root& root : roots) {
            root.OwnerEnd.Disconnect();
            root.Handle.destroy();
        }
    }
    pool_.reset(); // joins the workers; jobs not yet started are dropped
    // Tasks still held elsewhere keep their frames; they simply never resume.
    for (WaitNode* node : waiting_) {
        if (node) {
            node->Owner = nullptr;
            node->Slot = WaitNode::NoSlot;
        }
    }
    if (current == this) current = nullptr;
}

Scheduler* Scheduler::Current() { return current; }

Scheduler* Scheduler::MakeCurrent() { return std::exchange(current, this); }

void Scheduler::Tick(double deltaSeconds) {
    if (ticking_) {
        Log::Error("[scheduler] Tick called from inside a Tick; ignored");
        return;
    }
    ticking_ = true;
    CurrentScope scope(this);
    if (deltaSeconds > 0) time_ += deltaSeconds;
    ++frame_;

    RunPosted();

    // Index walk over the waits present at the start: waits added by resumed routines land past
    // `count`, and withdrawn waits become null in place, so the indices stay valid throughout.
    const std::size_t count = waiting_.size();
    for (std::size_t i = 0; i < count; ++i) {
        WaitNode* node = waiting_[i];
        if (!node || !Ready(*node)) continue;
        waiting_[i] = nullptr;
        node->Owner = nullptr;
        node->Slot = WaitNode::NoSlot;
        Resume(node->Handle);
    }
    std::size_t kept = 0;
    for (WaitNode* node : waiting_) {
        if (!node) continue;
        node->Slot = kept;
        waiting_[kept++] = node;
    }
    waiting_.resize(kept);

    ReleaseFinished();
    ticking_ = false;
}

bool Scheduler::Ready(WaitNode& node) {
    switch (node.Type) {
    case WaitNode::Kind::Frame:
        return true;
    case WaitNode::Kind::Time:
        if (time_ + TimeTolerance >= node.Due) return true;
        [[fallthrough]];
    case WaitNode::Kind::Condition:
        if (!node.Condition) return false;
        try {
            node.Fired = (*node.Condition)();
        } catch (...) {
            node.Error = std::current_exception(); // rethrown inside the routine when it resumes
            return true;
        }
        return node.Fired;
    }
    return false;
}

void Scheduler::Resume(std::coroutine_handle<> handle) {
    ++depth_;
    handle.resume();
    --depth_;
    CarryOutStops();
}

void Scheduler::RunPosted() {
    std::vector<std::function<void()>> queue;
    {
        std::lock_guard lock(postMutex_);
        queue.swap(postQueue_);
    }
    for (auto& fn : queue) {
        ++depth_;
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("[scheduler] posted function threw: ") + e.what());
        } catch (...) {
            Log::Error("[scheduler] posted function threw");
        }
        --depth_;
        CarryOutStops();
    }
}

void Scheduler::Post(std::function<void()> fn) {
    {
        std::lock_guard lock(postMutex_);
        postQueue_.push_back(std::move(fn));
    }
    posted_.Notify();
}

void Scheduler::EndBackground(std::function<void()> continuation) {
    Post(std::move(continuation));
    --inFlight_; // after the post, so a waiter that sees none in flight also sees the post
}

bool Scheduler::WaitForPosted(double seconds) {
    std::unique_lock lock(postMutex_);
    return posted_.Wait(lock, seconds, [this] { return !postQueue_.empty(); });
}

void Scheduler::Wait(WaitNode& node, std::coroutine_handle<> handle) {
    node.Handle = handle;
    node.Owner = this;
    node.Slot = waiting_.size();
    waiting_.push_back(&node);
}

void Scheduler::Withdraw(WaitNode& node) {
    if (node.Slot < waiting_.size() && waiting_[node.Slot] == &node) waiting_[node.Slot] = nullptr;
    node.Owner = nullptr;
    node.Slot = WaitNode::NoSlot;
}

std::size_t Scheduler::WaitingCount() const {
    return static_cast<std::size_t>(std::count_if(waiting_.begin(), waiting_.end(),
                                                  [](const WaitNode* n) { return n != nullptr; }));
}

RoutineId Scheduler::Adopt(std::coroutine_handle<> handle, Lifetime* owner) {
    if (!handle) return {};
    if (handle.done()) { // finished (or failed, already logged) before it was handed over
        handle.destroy();
        return {};
    }
    const RoutineId id{++lastId_};
    Root root{id, handle, {}};
    if (owner) root.OwnerEnd = owner->OnEnd([this, id] { Stop(id); });
    roots_.push_back(std::move(root));
    return id;
}

void Scheduler::Stop(RoutineId id) {
    if (!id) return;
    if (depth_ > 0) {
        // Possibly called from inside the very routine: its frame is running and cannot be
        // destroyed until it suspends, which is when Resume() returns and carries out the stops.
        stops_.push_back(id);
        return;
    }
    DestroyRoot(id);
}

void Scheduler::DestroyRoot(RoutineId id) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [id](const Root& r) { return r.Id == id; });
    if (it == roots_.end()) return;
    // Take the root out before destroying its frame: destruction may stop other routines.
    Root root = std::move(*it);
    roots_.erase(it);
    root.OwnerEnd.Disconnect();
    root.Handle.destroy();
}

void Scheduler::CarryOutStops() {
    if (depth_ > 0) return;
    while (!stops_.empty()) {
        std::vector<RoutineId> stops = std::move(stops_);
        stops_.clear();
        for (RoutineId id : stops) DestroyRoot(id);
    }
}

bool Scheduler::IsRunning(RoutineId id) const {
    return std::any_of(roots_.begin(), roots_.end(),
                       [id](const Root& r) { return r.Id == id && !r.Handle.done(); });
}

void Scheduler::ReleaseFinished() {
    for (std::size_t i = 0; i < roots_.size();) {
        if (roots_[i].Handle.done()) DestroyRoot(roots_[i].Id);
        else ++i;
    }
}

BackgroundPool& Scheduler::Pool() {
    if (!pool_) pool_ = std::make_unique<BackgroundPool>();
    return *pool_;
}

} // namespace pg
