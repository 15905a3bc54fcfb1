/*
 * Checks the life of single tweens: delay, easing, loops, pausing, and the ways they end by
 * running out, by Kill, by Complete, through their target or with their owner. The fixture's
 * manager drives a float through a getter and a setter, and a counter records the writes, so a
 * test can tell an untouched value from one that was set again. Time passes only through Tick.
 * Tests that need other value types or isolated counts use local variables or a manager of their
 * own.
 */
#include "engine/tween/TweenManager.h"

#include "base/Math.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class TweenTest : public ::testing::Test {
protected:
    // A linear tween of `value` from its current value to `to`.
    pg::Tween Linear(float to, pg::TweenOptions options) {
        // Counting the writes shows whether the setter ran at all, which the value alone cannot
        // show when it is written unchanged.
        return tweens.To<float>([this] { return value; }, [this](float v) { value = v; ++sets; }, to,
                                options.Ease(pg::Ease::Linear));
    }
    void Tick(double dt, int times = 1) {
        for (int i = 0; i < times; ++i) tweens.Tick(dt);
    }

    pg::TweenManager tweens;
    float value = 0;
    int sets = 0;
    std::vector<std::string> log;
};

TEST_F(TweenTest, DefaultEaseIsOutQuadAndTheEndValueIsExact) {
    // The returned handle is dropped at once, yet the tween goes on, because the manager keeps it
    // running. Out-quad at half time is 1 - 0.5 * 0.5 = 0.75, hence 7.5.
    tweens.To<float>([this] { return value; }, [this](float v) { value = v; }, 10.0f, pg::TweenOptions(1.0));
    Tick(0.5);
    EXPECT_FLOAT_EQ(value, 7.5f);
    Tick(0.7);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    pg::Tween t = Linear(10, pg::TweenOptions(1.0).Delay(0.5));
    Tick(0.25);
    EXPECT_EQ(sets, 0);
    value = 4; // changed while the tween waits
    // The total is 0.75 s, so the tween is a quarter through its way from 4 to 10, at 5.5. A start
    // read at creation would give 2.5.
    Tick(0.5); // 0.25 s past the delay: the leftover counts
    EXPECT_FLOAT_EQ(value, 4 + 6 * 0.25f);
    EXPECT_TRUE(t.Active());
}

struct LoopCase {
    const char* Name;
    int Loops;
    pg::LoopType Type;
    double At;
    float Expected;
    bool Done;
};

TEST_F(TweenTest, LoopsRestartOrYoyoAndCarryLeftoverTime) {
    // A yoyo runs backwards in its second, fourth and further even loops. At 11.25 eleven loops
    // are over and the twelfth goes back, so the value is 10 * (1 - 0.25) = 7.5.
    const LoopCase cases[] = {
        {"restart, inside 2nd loop", 2, pg::LoopType::Restart, 1.25, 2.5f, false},
        {"restart, end", 2, pg::LoopType::Restart, 2.0, 10.0f, true},
        {"yoyo, on the way back", 2, pg::LoopType::Yoyo, 1.25, 7.5f, false},
        {"yoyo, even loops end at the start", 2, pg::LoopType::Yoyo, 2.5, 0.0f, true},
        {"yoyo, odd loops end at the end", 3, pg::LoopType::Yoyo, 3.0, 10.0f, true},
        {"endless restart", pg::TweenOptions::Endless, pg::LoopType::Restart, 10.25, 2.5f, false},
        {"endless yoyo", pg::TweenOptions::Endless, pg::LoopType::Yoyo, 11.25, 7.5f, false},
    };
    for (const LoopCase& c : cases) {
        // A manager for each case keeps an endless tween from one row out of the active count of
        // the next.
        pg::TweenManager local;
        float v = 0;
        int completions = 0;
        local.To<float>([&] { return v; }, [&](float x) { v = x; }, 10.0f,
                        pg::TweenOptions(1.0).Ease(pg::Ease::Linear).Loops(c.Loops, c.Type).OnComplete([&] {
                            ++completions;
                        }));
        // Uneven steps that straddle loop ends: the time past each end carries into the next loop.
        double t = 0;
        // For 1.25 this makes four steps of 0.3 and a last one of 0.05. The fourth goes from 0.9
        // to 1.2 and so crosses the loop end at 1.
        while (t + 0.3 < c.At) {
            local.Tick(0.3);
            t += 0.3;
        }
        local.Tick(c.At - t);
        EXPECT_NEAR(v, c.Expected, 1e-4f) << c.Name;
        // The completion callback belongs to the whole tween, not to a loop, so an endless tween
        // has not run it.
        EXPECT_EQ(completions, c.Done ? 1 : 0) << c.Name;
        EXPECT_EQ(local.ActiveCount(), c.Done ? 0u : 1u) << c.Name;
    }
}

struct EndCase {
    const char* Name;
    void (*End)(pg::Tween&);
    float Value;
    int Completions;
};

TEST_F(TweenTest, KillStopsQuietlyCompleteJumpsToTheEnd) {
    const EndCase cases[] = {
        {"kill", [](pg::Tween& t) { t.Kill(); }, 5.0f, 0},
        {"complete", [](pg::Tween& t) { t.Complete(); }, 10.0f, 1},
        {"complete without callbacks", [](pg::Tween& t) { t.Complete(pg::Callbacks::Skip); }, 10.0f, 0},
    };
    for (const EndCase& c : cases) {
        // The tween takes its start from here when it first ticks, so the result of the last case
        // must not leak in.
        value = 0;
        int completions = 0;
        pg::Tween t = Linear(10, pg::TweenOptions(1.0).OnComplete([&] { ++completions; }));
        Tick(0.5);
        c.End(t);
        EXPECT_FALSE(t.Active()) << c.Name;
        Tick(1.0);
        t.Complete(); // a second end does nothing
        EXPECT_FLOAT_EQ(value, c.Value) << c.Name;
        EXPECT_EQ(completions, c.Completions) << c.Name;
    }
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, CompletingAnEndlessTweenEndsItsCurrentLoop) {
    int completions = 0;
    pg::Tween t = Linear(10, pg::TweenOptions(1.0).Loops(pg::TweenOptions::Endless, pg::LoopType::Yoyo));
    t.OnComplete([&] { ++completions; });
    Tick(1.5); // second loop, going back
    // The current loop is heading back to 0, so that is the end it jumps to, not the target of 10.
    t.Complete();
    EXPECT_FLOAT_EQ(value, 0);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.Active());
}

TEST_F(TweenTest, OnUpdateRunsOnceEachTickAfterTheValueIsSet) {
    std::vector<float> seen;
    Linear(1, pg::TweenOptions(0.3)).OnUpdate([&] { seen.push_back(value); });
    // The tween ends on the third tick, and the two ticks after it must not call back. The first
    // value seen is already a third, so the setter ran before the callback.
    Tick(0.1, 5);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 1 / 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(seen[2], 1.0f);
}

TEST_F(TweenTest, ZeroDurationSetsTheEndValueOnTheFirstTick) {
    int completions = 0;
    Linear(3, pg::TweenOptions(0).OnComplete([&] { ++completions; }));
    EXPECT_EQ(value, 0); // nothing happens before the first tick
    Tick(0.016);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillTargetEndsOnlyThatTargetsTweens) {
    // Only the addresses of these two matter: they serve as identities to group tweens by, and
    // their values are never read.
    int a = 0, b = 0;
    float other = 0;
    Linear(10, pg::TweenOptions(1).Target(&a));
    Linear(10, pg::TweenOptions(1).Target(&a));
    tweens.FromTo<float>([&](float v) { other = v; }, 0.0f, 1.0f, pg::TweenOptions(1).Target(&b));
    EXPECT_TRUE(tweens.IsTweening(&a));
    EXPECT_EQ(tweens.KillTarget(&a), 2u);
    EXPECT_FALSE(tweens.IsTweening(&a));
    EXPECT_TRUE(tweens.IsTweening(&b));
    Tick(0.5);
    // Both tweens were killed before their first tick, so the setter never ran.
    EXPECT_EQ(value, 0);
    EXPECT_GT(other, 0);
    EXPECT_EQ(tweens.CompleteTarget(&b), 1u);
    EXPECT_EQ(other, 1);
}

TEST_F(TweenTest, TweenOfAGoneOwnerFinishesQuietly) {
    auto owner = std::make_unique<pg::Lifetime>();
    int completions = 0;
    pg::Tween t = Linear(10, pg::TweenOptions(1).Owner(owner->Token()).OnComplete([&] { ++completions; }));
    Tick(0.5);
    const int setsBefore = sets;
    owner.reset();
    // The handle reports the end as soon as the owner is gone, before another tick.
    EXPECT_FALSE(t.Active());
    t.Complete(); // the target is gone: no setter, no callback
    Tick(1);
    EXPECT_EQ(sets, setsBefore);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, VectorsColoursAndRotations) {
    glm::vec3 position(0);
    pg::Color colour(1, 1, 1, 0);
    // The constructor takes w first, so this is the identity rotation.
    glm::quat rotation(1, 0, 0, 0);
    const auto linear = [](double d) { return pg::TweenOptions(d).Ease(pg::Ease::Linear); };
    tweens.To<glm::vec3>([&] { return position; }, [&](const glm::vec3& p) { position = p; }, glm::vec3(2, 4, -6), linear(1));
    tweens.To<pg::Color>([&] { return colour; }, [&](const pg::Color& c) { colour = c; }, pg::Color(0, 0, 0, 1), linear(2));
    tweens.To<glm::quat>([&] { return rotation; }, [&](const glm::quat& q) { rotation = q; },
                         glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)), linear(1));
    // The colour tween lasts 2 s and is a quarter done: red falls from 1 to 0.75 and alpha rises
    // from 0 to 0.25. The others are halfway.
    Tick(0.5);
    EXPECT_NEAR(position.x, 1, 1e-5f);
    EXPECT_NEAR(position.z, -3, 1e-5f);
    EXPECT_NEAR(colour.r, 0.75f, 1e-5f);
    EXPECT_NEAR(colour.a, 0.25f, 1e-5f);
    EXPECT_NEAR(glm::degrees(glm::angle(rotation)), 45, 1e-3f);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweensWhileTheManagerTicks) {
    float second = 0;
    pg::Tween victim = Linear(10, pg::TweenOptions(5));
    tweens.FromTo<float>([](float) {}, 0.0f, 1.0f, pg::TweenOptions(0.1).OnComplete([&] {
        victim.Kill();
        tweens.FromTo<float>([&](float v) { second = v; }, 0.0f, 1.0f, pg::TweenOptions(1).Ease(pg::Ease::Linear));
    }));
    // This tick ends the short tween, whose callback changes the manager's set of tweens while
    // that set is being worked through.
    Tick(0.1);
    EXPECT_FALSE(victim.Active());
    EXPECT_EQ(second, 0); // started this tick: moves from the next one
    Tick(0.25);
    EXPECT_FLOAT_EQ(second, 0.25f);
    // The victim and the short tween are gone, which leaves the one started in the callback.
    EXPECT_EQ(tweens.ActiveCount(), 1u);
}

TEST_F(TweenTest, PausedTweensHoldStill) {
    pg::Tween t = Linear(10, pg::TweenOptions(1));
    Tick(0.25);
    t.Pause();
    Tick(0.5);
    EXPECT_FLOAT_EQ(value, 2.5f);
    t.Play();
    // The half second spent paused is not made up afterwards; otherwise the value would be 10
    // here.
    Tick(0.25);
    EXPECT_FLOAT_EQ(value, 5);
}

} // namespace
