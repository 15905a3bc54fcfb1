#pragma once
// A handle to a running tween or sequence. It never keeps the tween alive: once the tween has
// finished or been killed the handle reports inactive and its calls do nothing, so a component can
// keep its last tween and Kill or Complete it before starting another.
#include <functional>
#include <memory>
#include <utility>

#include "engine/tween/Tweener.h"

namespace pg {

class Tween {
public:
    Tween() = default;
    explicit Tween(std::weak_ptr<Tweener> tweener) : tweener_(std::move(tweener)) {}

    // Waiting for its delay or running; false once finished, killed, or its owner has gone.
    bool Active() const {
        auto t = tweener_.lock();
        return t && t->Active();
    }
    // Stops where it is; no callbacks.
    void Kill() {
        if (auto t = tweener_.lock()) t->Kill();
    }
    // Jumps to the end values. With Callbacks::Run the callbacks not reached yet run now (a
    // sequence's remaining callbacks, then OnUpdate and OnComplete).
    void Complete(Callbacks callbacks = Callbacks::Run) {
        if (auto t = tweener_.lock()) t->Complete(callbacks);
    }
    void Pause() { SetPaused(true); }
    void Play() { SetPaused(false); }
    bool Paused() const {
        auto t = tweener_.lock();
        return t && t->Paused();
    }
    // Moves the playhead to `seconds` since the start, delay included.
    void Goto(double seconds, Callbacks callbacks = Callbacks::Skip) {
        if (auto t = tweener_.lock()) t->Goto(seconds, callbacks);
    }
    double Elapsed() const {
        auto t = tweener_.lock();
        return t ? t->Position() : 0;
    }
    double TotalDuration() const {
        auto t = tweener_.lock();
        return t ? t->TotalDuration() : 0;
    }

    Tween& OnUpdate(std::function<void()> fn) {
        if (auto t = tweener_.lock()) t->SetOnUpdate(std::move(fn));
        return *this;
    }
    Tween& OnComplete(std::function<void()> fn) {
        if (auto t = tweener_.lock()) t->SetOnComplete(std::move(fn));
        return *this;
    }

    std::shared_ptr<Tweener> Get() const { return tweener_.lock(); }

private:
    void SetPaused(bool paused) {
        if (auto t = tweener_.lock()) t->SetPaused(paused);
    }

    std::weak_ptr<Tweener> tweener_;
};

} // namespace pg
