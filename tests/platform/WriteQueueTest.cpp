// The background writer: order, the newest write of a slot replacing a waiting one, flushing, and
// failures told to the caller.
#include "base/Log.h"
#include "platform/WriteQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace pg;
using Outcome = files::WriteQueue::Outcome;

namespace {

// Records what ran and how each write ended; the first write can be held until released, so the
// test knows exactly what is waiting behind it.
struct Journal {
    std::mutex Mutex;
    std::vector<std::string> Ran;
    std::vector<std::pair<std::string, Outcome>> Ended;
    std::promise<void> Release;
    std::shared_future<void> Gate = Release.get_future().share();
    std::promise<void> Held; // the held write has begun

    files::WriteQueue::Write Write(std::string name, bool ok = true, bool hold = false) {
        return [this, name, ok, hold] {
            if (hold) {
                Held.set_value();
                Gate.wait();
            }
            std::lock_guard lock(Mutex);
            Ran.push_back(name);
            return ok;
        };
    }
    files::WriteQueue::Done Done(std::string name) {
        return [this, name](Outcome outcome) {
            std::lock_guard lock(Mutex);
            Ended.emplace_back(name, outcome);
        };
    }
};

} // namespace

TEST(WriteQueue, RunsInOrderAndTheNewestWaitingWriteOfASlotWins) {
    Journal j;
    files::WriteQueue queue;
    queue.Submit("a", j.Write("a1", true, true), j.Done("a1"));
    j.Held.get_future().wait();
    // Behind the running a1: b1 and a2 wait; b2 and a3 take their places (not the end of the queue).
    queue.Submit("b", j.Write("b1"), j.Done("b1"));
    queue.Submit("a", j.Write("a2"), j.Done("a2"));
    queue.Submit("b", j.Write("b2"), j.Done("b2"));
    queue.Submit("a", j.Write("a3"), j.Done("a3"));
    EXPECT_TRUE(queue.Pending("a"));
    EXPECT_TRUE(queue.Pending("b"));
    EXPECT_FALSE(queue.Pending("c"));
    EXPECT_EQ(queue.Pending(), 3u);
    {
        std::lock_guard lock(j.Mutex);
        // The replaced ones are told at once, on the submitting thread.
        EXPECT_EQ(j.Ended, (std::vector<std::pair<std::string, Outcome>>{{"b1", Outcome::Replaced}, {"a2", Outcome::Replaced}}));
        EXPECT_TRUE(j.Ran.empty());
    }
    j.Release.set_value();
    queue.Flush();
    EXPECT_EQ(queue.Pending(), 0u);
    EXPECT_EQ(j.Ran, (std::vector<std::string>{"a1", "b2", "a3"}));
    EXPECT_EQ(j.Ended.size(), 5u);
    EXPECT_EQ(j.Ended[2], std::make_pair(std::string("a1"), Outcome::Written));
    EXPECT_EQ(j.Ended[4], std::make_pair(std::string("a3"), Outcome::Written));
    auto totals = queue.Totals();
    EXPECT_EQ(totals.Written, 3u);
    EXPECT_EQ(totals.Replaced, 2u);
    EXPECT_EQ(totals.Failed, 0u);
}

TEST(WriteQueue, FailuresAreToldAndTheWorkerGoesOn) {
    Journal j;
    LogCapture log;
    files::WriteQueue queue;
    queue.Submit("full", j.Write("full", false), j.Done("full"));
    queue.Submit("throws", [] () -> bool { throw std::runtime_error("disk gone"); }, j.Done("throws"));
    queue.Submit("next", j.Write("next"), j.Done("next"));
    queue.Flush();
    EXPECT_EQ(j.Ended, (std::vector<std::pair<std::string, Outcome>>{
                           {"full", Outcome::Failed}, {"throws", Outcome::Failed}, {"next", Outcome::Written}}));
    EXPECT_EQ(queue.Totals().Failed, 2u);
    EXPECT_TRUE(log.Contains("disk gone"));
}

TEST(WriteQueue, DestroyingTheQueueRunsEverythingHandedOver) {
    Journal j;
    {
        // Declared first, so it is joined after the queue is gone.
        std::jthread release;
        files::WriteQueue queue;
        queue.Submit("slow", j.Write("slow", true, true));
        queue.Submit("after", j.Write("after"));
        release = std::jthread([&j] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            j.Release.set_value();
        });
    }
    EXPECT_EQ(j.Ran, (std::vector<std::string>{"slow", "after"}));
}
