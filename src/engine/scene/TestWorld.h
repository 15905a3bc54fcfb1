#pragma once
// A headless world for tests and tools: frames are advanced by hand with a fixed step.
#include "engine/World.h"

namespace pg {

class TestWorld : public World {
public:
    static constexpr float FrameTime = 1.0f / World::TargetFrameRate;

    void Frame(float dt = FrameTime) { RunFrame(dt); }
    void Frames(int count, float dt = FrameTime) {
        for (int i = 0; i < count; ++i) RunFrame(dt);
    }
    // Runs whole frames until at least `seconds` have passed.
    void RunFor(double seconds, float dt = FrameTime) {
        double end = Time() + seconds - 1e-9;
        while (Time() < end) RunFrame(dt);
    }
};

} // namespace pg
