/*
 * Advances scaled and unscaled time frame by frame and measures real time between laps.
 */
#include "engine/time/Clock.h"

namespace pg {

void Clock::Advance(double rawSeconds) {
    if (!(rawSeconds > 0)) rawSeconds = 0; // also catches NaN
    unscaledDelta_ = rawSeconds;
    unscaledTime_ += rawSeconds;
    // At multiplier 0.5 a frame of 0.02 adds 0.01; a pause adds 0, though the frame still counts.
    delta_ = paused_ ? 0 : rawSeconds * multiplier_;
    time_ += delta_;
    ++frame_;
}

double RealTimer::Lap() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    if (seconds < 0) return 0;
    return seconds > MaxStep ? MaxStep : seconds;
}

} // namespace pg
