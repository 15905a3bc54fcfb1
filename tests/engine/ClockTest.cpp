/*
 * Steps clocks by hand to check how multiplier and pause split scaled from unscaled time, and
 * bounds one lap of a real timer.
 */
#include "engine/time/Clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ClockTest, PauseAndMultiplierScaleTimeButNotApplicationTime) {
    pg::ManualClock clock;
    clock.Step(0.1);
    clock.SetMultiplier(2);
    clock.Step(0.1);
    EXPECT_DOUBLE_EQ(clock.Delta(), 0.2);
    clock.Pause();
    clock.Step(0.1, 3);
    EXPECT_DOUBLE_EQ(clock.Delta(), 0);
    EXPECT_DOUBLE_EQ(clock.UnscaledDelta(), 0.1);
    clock.Resume();
    clock.Step(std::numeric_limits<double>::quiet_NaN()); // bad input counts as no time
    clock.Step(-1);
    // 0.1 at normal speed plus 0.1 doubled gives 0.3. Unscaled time also counts the three paused
    // steps: 0.5.
    EXPECT_DOUBLE_EQ(clock.Time(), 0.3);
    EXPECT_DOUBLE_EQ(clock.UnscaledTime(), 0.5);
    // 1 + 1 + 3 + 2: paused and rejected steps still count as frames.
    EXPECT_EQ(clock.Frame(), 7u);
}

TEST(ClockTest, ASubtreeClockAdvancesFromItsParentsScaledTime) {
    pg::ManualClock root;
    pg::Clock subtree;
    subtree.SetMultiplier(0.5);
    root.SetMultiplier(2);
    root.Step(0.1);
    subtree.Advance(root.Delta());
    // 0.1 × 2 × 0.5: the two multipliers combine.
    EXPECT_DOUBLE_EQ(subtree.Delta(), 0.1);
    root.Pause();
    root.Step(0.1);
    subtree.Advance(root.Delta());
    EXPECT_DOUBLE_EQ(subtree.Delta(), 0);
}

TEST(ClockTest, RealTimerNeverGoesBackwardsOrJumps) {
    pg::RealTimer timer;
    const double lap = timer.Lap();
    EXPECT_GE(lap, 0);
    EXPECT_LE(lap, pg::RealTimer::MaxStep);
}

} // namespace
