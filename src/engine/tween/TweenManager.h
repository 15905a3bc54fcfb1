#pragma once
// Owns and ticks every running tween; the frame loop ticks it once per frame (after routines).
//
//   pg::Tween t = tweens.To<float>([&] { return alpha; }, [&](float a) { alpha = a; }, 1.0f,
//                                  pg::TweenOptions(0.3).Target(this).Owner(life_.Token()));
//   tweens.KillTarget(this);
//
// Tweens created during a Tick start moving at the next Tick. Finished, killed and orphaned
// tweens are let go at the end of each Tick.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/ValueTween.h"

namespace pg {

class TweenManager {
public:
    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Tweens a property from its value when the tween starts to `to`.
    template <class T>
    Tween To(std::type_identity_t<std::function<T()>> get, std::type_identity_t<std::function<void(const T&)>> set,
             T to, const TweenOptions& options) {
        return Add(std::make_shared<ValueTweener<T>>(std::move(get), std::move(set), std::nullopt, std::move(to), options));
    }
    // Tweens a property between two given values.
    template <class T>
    Tween FromTo(std::type_identity_t<std::function<void(const T&)>> set, T from, T to, const TweenOptions& options) {
        return Add(std::make_shared<ValueTweener<T>>(nullptr, std::move(set), std::move(from), std::move(to), options));
    }
    Sequence CreateSequence(const TweenOptions& options = TweenOptions());
    // Runs any tweener (custom kinds included).
    Tween Add(std::shared_ptr<Tweener> tweener);

    void Tick(double deltaSeconds);

    // Ends every tween whose target is `target`, quietly or by completing it; returns how many.
    std::size_t KillTarget(const void* target);
    std::size_t CompleteTarget(const void* target, Callbacks callbacks = Callbacks::Run);
    bool IsTweening(const void* target) const;
    void KillAll();
    // Tweens and sequences running on their own (not those inside sequences).
    std::size_t ActiveCount() const;

private:
    std::vector<std::shared_ptr<Tweener>> running_;
    bool ticking_ = false;
};

} // namespace pg
