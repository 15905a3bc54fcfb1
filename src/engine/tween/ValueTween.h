#pragma once
// A tween of one property through its getter and setter (tween a property, not an object):
// floats, glm vectors, colours (glm::vec4) and rotations (glm::quat, spherical).
#include <functional>
#include <optional>
#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/tween/Tweener.h"

namespace pg {

template <class T>
T TweenLerp(const T& from, const T& to, float t) {
    return from + (to - from) * t;
}
inline glm::quat TweenLerp(const glm::quat& from, const glm::quat& to, float t) {
    return glm::slerp(from, to, t);
}

template <class T>
class ValueTweener final : public Tweener {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    // Without `from` the start value is read through the getter when the tween starts (after its
    // delay, or when a sequence reaches it), so tweens chained in a sequence follow each other.
    ValueTweener(Getter get, Setter set, std::optional<T> from, T to, const TweenOptions& options)
        : Tweener(options), get_(std::move(get)), set_(std::move(set)), to_(std::move(to)) {
        if (from) from_ = std::move(*from);
        hasFrom_ = from.has_value();
    }

    const T& From() const { return from_; }
    const T& To() const { return to_; }

protected:
    void OnStart() override {
        if (!hasFrom_ && get_) from_ = get_();
    }
    void Render(double, double to, bool, Callbacks) override {
        const double d = LoopDuration();
        const float progress = d > 0 ? static_cast<float>(to / d) : 1.0f;
        if (set_) set_(TweenLerp(from_, to_, Evaluate(EaseKind(), progress)));
    }

private:
    Getter get_;
    Setter set_;
    T from_{};
    T to_;
    bool hasFrom_ = false;
};

} // namespace pg
