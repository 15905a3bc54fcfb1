#include "engine/time/Background.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/Log.h"
#include "engine/testing/RunUntilDone.h"
#include "engine/time/Routines.h"

namespace {

class BackgroundTest : public ::testing::Test {
protected:
    BackgroundTest() { previous_ = scheduler.MakeCurrent(); }
    ~BackgroundTest() override {
        if (previous_) previous_->MakeCurrent();
    }

    pg::ManualClock clock;
    pg::Scheduler scheduler;

private:
    pg::Scheduler* previous_ = nullptr;
};

TEST_F(BackgroundTest, WorkRunsOffTheMainThreadAndTheRoutineResumesOnIt) {
    const std::thread::id main = std::this_thread::get_id();
    std::thread::id worker;
    std::thread::id resumedOn;
    auto routine = [&]() -> pg::Task<std::string> {
        std::string text = co_await pg::RunInBackground([&] {
            worker = std::this_thread::get_id();
            return std::string("parsed");
        });
        resumedOn = std::this_thread::get_id();
        co_await pg::RunInBackground([] {}); // void work
        // Arguments are copied into the job, the safe way to hand a capture-heavy job over.
        std::string joined = co_await pg::RunInBackground(
            [](const std::string& a, const std::string& b) { return a + b; }, text, std::string("!"));
        co_return joined;
    };
    pg::Task<std::string> task = routine();
    ASSERT_TRUE(pg::RunUntilDone(task, scheduler, clock));
    EXPECT_EQ(task.Result(), "parsed!");
    EXPECT_NE(worker, main);
    EXPECT_EQ(resumedOn, main);
    // Each job's continuation comes at the next Tick after the job ends: one frame per job here.
    EXPECT_EQ(scheduler.Frame(), 3u);
}

TEST_F(BackgroundTest, AnExceptionInTheWorkIsRethrownInTheRoutine) {
    pg::LogCapture capture;
    auto routine = [&]() -> pg::Task<int> {
        try {
            co_await pg::RunInBackground([]() -> int { throw std::runtime_error("bad file"); });
        } catch (const std::runtime_error& e) {
            co_return std::string(e.what()) == "bad file" ? 1 : 2;
        }
        co_return 0;
    };
    pg::Task<int> task = routine();
    ASSERT_TRUE(pg::RunUntilDone(task, scheduler, clock));
    EXPECT_EQ(task.Result(), 1);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(BackgroundTest, RoutineDestroyedWhileItsWorkRunsIsNeverResumed) {
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    auto owned = std::make_shared<int>(42);
    bool resumed = false;
    auto routine = [&]() -> pg::Task<> {
        auto job = [&, owned] {
            started = true;
            while (!release) std::this_thread::yield();
            return *owned;
        };
        int value = co_await pg::RunInBackground(job);
        resumed = value == 42;
    };
    pg::Lifetime owner;
    pg::StartRoutine(owner, routine());
    while (!started) std::this_thread::yield();
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    owner.Reset(); // waits for the running job, then drops its result
    releaser.join();
    // The worker posts the (now abandoned) continuation just after the job ends; let it arrive
    // and be skipped.
    while (scheduler.BackgroundInFlight() > 0) std::this_thread::yield();
    for (int i = 0; i < 3; ++i) {
        clock.Step(1.0 / 60);
        scheduler.Tick(clock.Delta());
    }
    EXPECT_FALSE(resumed);
}

TEST_F(BackgroundTest, QueuedWorkOfADestroyedRoutineIsDropped) {
    pg::BackgroundPool& pool = scheduler.Pool();
    // Occupy every worker so the next job stays queued. The blockers own their flags, and the test
    // waits for them to end, so no worker is left reading this test's stack.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto blockersDone = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < pg::BackgroundPool::DefaultThreads; ++i)
        pool.Submit([release, blockersDone] {
            while (!*release) std::this_thread::yield();
            ++*blockersDone;
        });
    std::atomic<bool> ran{false};
    auto routine = [&]() -> pg::Task<> { co_await pg::RunInBackground([&] { ran = true; }); };
    {
        pg::Task<> task = routine();
    }
    *release = true;
    while (scheduler.BackgroundInFlight() > 0 || *blockersDone < pg::BackgroundPool::DefaultThreads)
        std::this_thread::yield();
    EXPECT_FALSE(ran);
}

} // namespace
