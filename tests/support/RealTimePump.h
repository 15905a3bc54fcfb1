#pragma once
// Test helper for routines that wait on the outside world (a local server, a worker thread):
// ticks the scheduler frame after frame, sleeping a millisecond of real time between frames, until
// the task is done or `maxSeconds` of real time have passed.
//
//   pg::Scheduler scheduler; pg::ManualClock clock;
//   auto task = NetworkManager::GetFileRequestTask(server.Url("/a.png"), 10);
//   ASSERT_TRUE(pg::test::PumpUntilDone(task, scheduler, clock));
#include "engine/time/Clock.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Task.h"

#include <chrono>
#include <thread>

namespace pg::test {

template <class T>
bool PumpUntilDone(const Task<T>& task, Scheduler& scheduler, ManualClock& clock, double maxSeconds = 10.0,
                   double dt = 1.0 / 60.0) {
    Scheduler* previous = scheduler.MakeCurrent();
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    while (!task.Done() && std::chrono::steady_clock::now() < end) {
        clock.Step(dt);
        scheduler.Tick(clock.Delta());
        if (!task.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (previous && previous != &scheduler) previous->MakeCurrent();
    return task.Done();
}

} // namespace pg::test
