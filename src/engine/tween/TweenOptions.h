#pragma once
// How a tween runs, written as a chain:
//   pg::TweenOptions(0.5).Delay(0.1).Ease(pg::Ease::OutQuad).Loops(2, pg::LoopType::Yoyo)
//       .Target(this).Owner(life_.Token()).OnComplete([this] { ... });
#include <functional>
#include <utility>

#include "engine/time/Lifetime.h"
#include "engine/tween/Ease.h"

namespace pg {

enum class LoopType {
    Restart, // every loop runs from the start value to the end value
    Yoyo,    // loops alternate forwards and backwards
};

// Whether Complete (and similar jumps) run the callbacks they pass.
enum class Callbacks { Run, Skip };

class TweenOptions {
public:
    static constexpr int Endless = -1;

    // Seconds for one loop; 0 or less jumps to the end value on the first tick.
    explicit TweenOptions(double duration = 0) : duration_(duration > 0 ? duration : 0) {}

    TweenOptions& Delay(double seconds) { delay_ = seconds > 0 ? seconds : 0; return *this; }
    TweenOptions& Ease(pg::Ease ease) { ease_ = ease; return *this; }
    // count loops in all (1 plays once); Endless or any negative count repeats forever; 0 counts as 1.
    TweenOptions& Loops(int count, LoopType type = LoopType::Restart) {
        loops_ = count < 0 ? Endless : (count == 0 ? 1 : count);
        loopType_ = type;
        return *this;
    }
    // The key that TweenManager::KillTarget finds this tween by (an object's address, usually).
    TweenOptions& Target(const void* key) { target_ = key; return *this; }
    // Once the owner's lifetime ends the tween stops quietly: no more setter calls, no callbacks.
    TweenOptions& Owner(LifetimeToken owner) { owner_ = std::move(owner); return *this; }
    TweenOptions& OnUpdate(std::function<void()> fn) { onUpdate_ = std::move(fn); return *this; }
    TweenOptions& OnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return *this; }

    double GetDuration() const { return duration_; }
    double GetDelay() const { return delay_; }
    pg::Ease GetEase() const { return ease_; }
    int GetLoops() const { return loops_; }
    LoopType GetLoopType() const { return loopType_; }

private:
    friend class Tweener;

    double duration_;
    double delay_ = 0;
    pg::Ease ease_ = pg::Ease::OutQuad;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    const void* target_ = nullptr;
    LifetimeToken owner_;
    std::function<void()> onUpdate_;
    std::function<void()> onComplete_;
};

} // namespace pg
