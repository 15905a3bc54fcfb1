#pragma once
// The timing core shared by value tweens and sequences.
//
// Elapsed time and progress are kept apart: the playhead is a position in seconds since the start
// (delay included), and Goto(position) works out which loop that is, the local time within it and
// its direction, then hands the movement to Render (value tweens turn local time into eased
// progress; sequences move their children). Because the position is absolute, the time left over
// at a loop's end carries into the next loop and a sequence does not drift at frame boundaries.
#include <cstdint>
#include <functional>
#include <limits>

#include "engine/time/Lifetime.h"
#include "engine/tween/TweenOptions.h"

namespace pg {

class Tweener {
public:
    explicit Tweener(const TweenOptions& options);
    virtual ~Tweener() = default;
    Tweener(const Tweener&) = delete;
    Tweener& operator=(const Tweener&) = delete;

    // Seconds from the start to the end, delay and loops included; infinity when endless.
    double TotalDuration() const;
    double LoopDuration() const { return duration_; }
    double Delay() const { return delay_; }
    double Position() const { return position_; }
    int Loops() const { return loops_; }

    // Moves the playhead to `position` (clamped to 0..TotalDuration()), forwards or backwards.
    void Goto(double position, Callbacks callbacks);
    void Step(double seconds) { Goto(position_ + seconds, Callbacks::Run); }
    // Jumps to the end (for an endless tween: the end of the current loop) and finishes there.
    void Complete(Callbacks callbacks);
    // Stops where it is, without callbacks.
    void Kill() { killed_ = true; }

    bool Killed() const { return killed_; }
    bool Completed() const { return completed_; }
    bool Started() const { return started_; }
    bool OwnerGone() const { return owner_.Expired(); }
    // Neither killed, finished, nor left behind by its owner.
    bool Active() const { return !killed_ && !completed_ && !OwnerGone(); }
    const void* Target() const { return target_; }

    bool Paused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }
    // Inside a sequence, which then moves it; the manager no longer ticks it on its own.
    bool Nested() const { return nested_; }
    void SetNested() { nested_ = true; }

    void SetOnUpdate(std::function<void()> fn) { onUpdate_ = std::move(fn); }
    void SetOnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); }

protected:
    // First time the playhead passes the delay.
    virtual void OnStart() {}
    // The playhead moved within one loop from local time `from` to `to` (both in
    // 0..LoopDuration(), `to` < `from` when running backwards); `entering`: `from` is where the
    // loop was entered, so things placed exactly there count as passed.
    virtual void Render(double from, double to, bool entering, Callbacks callbacks) = 0;
    // A restart loop begins again: put everything back at the loop's start, without callbacks.
    virtual void RestartLoop() {}

    pg::Ease EaseKind() const { return ease_; }
    void SetLoopDuration(double seconds) { duration_ = seconds > 0 ? seconds : 0; }
    LoopType GetLoopType() const { return loopType_; }

private:
    void Move(double from, double to, bool entering, Callbacks callbacks);
    void RenderLoop(std::int64_t loop, double from, double to, bool entering, Callbacks callbacks);

    double duration_;
    double delay_;
    pg::Ease ease_;
    int loops_;
    LoopType loopType_;
    const void* target_;
    LifetimeToken owner_;
    std::function<void()> onUpdate_;
    std::function<void()> onComplete_;

    double position_ = 0;
    bool started_ = false;
    bool completed_ = false;
    bool killed_ = false;
    bool paused_ = false;
    bool nested_ = false;
};

} // namespace pg
