#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Log.h"

namespace pg {

bool SequenceTweener::CanChange(const char* what) const {
    if (Started()) {
        Log::Error(std::string("[tween] sequence already playing; ") + what + " ignored");
        return false;
    }
    return true;
}

bool SequenceTweener::Place(double at, std::shared_ptr<Tweener> child, std::function<void()> callback) {
    if (!(at >= 0)) at = 0;
    double end = at;
    if (child) {
        if (child.get() == this || child->Nested()) {
            Log::Error("[tween] a tween can be placed in one sequence only, once");
            return false;
        }
        if (!std::isfinite(child->TotalDuration())) {
            Log::Error("[tween] an endless tween cannot be placed in a sequence");
            return false;
        }
        child->SetNested();
        end = at + child->TotalDuration();
    }
    auto it = std::upper_bound(entries_.begin(), entries_.end(), at,
                               [](double t, const Entry& e) { return t < e.Start; });
    entries_.insert(it, Entry{at, std::move(child), std::move(callback)});
    lastStart_ = at;
    length_ = std::max(length_, end);
    SetLoopDuration(length_);
    return true;
}

bool SequenceTweener::Append(std::shared_ptr<Tweener> child) {
    return child && CanChange("Append") && Place(length_, std::move(child), {});
}
bool SequenceTweener::Join(std::shared_ptr<Tweener> child) {
    return child && CanChange("Join") && Place(lastStart_, std::move(child), {});
}
bool SequenceTweener::Insert(double at, std::shared_ptr<Tweener> child) {
    return child && CanChange("Insert") && Place(at, std::move(child), {});
}
bool SequenceTweener::AppendInterval(double seconds) {
    if (!CanChange("AppendInterval")) return false;
    lastStart_ = length_;
    if (seconds > 0) length_ += seconds;
    SetLoopDuration(length_);
    return true;
}
bool SequenceTweener::AppendCallback(std::function<void()> fn) {
    return fn && CanChange("AppendCallback") && Place(length_, nullptr, std::move(fn));
}
bool SequenceTweener::InsertCallback(double at, std::function<void()> fn) {
    return fn && CanChange("InsertCallback") && Place(at, nullptr, std::move(fn));
}

void SequenceTweener::Render(double from, double to, bool entering, Callbacks callbacks) {
    // Events are swept in time order, even across one long step: children are moved up to each
    // callback passed, then the callback runs, then on to the next one. So a child that ends
    // after a callback completes after it. The entries cannot change once playing, so indices
    // stay valid while callbacks run; a callback may still kill the sequence (or its owner may
    // go), which ends the sweep.
    const bool run = callbacks == Callbacks::Run;
    auto stopped = [this] { return Killed() || OwnerGone(); };
    if (to >= from) {
        for (std::size_t i = 0; run && i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            const bool passed = (entering ? e.Start >= from : e.Start > from) && e.Start <= to;
            if (!e.Callback || !passed) continue;
            MoveChildren(e.Start, callbacks);
            if (stopped()) return;
            e.Callback();
            if (stopped()) return;
        }
    } else {
        for (std::size_t i = entries_.size(); run && i-- > 0;) {
            const Entry& e = entries_[i];
            if (!e.Callback || !(e.Start >= to && e.Start < from)) continue;
            MoveChildren(e.Start, callbacks);
            if (stopped()) return;
            e.Callback();
            if (stopped()) return;
        }
    }
    MoveChildren(to, callbacks);
}

void SequenceTweener::MoveChildren(double time, Callbacks callbacks) {
    // Forwards the children are moved in start order, backwards in reverse, so that where two
    // children set the same property the later one (in the direction of play) has the last word.
    // A child moved to where it already is does nothing.
    const bool forwards = time >= cursor_;
    cursor_ = time;
    const std::size_t n = entries_.size();
    for (std::size_t k = 0; k < n; ++k) {
        Entry& e = entries_[forwards ? k : n - 1 - k];
        if (!e.Child) continue;
        if (forwards ? time >= e.Start : e.Child->Started()) e.Child->Goto(time - e.Start, callbacks);
        if (Killed() || OwnerGone()) return;
    }
}

void SequenceTweener::RestartLoop() {
    cursor_ = 0;
    for (std::size_t i = entries_.size(); i-- > 0;) {
        Entry& e = entries_[i];
        if (e.Child && e.Child->Started()) e.Child->Goto(0, Callbacks::Skip);
    }
}

Sequence& Sequence::Append(const Tween& tween) {
    if (auto s = sequence_.lock()) s->Append(tween.Get());
    return *this;
}
Sequence& Sequence::Join(const Tween& tween) {
    if (auto s = sequence_.lock()) s->Join(tween.Get());
    return *this;
}
Sequence& Sequence::Insert(double at, const Tween& tween) {
    if (auto s = sequence_.lock()) s->Insert(at, tween.Get());
    return *this;
}
Sequence& Sequence::AppendInterval(double seconds) {
    if (auto s = sequence_.lock()) s->AppendInterval(seconds);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (auto s = sequence_.lock()) s->AppendCallback(std::move(fn));
    return *this;
}
Sequence& Sequence::InsertCallback(double at, std::function<void()> fn) {
    if (auto s = sequence_.lock()) s->InsertCallback(at, std::move(fn));
    return *this;
}

} // namespace pg
