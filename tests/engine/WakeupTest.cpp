#include "engine/time/Wakeup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace pg {
namespace {

TEST(Wakeup, ANotifyFromAnotherThreadEndsTheWaitAndATimeoutEndsItWithTheConditionUnmet) {
    std::mutex mutex;
    Wakeup wakeup;
    bool posted = false;

    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        {
            std::lock_guard lock(mutex);
            posted = true;
        }
        wakeup.Notify();
    });
    std::unique_lock lock(mutex);
    // Far longer than the poster needs: only the notify can end this wait in time for the test.
    EXPECT_TRUE(wakeup.Wait(lock, 30.0, [&] { return posted; }));
    lock.unlock();
    poster.join();

    // A notify whose condition is not met only wakes the waiter, which waits on until the end.
    lock.lock();
    wakeup.Notify();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wakeup.Wait(lock, 0.05, [] { return false; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

} // namespace
} // namespace pg
