#include "engine/tween/TweenManager.h"

#include <algorithm>

namespace pg {

namespace {
bool Gone(const std::shared_ptr<Tweener>& t) {
    return !t->Active() || t->Nested();
}
} // namespace

Sequence TweenManager::CreateSequence(const TweenOptions& options) {
    auto sequence = std::make_shared<SequenceTweener>(options);
    running_.push_back(sequence);
    return Sequence(sequence);
}

Tween TweenManager::Add(std::shared_ptr<Tweener> tweener) {
    if (!tweener) return Tween();
    running_.push_back(tweener);
    return Tween(tweener);
}

void TweenManager::Tick(double deltaSeconds) {
    if (ticking_) return; // a callback ticking its own manager would walk the list twice
    ticking_ = true;
    if (!(deltaSeconds > 0)) deltaSeconds = 0;
    // Walk the tweens present at the start by index, holding each one while it runs: callbacks
    // may create tweens (appended past `count`, started next Tick) or kill any tween (flagged,
    // removed below), so nothing is erased during the walk.
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<Tweener> t = running_[i];
        if (Gone(t) || t->Paused()) continue;
        t->Step(deltaSeconds);
    }
    std::erase_if(running_, Gone);
    ticking_ = false;
}

std::size_t TweenManager::KillTarget(const void* target) {
    std::size_t n = 0;
    for (const auto& t : running_) {
        if (!Gone(t) && t->Target() == target) {
            t->Kill();
            ++n;
        }
    }
    if (!ticking_) std::erase_if(running_, Gone);
    return n;
}

std::size_t TweenManager::CompleteTarget(const void* target, Callbacks callbacks) {
    // Completing runs callbacks that may add tweens: collect first.
    std::vector<std::shared_ptr<Tweener>> found;
    for (const auto& t : running_)
        if (!Gone(t) && t->Target() == target) found.push_back(t);
    for (const auto& t : found) {
        t->Complete(callbacks);
        t->Kill(); // an endless tween has ended too
    }
    if (!ticking_) std::erase_if(running_, Gone);
    return found.size();
}

bool TweenManager::IsTweening(const void* target) const {
    return std::any_of(running_.begin(), running_.end(),
                       [target](const auto& t) { return !Gone(t) && t->Target() == target; });
}

void TweenManager::KillAll() {
    for (const auto& t : running_) t->Kill();
    if (!ticking_) running_.clear();
}

std::size_t TweenManager::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(running_.begin(), running_.end(), [](const auto& t) { return !Gone(t); }));
}

} // namespace pg
