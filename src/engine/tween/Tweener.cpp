/*
 * Turns an absolute playhead position into movements inside single loops. Goto clamps the
 * position, takes off the delay and passes the stretch to Move, which cuts it at loop boundaries;
 * RenderLoop mirrors odd yoyo loops before calling the virtual Render. Complete also goes through
 * Goto. OnStart, Render and the callbacks may kill the tween or end its owner, so both are tested
 * again before work continues.
 */
#include "engine/tween/Tweener.h"

#include <algorithm>
#include <cmath>

namespace pg {

namespace {
// A single Goto walks at most this many loops (a huge step over a very short endless loop only
// needs the last ones to land in the right place).
constexpr std::int64_t MaxLoopsPerMove = 10000;
} // namespace

Tweener::Tweener(const TweenOptions& options)
    : duration_(options.duration_),
      delay_(options.delay_),
      ease_(options.ease_),
      loops_(options.loops_),
      loopType_(options.loopType_),
      target_(options.target_),
      owner_(options.owner_),
      onUpdate_(options.onUpdate_),
      onComplete_(options.onComplete_) {}

double Tweener::TotalDuration() const {
    if (loops_ == TweenOptions::Endless) return std::numeric_limits<double>::infinity();
    return delay_ + duration_ * loops_;
}

void Tweener::Goto(double position, Callbacks callbacks) {
    if (killed_ || OwnerGone()) return;
    // Negated so that NaN becomes 0 as well.
    if (!(position > 0)) position = 0;
    const double total = TotalDuration();
    if (position > total) position = total;
    // The first Goto(0) of a tween without delay is no repeat: it must still run OnStart and
    // render.
    if (started_ && position == position_) return;
    const double old = position_;
    position_ = position;

    if (position < delay_) {
        // Back before the start (a parent running backwards): show the first loop's start.
        if (started_ && old >= delay_) Move(old - delay_, 0, false, Callbacks::Skip);
        // Lets a tween taken back into its delay finish again later.
        completed_ = false;
        return;
    }
    bool entering = false;
    double from = old - delay_;
    if (!started_) {
        started_ = true;
        entering = true;
        from = 0;
        OnStart();
        if (killed_ || OwnerGone()) return;
    }
    // After a return into the delay the old position lies before it: 0.2 with a delay of 0.5 gives
    // -0.3, raised to 0.
    Move(std::max(from, 0.0), position - delay_, entering, callbacks);
    if (killed_ || OwnerGone()) return;
    if (callbacks == Callbacks::Run && onUpdate_) onUpdate_();
    const bool atEnd = loops_ != TweenOptions::Endless && position >= total;
    if (atEnd && !completed_) {
        // Set before the callback, so a Complete call made inside it returns at once.
        completed_ = true;
        if (callbacks == Callbacks::Run && onComplete_ && !killed_) onComplete_();
    } else if (!atEnd) {
        completed_ = false;
    }
}

void Tweener::Complete(Callbacks callbacks) {
    if (killed_ || completed_ || OwnerGone()) return;
    if (loops_ != TweenOptions::Endless) {
        Goto(TotalDuration(), callbacks);
        return;
    }
    const double t = std::max(position_ - delay_, 0.0);
    const double loop = duration_ > 0 ? std::floor(t / duration_) : 0;
    Goto(delay_ + (loop + 1) * duration_, callbacks);
    if (killed_ || OwnerGone()) return;
    // Goto does not mark endless tweens as completed, so it is done here.
    completed_ = true;
    if (callbacks == Callbacks::Run && onComplete_) onComplete_();
}

void Tweener::Move(double from, double to, bool entering, Callbacks callbacks) {
    const double d = duration_;
    if (d <= 0) {
        // Without a duration there are no loops to walk; only the start renders, once.
        if (entering) Render(0, 0, true, callbacks);
        return;
    }
    const std::int64_t last =
        loops_ == TweenOptions::Endless ? std::numeric_limits<std::int64_t>::max() : loops_ - 1;
    auto loopOf = [&](double t) {
        const double k = std::floor(t / d);
        // The cap keeps the exact end in the last loop: with d = 2 and 3 loops, t = 6 gives k = 3,
        // capped to 2, so the local time is 2 and not 0 of a fourth loop.
        return k >= static_cast<double>(last) ? last : static_cast<std::int64_t>(k);
    };
    const std::int64_t fromLoop = loopOf(from);
    const std::int64_t toLoop = loopOf(to);
    if (to >= from) {
        std::int64_t k = fromLoop;
        if (toLoop - fromLoop > MaxLoopsPerMove) k = toLoop - 1;
        // With d = 2, moving from 1.5 to 4.5 renders 1.5 to 2, 0 to 2, then 0 to 0.5.
        for (; k <= toLoop; ++k) {
            const double a = k == fromLoop ? from - static_cast<double>(k) * d : 0;
            const double b = k == toLoop ? to - static_cast<double>(k) * d : d;
            if (k > fromLoop && loopType_ == LoopType::Restart) RestartLoop();
            RenderLoop(k, a, b, k == fromLoop ? entering : true, callbacks);
            if (killed_ || OwnerGone()) return;
        }
    } else {
        std::int64_t k = fromLoop;
        if (fromLoop - toLoop > MaxLoopsPerMove) k = toLoop + 1;
        for (; k >= toLoop; --k) {
            const double a = k == fromLoop ? from - static_cast<double>(k) * d : d;
            const double b = k == toLoop ? to - static_cast<double>(k) * d : 0;
            // Running back over a restart boundary: the previous loop is seen from its end.
            if (k < fromLoop && loopType_ == LoopType::Restart) RenderLoop(k, 0, d, true, Callbacks::Skip);
            RenderLoop(k, a, b, false, callbacks);
            if (killed_ || OwnerGone()) return;
        }
    }
}

void Tweener::RenderLoop(std::int64_t loop, double from, double to, bool entering, Callbacks callbacks) {
    const double d = duration_;
    // With d = 2, 0.5 to 1.5 in loop 1 becomes 1.5 to 0.5, so Render sees a backward move.
    if (loopType_ == LoopType::Yoyo && loop % 2 == 1) Render(d - from, d - to, entering, callbacks);
    else Render(from, to, entering, callbacks);
}

} // namespace pg
