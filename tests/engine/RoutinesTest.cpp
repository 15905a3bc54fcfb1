/*
 * Steps coroutine tasks through a scheduler with a hand-driven clock, so that a wait can be
 * checked against an exact frame number. The fixture makes its own scheduler current, and waits
 * register with whichever scheduler is current on the calling thread. A test either holds the
 * pg::Task itself, and so controls its life, or passes it to StartRoutine, after which the
 * scheduler keeps it until it finishes, is stopped or its owning Lifetime ends. Calling a routine
 * already runs it to its first wait, so expectations placed before Frames() see that part, and
 * ticking does the rest. A test that makes another scheduler current puts the fixture's back
 * before it ends.
 */
#include "engine/time/Routines.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "engine/testing/RunUntilDone.h"
#include "engine/time/Clock.h"

namespace {

// Expected frame numbers are counted in steps of this length: a quarter of a second is 15 ticks.
constexpr double Dt = 1.0 / 60.0;

// Tasks are locals of the test body, so they are destroyed before the fixture's members and can
// still withdraw their waits from a living scheduler.
class RoutinesTest : public ::testing::Test {
protected:
    // MakeCurrent returns the scheduler it displaces, which is kept so the destructor can put it
    // back.
    RoutinesTest() { previous_ = scheduler.MakeCurrent(); }
    ~RoutinesTest() override {
        // Null means no scheduler was current before the test, so there is nothing to restore.
        if (previous_) previous_->MakeCurrent();
    }
    // The clock sits between Dt and the scheduler, so its multiplier and pause decide how much
    // time the waits see in these n ticks.
    void Frames(int n) { pg::RunFrames(scheduler, clock, n, Dt); }

    pg::ManualClock clock;
    pg::Scheduler scheduler;
    std::vector<std::string> log;

private:
    pg::Scheduler* previous_ = nullptr;
};

TEST_F(RoutinesTest, TaskRunsAtOnceUpToItsFirstWait) {
    // A lambda coroutine reads its captures through the closure object, not from its own frame.
    // The closure therefore has to be a named local that outlives the task; calling a temporary
    // lambda here would leave `this` dangling after the first wait.
    auto routine = [this]() -> pg::Task<> {
        log.push_back("start");
        co_await pg::NextFrame();
        log.push_back("after frame");
    };
    pg::Task<> task = routine();
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    EXPECT_FALSE(task.Done());
    Frames(1);
    EXPECT_TRUE(task.Done());
    EXPECT_EQ(log.back(), "after frame");
}

TEST_F(RoutinesTest, NextFrameResumesOnceEachTickInTheOrderRoutinesWaited) {
    // Parameters, unlike captures, are copied into the coroutine frame, so `name` stays valid
    // across the waits.
    auto counter = [this](std::string name, int frames) -> pg::Task<> {
        for (int i = 0; i < frames; ++i) {
            co_await pg::NextFrame();
            log.push_back(name + std::to_string(scheduler.Frame()));
        }
    };
    // `a` is called first and so waits first, which puts it ahead of `b` in each tick they share.
    // It finishes on frame 2, leaving frame 3 to `b` alone.
    pg::Task<> a = counter("a", 2);
    pg::Task<> b = counter("b", 3);
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a2", "b2", "b3"}));
}

TEST_F(RoutinesTest, DelayEndsOnTheFrameItsTimeIsReached) {
    // Pairs a delay with the frame on which the routine gets past it. A negative delay behaves
    // like zero, and 0.51 s is 30.6 frames, so it ends on the next whole one, 31.
    struct Case { double Seconds; std::uint64_t Frame; };
    // At 60 frames per second: 0 returns at once; 0.5 s is frame 30 exactly despite rounding.
    for (const Case c : {Case{0, 0}, Case{-1, 0}, Case{Dt, 1}, Case{0.5, 30}, Case{0.51, 31}, Case{2, 120}}) {
        // A new scheduler for each case starts its frame count at 0, so Frame() can be compared
        // directly with the expected number.
        pg::ManualClock localClock;
        pg::Scheduler local;
        local.MakeCurrent();
        // No case expects this value, so a routine that never gets past its wait shows up as a
        // mismatch.
        std::uint64_t endedAt = 999;
        auto wait = [&]() -> pg::Task<> {
            co_await pg::Delay(c.Seconds);
            endedAt = local.Frame();
        };
        pg::Task<> task = wait();
        EXPECT_TRUE(pg::RunUntilDone(task, local, localClock, Dt)) << c.Seconds;
        EXPECT_EQ(endedAt, c.Frame) << c.Seconds;
    }
    // The last local scheduler is gone by now, so the fixture's has to be current again.
    scheduler.MakeCurrent();
}

TEST_F(RoutinesTest, DelayFollowsTheScaledTimeItIsTicked) {
    clock.SetMultiplier(0.5);
    auto wait = []() -> pg::Task<> { co_await pg::Delay(1.0); };
    pg::Task<> task = wait();
    // 60 ticks of 1/60 s at half speed add up to 0.5 s of the 1.0 s wanted.
    Frames(60);
    EXPECT_FALSE(task.Done()); // half a second of scaled time
    clock.Pause();
    Frames(100);
    EXPECT_FALSE(task.Done());
    clock.Resume();
    // The paused ticks added nothing, so these 60 supply the missing 0.5 s.
    Frames(60);
    EXPECT_TRUE(task.Done());
}

TEST_F(RoutinesTest, WaitUntilAndWaitWhileTestFirstThenOncePerTick) {
    int value = 0;
    int tests = 0;
    auto routine = [&]() -> pg::Task<> {
        co_await pg::WaitUntil([&] { ++tests; return true; }); // true at once: no frame passes
        log.push_back("ready at " + std::to_string(scheduler.Frame()));
        co_await pg::WaitUntil([&] { ++tests; return value >= 3; });
        log.push_back("until at " + std::to_string(scheduler.Frame()));
        // Entered on frame 3, in the same step that ended the wait above. The condition still
        // holds for 3 and 4 and first fails at 5.
        co_await pg::WaitWhile([&] { return value < 5; });
        log.push_back("while at " + std::to_string(scheduler.Frame()));
    };
    pg::Task<> task = routine();
    for (int frame = 1; frame <= 6 && !task.Done(); ++frame) {
        // Set before the tick, so a condition tested in frame n sees the value n.
        value = frame;
        Frames(1);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"ready at 0", "until at 3", "while at 5"}));
    EXPECT_EQ(tests, 1 + 4); // once at once, then the start and one test per frame 1..3
}

TEST_F(RoutinesTest, TaskHelperWaitsMapOntoFrames) {
    auto routine = [&]() -> pg::Task<> {
        co_await pg::WaitTime(0);
        log.push_back("zero at " + std::to_string(scheduler.Frame()));
        co_await pg::WaitTick();
        log.push_back("tick at " + std::to_string(scheduler.Frame()));
        // 0.25 s is 15 frames, counted from frame 1 where this wait begins, which gives 16.
        co_await pg::WaitTime(0.25);
        log.push_back("time at " + std::to_string(scheduler.Frame()));
    };
    pg::Task<> task = routine();
    ASSERT_TRUE(pg::RunUntilDone(task, scheduler, clock, Dt));
    EXPECT_EQ(log, (std::vector<std::string>{"zero at 0", "tick at 1", "time at 16"}));
}

TEST_F(RoutinesTest, CancellableWaitTimeEndsEarlyWhenItsLifetimeEnds) {
    auto cancel = std::make_unique<pg::Lifetime>();
    bool full = true;
    // The token is taken while routine() runs to its first wait, before `cancel` is reset, so the
    // null pointer is not dereferenced later.
    auto routine = [&]() -> pg::Task<> { full = co_await pg::WaitTime(10, cancel->Token()); };
    pg::Task<> task = routine();
    Frames(5);
    cancel.reset();
    // One tick is enough for the routine to notice the ended lifetime, though the full wait would
    // take 600.
    Frames(1);
    EXPECT_TRUE(task.Done());
    EXPECT_FALSE(full);

    pg::Lifetime kept;
    // `full` is false from the first half, so a true at the end can only come from this wait
    // running its whole length.
    auto uncancelled = [&]() -> pg::Task<> { full = co_await pg::WaitTime(0.1, kept.Token()); };
    pg::Task<> second = uncancelled();
    ASSERT_TRUE(pg::RunUntilDone(second, scheduler, clock, Dt));
    EXPECT_TRUE(full);
}

TEST_F(RoutinesTest, AwaitingATaskGivesItsValue) {
    auto child = [](int n) -> pg::Task<int> {
        co_await pg::Delay(0.1);
        co_return n * 2;
    };
    auto instant = []() -> pg::Task<std::unique_ptr<int>> { co_return std::make_unique<int>(7); };
    auto parent = [&]() -> pg::Task<int> {
        int a = co_await child(4);
        // This child starts here, so its delay runs alongside the parent's own NextFrame instead
        // of after it.
        pg::Task<int> held = child(1);
        co_await pg::NextFrame();
        int b = co_await held; // lvalue: the value stays in the task
        // The awaited task never suspends and its value cannot be copied, so the await has to
        // accept a finished task and move the result out.
        std::unique_ptr<int> c = co_await instant();
        co_return a + b + held.Result() + *c;
    };
    pg::Task<int> task = parent();
    ASSERT_TRUE(pg::RunUntilDone(task, scheduler, clock, Dt));
    // 8 from child(4), then 2 from `held` by await and 2 again by Result(), and 7 from the
    // pointer.
    EXPECT_EQ(task.Result(), 8 + 2 + 2 + 7);
}

TEST_F(RoutinesTest, ExceptionEndsTheRoutineIsLoggedOnceAndReachesAnAwaitingParent) {
    pg::LogCapture capture;
    auto failing = []() -> pg::Task<int> {
        co_await pg::NextFrame();
        throw std::runtime_error("disk on fire");
    };
    auto catching = [&]() -> pg::Task<std::string> {
        try {
            // The child's exception is rethrown at this await, so an ordinary handler around it
            // works.
            co_await failing();
        } catch (const std::runtime_error& e) {
            co_return std::string("caught ") + e.what();
        }
        co_return "not thrown";
    };
    auto passing = [&]() -> pg::Task<> { co_await failing(); log.push_back("unreached"); };

    pg::Task<std::string> caught = catching();
    // Both routines now sit behind their own failing() child, so a single frame ends both.
    pg::Task<> passed = passing();
    Frames(1);
    ASSERT_TRUE(caught.Done());
    EXPECT_EQ(caught.Result(), "caught disk on fire");
    ASSERT_TRUE(passed.Done());
    EXPECT_TRUE(passed.Failed());
    // The exception stays stored in the failed task and Result() rethrows it.
    EXPECT_THROW(passed.Result(), std::runtime_error);
    EXPECT_TRUE(log.empty());
    // Only the exception nobody caught is logged, once, though it passed through two routines.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_TRUE(capture.Contains("disk on fire"));
}

TEST_F(RoutinesTest, ExceptionBeforeTheFirstWaitIsLoggedAndTheProgramGoesOn) {
    pg::LogCapture capture;
    auto failing = []() -> pg::Task<> {
        throw std::logic_error("early");
        // Never reached, but it makes the lambda a coroutine. Without it this would be a plain
        // function, and the exception would leave failing() itself instead of being kept in the
        // task.
        co_return;
    };
    pg::RoutineId id = pg::StartRoutine(failing());
    // The routine is over before it can be registered, so the id is empty.
    EXPECT_FALSE(id);
    EXPECT_TRUE(capture.Contains("early"));
    Frames(1);
}

TEST_F(RoutinesTest, ThrowingConditionEndsTheWaitingRoutine) {
    pg::LogCapture capture;
    int frames = 0;
    auto routine = [&]() -> pg::Task<> {
        co_await pg::WaitUntil([&] {
            // `frames` counts tests, not ticks: the first test is made on the call, so the third
            // falls in the second tick. The last tick then runs with the routine already ended.
            if (++frames == 3) throw std::runtime_error("bad condition");
            return false;
        });
    };
    pg::Task<> task = routine();
    Frames(3);
    EXPECT_TRUE(task.Failed());
    EXPECT_TRUE(capture.Contains("bad condition"));
}

TEST_F(RoutinesTest, DestroyingATaskWithdrawsItsWaitsIncludingItsChildren) {
    auto child = [&]() -> pg::Task<> {
        co_await pg::Delay(1);
        log.push_back("child resumed");
    };
    auto parent = [&]() -> pg::Task<> {
        co_await child();
        log.push_back("parent resumed");
    };
    {
        pg::Task<> task = parent();
        // Only the child's delay is registered with the scheduler; the parent waits on the child.
        EXPECT_EQ(scheduler.WaitingCount(), 1u);
    }
    EXPECT_EQ(scheduler.WaitingCount(), 0u);
    // Two seconds, well past the child's delay, so a wait left behind would have resumed.
    Frames(120);
    EXPECT_TRUE(log.empty());
}

TEST_F(RoutinesTest, StartedRoutinesRunOnTheirOwnAndEndWithTheirOwner) {
    auto owner = std::make_unique<pg::Lifetime>();
    int ticks = 0;
    auto loop = [&]() -> pg::Task<> {
        for (;;) {
            co_await pg::NextFrame();
            ++ticks;
        }
    };
    auto brief = [&]() -> pg::Task<> { co_await pg::Delay(0.05); log.push_back("brief done"); };
    pg::RoutineId looping = pg::StartRoutine(*owner, loop());
    pg::StartRoutine(brief());
    EXPECT_EQ(scheduler.RoutineCount(), 2u);
    // `brief` needs three frames for 0.05 s, so it ends within these five while `loop` counts each
    // one.
    Frames(5);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"brief done"}));
    EXPECT_EQ(scheduler.RoutineCount(), 1u); // the finished one was let go
    EXPECT_TRUE(scheduler.IsRunning(looping));

    // Ending the owner removes the routine and its pending wait at once, without a tick.
    owner.reset();
    EXPECT_FALSE(scheduler.IsRunning(looping));
    EXPECT_EQ(scheduler.WaitingCount(), 0u);
    Frames(5);
    EXPECT_EQ(ticks, 5);
}

TEST_F(RoutinesTest, ARoutineMayEndItsOwnOwnerAndOthersMidTick) {
    auto self = std::make_unique<pg::Lifetime>();
    auto other = std::make_unique<pg::Lifetime>();
    auto ender = [&]() -> pg::Task<> {
        co_await pg::NextFrame();
        other.reset(); // a routine waiting later in this same Tick
        self.reset();  // our own frame is running: ended once this step returns
        log.push_back("ender goes on to its next wait");
        co_await pg::NextFrame();
        log.push_back("ender resumed");
    };
    auto victim = [&]() -> pg::Task<> {
        co_await pg::NextFrame();
        log.push_back("victim resumed");
    };
    // Start order matters: `ender` must resume first, while the victim's wait is still pending in
    // that tick.
    pg::StartRoutine(*self, ender());
    pg::StartRoutine(*other, victim());
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"ender goes on to its next wait"}));
    EXPECT_EQ(scheduler.RoutineCount(), 0u);
    EXPECT_EQ(scheduler.WaitingCount(), 0u);
}

TEST_F(RoutinesTest, LambdaTaskKeepsTheCapturesOfATemporaryLambda) {
    pg::Lifetime owner;
    // LambdaTask keeps the closure for as long as the routine needs it. Forty characters exceed
    // the small-string buffer of common libraries, so a stale capture would point at freed memory
    // instead of passing by luck.
    pg::StartRoutine(owner, pg::LambdaTask([this, name = std::string(40, 'k')]() -> pg::Task<> {
        co_await pg::NextFrame(); // the closure temporary is long gone by now
        log.push_back(name);
    }));
    auto value = pg::LambdaTask([text = std::string("value")]() -> pg::Task<std::string> {
        co_await pg::Delay(0.05);
        co_return text + "!";
    });
    Frames(5);
    EXPECT_EQ(log, (std::vector<std::string>{std::string(40, 'k')}));
    ASSERT_TRUE(value.Done());
    EXPECT_EQ(value.Result(), "value!");
}

TEST_F(RoutinesTest, StopEndsARoutineAndOwnerMayOutliveIt) {
    pg::Lifetime owner;
    auto wait = []() -> pg::Task<> { co_await pg::Delay(100); };
    pg::RoutineId id = pg::StartRoutine(owner, wait());
    pg::StopRoutine(id);
    EXPECT_EQ(scheduler.RoutineCount(), 0u);
    owner.Reset(); // its handler was disconnected with the routine: nothing to stop twice
    Frames(1);
}

TEST_F(RoutinesTest, SchedulerGoingFirstLeavesHeldTasksSafe) {
    // Declared outside the block so that it outlives the scheduler its wait is registered with.
    pg::Task<> held;
    {
        pg::Scheduler local;
        local.MakeCurrent();
        auto wait = []() -> pg::Task<> { co_await pg::Delay(5); };
        held = wait();
        auto forever = []() -> pg::Task<> { co_await pg::WaitUntil([] { return false; }); };
        // This routine belongs to the local scheduler and goes with it in mid-wait, whereas `held`
        // keeps its frame and only loses its wait.
        pg::StartRoutine(forever());
    }
    scheduler.MakeCurrent();
    EXPECT_FALSE(held.Done());
    held.Reset(); // its wait no longer points at the scheduler that went
}

TEST_F(RoutinesTest, WaitsWithoutASchedulerReturnAtOnceWithAnError) {
    pg::LogCapture capture;
    pg::Scheduler* previous = pg::Scheduler::Current();
    std::thread([&] {
        // A fresh thread has no current scheduler.
        auto routine = []() -> pg::Task<> {
            co_await pg::NextFrame();
            co_await pg::Delay(1);
        };
        pg::Task<> task = routine();
        // Both waits fell through, so the routine finished without any tick.
        EXPECT_TRUE(task.Done());
    }).join();
    EXPECT_EQ(pg::Scheduler::Current(), previous);
    EXPECT_TRUE(capture.Contains("without a current scheduler"));
}

TEST_F(RoutinesTest, PostedFunctionsRunAtTheNextTickInOrder) {
    pg::LogCapture capture;
    std::thread worker([&] {
        scheduler.Post([&] { log.push_back("first"); });
        scheduler.Post([] { throw std::runtime_error("posted boom"); });
        scheduler.Post([&] { log.push_back("second"); });
    });
    // Joining first means all three functions are queued before the tick. They run on the ticking
    // thread, so `log` needs no lock.
    worker.join();
    EXPECT_TRUE(log.empty());
    Frames(1);
    // The throwing function between these two is logged and does not hold up the one after it.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(capture.Contains("posted boom"));
}

} // namespace
