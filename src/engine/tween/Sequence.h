#pragma once
// Sequences: tweens and callbacks laid out on one timeline.
//
//   pg::Sequence s = tweens.CreateSequence();
//   s.Append(fadeIn).Join(grow)           // grow starts with fadeIn
//    .AppendInterval(0.2)
//    .AppendCallback([] { ... })          // runs when the playhead passes it
//    .Insert(0.1, wobble)                 // at 0.1 s whatever else happens
//    .InsertCallback(0, [] { ... });
//
// A tween added to a sequence is moved by it (the manager stops ticking it on its own); its start
// value is read when the sequence reaches it. Build a sequence before it starts (the first tick
// after its creation); later additions are refused with an error. Children may not loop forever.
// Callbacks run when the playhead passes them in either direction (a yoyo loop plays them again
// on its way back); a restart loop puts every child back at its start before running again.
#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/tween/Tweener.h"

namespace pg {

class SequenceTweener final : public Tweener {
public:
    // The options' ease is not used: a sequence's children bring their own easing.
    explicit SequenceTweener(const TweenOptions& options) : Tweener(options) { SetLoopDuration(0); }

    bool Append(std::shared_ptr<Tweener> child);
    bool Join(std::shared_ptr<Tweener> child);
    bool Insert(double at, std::shared_ptr<Tweener> child);
    bool AppendInterval(double seconds);
    bool AppendCallback(std::function<void()> fn);
    bool InsertCallback(double at, std::function<void()> fn);

protected:
    void Render(double from, double to, bool entering, Callbacks callbacks) override;
    void RestartLoop() override;

private:
    struct Entry {
        double Start = 0;
        std::shared_ptr<Tweener> Child;
        std::function<void()> Callback;
    };
    bool CanChange(const char* what) const;
    bool Place(double at, std::shared_ptr<Tweener> child, std::function<void()> callback);
    void MoveChildren(double time, Callbacks callbacks);

    std::vector<Entry> entries_; // ordered by start; equal starts keep the order they were added
    double lastStart_ = 0;
    double length_ = 0;
    double cursor_ = 0; // local time the children were last moved to
};

class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::weak_ptr<SequenceTweener> sequence)
        : Tween(sequence), sequence_(std::move(sequence)) {}

    Sequence& Append(const Tween& tween);
    Sequence& Join(const Tween& tween);
    Sequence& Insert(double at, const Tween& tween);
    Sequence& AppendInterval(double seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(double at, std::function<void()> fn);

private:
    std::weak_ptr<SequenceTweener> sequence_;
};

} // namespace pg
