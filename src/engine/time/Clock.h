#pragma once
// Frame time. A Clock turns the raw duration of each frame into the scaled time the game sees:
// paused clocks stand still, a multiplier slows or speeds them. A subtree can have its own clock
// that advances from its parent's scaled delta (Clock child; child.Advance(parent.Delta())).
//
// Only RealTimer reads the wall clock; everything else is given time by the frame loop, so tests
// drive a ManualClock by hand.
#include <chrono>
#include <cstdint>

namespace pg {

class Clock {
public:
    // Adds one frame lasting rawSeconds (negative counts as 0).
    void Advance(double rawSeconds);

    // Scaled duration of the last frame: 0 while paused.
    double Delta() const { return delta_; }
    // Sum of the scaled deltas so far.
    double Time() const { return time_; }
    // Unscaled duration of the last frame and unscaled time since the clock began (application
    // time; keeps running while paused).
    double UnscaledDelta() const { return unscaledDelta_; }
    double UnscaledTime() const { return unscaledTime_; }
    std::uint64_t Frame() const { return frame_; }

    void Pause() { paused_ = true; }
    void Resume() { paused_ = false; }
    bool Paused() const { return paused_; }
    // Scales every later delta; negative values count as 0.
    void SetMultiplier(double multiplier) { multiplier_ = multiplier < 0 ? 0 : multiplier; }
    double Multiplier() const { return multiplier_; }

private:
    double delta_ = 0;
    double time_ = 0;
    double unscaledDelta_ = 0;
    double unscaledTime_ = 0;
    double multiplier_ = 1;
    std::uint64_t frame_ = 0;
    bool paused_ = false;
};

// A clock that tests step by hand.
class ManualClock : public Clock {
public:
    // Advances `frames` frames of `seconds` each.
    void Step(double seconds, int frames = 1) {
        for (int i = 0; i < frames; ++i) Advance(seconds);
    }
};

// The one reader of the wall clock: seconds between calls of Lap(), from a monotonic source.
// Long stalls (a debugger, a suspended laptop) are clamped to MaxStep so time does not jump.
class RealTimer {
public:
    static constexpr double MaxStep = 0.25;

    RealTimer() : last_(std::chrono::steady_clock::now()) {}
    double Lap();

private:
    std::chrono::steady_clock::time_point last_;
};

} // namespace pg
