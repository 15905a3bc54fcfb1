#pragma once
// Test helper: pumps a scheduler with a manual clock until a task has finished.
//
//   pg::Scheduler scheduler; pg::ManualClock clock;
//   auto task = LoadLibrary();
//   ASSERT_TRUE(pg::RunUntilDone(task, scheduler, clock));
//   EXPECT_EQ(task.Result().Count, 3);
//
// Each frame advances the clock by dt and ticks the scheduler with the clock's delta. While
// background jobs are in flight it waits (in real time, up to backgroundTimeout seconds) for their
// results before the next frame, so the number of frames a test takes does not depend on how fast
// the worker threads happen to be.
#include "engine/time/Clock.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Task.h"

namespace pg {

struct PumpOptions {
    double Dt = 1.0 / 60.0;
    int MaxFrames = 10000;
    double BackgroundTimeout = 10.0;
};

// Returns whether the task finished within the frames allowed.
template <class T>
bool RunUntilDone(const Task<T>& task, Scheduler& scheduler, ManualClock& clock, PumpOptions options = {}) {
    Scheduler* previous = scheduler.MakeCurrent();
    for (int frame = 0; frame < options.MaxFrames && !task.Done(); ++frame) {
        if (scheduler.BackgroundInFlight() > 0) scheduler.WaitForPosted(options.BackgroundTimeout);
        clock.Step(options.Dt);
        scheduler.Tick(clock.Delta());
    }
    if (previous && previous != &scheduler) previous->MakeCurrent();
    return task.Done();
}

template <class T>
bool RunUntilDone(const Task<T>& task, Scheduler& scheduler, ManualClock& clock, double dt, int maxFrames = 10000) {
    PumpOptions options;
    options.Dt = dt;
    options.MaxFrames = maxFrames;
    return RunUntilDone(task, scheduler, clock, options);
}

// Pumps a fixed number of frames.
inline void RunFrames(Scheduler& scheduler, ManualClock& clock, int frames, double dt = 1.0 / 60.0) {
    for (int i = 0; i < frames; ++i) {
        clock.Step(dt);
        scheduler.Tick(clock.Delta());
    }
}

} // namespace pg
