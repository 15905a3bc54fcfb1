// Frame cost of the engine's time half: 500 running tweens and 200 routines (half waiting for the
// next frame, half on delays), ticked as the frame loop does. The baseline does the same amount of
// useful work by hand (500 eased interpolations, 200 counters and timers) so the figure reads as
// overhead over the bare arithmetic.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include "engine/time/Clock.h"
#include "engine/time/Routines.h"
#include "engine/tween/TweenManager.h"

namespace {

constexpr int TweenCount = 500;
constexpr int RoutineCount = 200;
constexpr double Dt = 1.0 / 60.0;

// The routine writes through a reference, so the counter must stay at one address while the
// scheduler holds it.
pg::Task<> EveryFrame(long& counter) {
    for (;;) {
        co_await pg::NextFrame();
        ++counter;
    }
}

// The delay is taken by value and so lives in the coroutine's own frame across suspensions; only
// the counter is shared.
pg::Task<> EveryDelay(long& counter, double seconds) {
    for (;;) {
        co_await pg::Delay(seconds);
        ++counter;
    }
}

// The tween callbacks and routines keep references to the vectors' elements and to the counter, so
// do not resize the vectors or move the object after construction.
struct TimeHalf {
    pg::ManualClock clock;
    pg::Scheduler scheduler;
    pg::TweenManager tweens;
    // Sized by the constant, not by the constructor's argument, so tweenCount must not exceed 500.
    std::vector<float> floats = std::vector<float>(TweenCount, 0.0f);
    std::vector<glm::vec3> vectors = std::vector<glm::vec3>(TweenCount / 5, glm::vec3(0));
    long counter = 0;

    TimeHalf(int tweenCount, int routineCount) {
        scheduler.MakeCurrent();
        for (int i = 0; i < tweenCount; ++i) {
            // Durations run from 0.5 s to 0.99 s and repeat every 50 tweens. The hand-written
            // baseline uses the same formula and the same easing cycle; change both together.
            const auto options = pg::TweenOptions(0.5 + 0.01 * (i % 50))
                                     .Loops(pg::TweenOptions::Endless, pg::LoopType::Yoyo)
                                     .Ease(static_cast<pg::Ease>(i % 31));
            // One tween in five drives a vector: i = 495 uses vectors[99]. The other 400 drive
            // floats[i], leaving every fifth float at zero.
            if (i % 5 == 0) {
                glm::vec3& v = vectors[i / 5];
                tweens.To<glm::vec3>([&v] { return v; }, [&v](const glm::vec3& x) { v = x; }, glm::vec3(1, 2, 3), options);
            } else {
                float& f = floats[i];
                tweens.To<float>([&f] { return f; }, [&f](float x) { f = x; }, 1.0f, options);
            }
        }
        for (int i = 0; i < routineCount; ++i) {
            // Odd indices get the delays, from 0.051 s at i = 1 to 0.249 s at i = 199.
            if (i % 2 == 0) scheduler.Start(EveryFrame(counter));
            else scheduler.Start(EveryDelay(counter, 0.05 + 0.001 * i));
        }
    }
    void Frame() {
        // The clock steps first because both ticks read its delta; routines then run before
        // tweens.
        clock.Step(Dt);
        scheduler.Tick(clock.Delta());
        tweens.Tick(clock.Delta());
    }
};

// The load: 500 tweens and 200 routines.
void BM_EngineTimeFrame(benchmark::State& state) {
    TimeHalf half(TweenCount, RoutineCount);
    for (auto _ : state) {
        half.Frame();
        benchmark::DoNotOptimize(half.counter);
    }
    benchmark::DoNotOptimize(half.floats.data());
    state.counters["tweens"] = static_cast<double>(half.tweens.ActiveCount());
    state.counters["routines"] = static_cast<double>(half.scheduler.RoutineCount());
}
BENCHMARK(BM_EngineTimeFrame)->Unit(benchmark::kMicrosecond);

// The two parts alone.
void BM_TweensOnly(benchmark::State& state) {
    TimeHalf half(TweenCount, 0);
    // Frame still ticks the scheduler, so the cost of an empty scheduler tick is included here.
    for (auto _ : state) half.Frame();
    benchmark::DoNotOptimize(half.floats.data());
}
BENCHMARK(BM_TweensOnly)->Unit(benchmark::kMicrosecond);

void BM_RoutinesOnly(benchmark::State& state) {
    TimeHalf half(0, RoutineCount);
    for (auto _ : state) {
        half.Frame();
        benchmark::DoNotOptimize(half.counter);
    }
}
BENCHMARK(BM_RoutinesOnly)->Unit(benchmark::kMicrosecond);

void BM_BaselineByHand(benchmark::State& state) {
    std::vector<float> floats(TweenCount, 0.0f);
    std::vector<double> durations(TweenCount);
    for (int i = 0; i < TweenCount; ++i) durations[i] = 0.5 + 0.01 * (i % 50);
    std::vector<double> due(RoutineCount / 2);
    for (int i = 0; i < RoutineCount / 2; ++i) due[i] = 0.05 + 0.002 * i;
    double time = 0;
    long counter = 0;
    for (auto _ : state) {
        time += Dt;
        for (int i = 0; i < TweenCount; ++i) {
            // The whole part counts finished passes and the fraction is the position in the
            // current one. At time 0.9 with duration 0.5, loops is 1.8: pass 1 is odd, so t = 0.8
            // is mirrored to 0.2.
            const double loops = time / durations[i];
            double t = loops - std::floor(loops);
            if (static_cast<long>(loops) % 2 == 1) t = 1 - t;
            const float e = pg::Evaluate(static_cast<pg::Ease>(i % 31), static_cast<float>(t));
            floats[i] = e;
        }
        // Stands for the routines that resume every frame, as one addition of 100.
        counter += RoutineCount / 2;
        for (double& d : due)
            if (time >= d) {
                // Advancing the due time rather than restarting from the current time stops
                // lateness from adding up. A frame is shorter than 0.1 s, so one check per frame
                // keeps pace.
                d += 0.1;
                ++counter;
            }
        benchmark::DoNotOptimize(floats.data());
        benchmark::DoNotOptimize(counter);
    }
}
BENCHMARK(BM_BaselineByHand)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
