#pragma once
// An owner token. An object keeps a Lifetime as a member; routines and tweens started for it are
// ended when the Lifetime goes (or is Reset), so nothing outlives its owner.
//
//   class Window { pg::Lifetime life_; void Open() { pg::StartRoutine(life_, FadeIn()); } };
//
// LifetimeToken is the weak side: it only answers whether the owner is still there.
#include <functional>
#include <memory>

#include "engine/Event.h"

namespace pg {

class LifetimeToken {
public:
    // A default token belongs to no owner and never expires.
    LifetimeToken() = default;
    explicit LifetimeToken(std::weak_ptr<const void> alive) : alive_(std::move(alive)), bound_(true) {}

    bool Expired() const { return bound_ && alive_.expired(); }
    bool Alive() const { return !Expired(); }

private:
    std::weak_ptr<const void> alive_;
    bool bound_ = false;
};

class Lifetime {
public:
    Lifetime() : alive_(std::make_shared<char>(0)) {}
    ~Lifetime() { End(); }
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    LifetimeToken Token() const { return LifetimeToken(alive_); }
    // Called once when this lifetime ends; the handler may start or end other work.
    Connection OnEnd(std::function<void()> handler) { return ended_.Add(std::move(handler)); }

    // Ends everything bound so far and starts a fresh lifetime (old tokens stay expired).
    void Reset() {
        End();
        alive_ = std::make_shared<char>(0);
    }

private:
    void End() {
        alive_.reset();
        Event<> ended = std::move(ended_);
        ended_ = Event<>();
        ended.Raise();
    }

    std::shared_ptr<char> alive_;
    Event<> ended_;
};

} // namespace pg
