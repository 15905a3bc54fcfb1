#pragma once
// A headless world for tests and tools: frames are advanced by hand with a fixed step.
#include "engine/World.h"

#include <cmath>

namespace pg {

class TestWorld : public World {
public:
    static constexpr float FrameTime = 1.0f / World::TargetFrameRate;

    void Frame(float dt = FrameTime) { RunFrame(dt); }
    void Frames(int count, float dt = FrameTime) {
        for (int i = 0; i < count; ++i) RunFrame(dt);
    }
    // Pointer input as the backend would push it; each call runs one frame so it is routed.
    void PointerDown(Vec2 p) { Input().Push(PointerInput{PointerAction::Down, p}); Frame(); }
    void PointerMove(Vec2 p) { Input().Push(PointerInput{PointerAction::Move, p}); Frame(); }
    void PointerUp(Vec2 p) { Input().Push(PointerInput{PointerAction::Up, p}); Frame(); }
    void Tap(Vec2 p) { PointerDown(p); PointerUp(p); }
    // Press at `from`, move to `to` in `steps` frames, release there.
    void Drag(Vec2 from, Vec2 to, int steps = 10) {
        PointerDown(from);
        for (int i = 1; i <= steps; ++i) PointerMove(glm::mix(from, to, float(i) / steps));
        PointerUp(to);
    }
    void PressBack() { Input().Push(KeyInput{Key::Back, true}); Frame(); }

    // Runs whole frames until at least `seconds` of the world's clock have passed.
    void RunFor(double seconds, float dt = FrameTime) {
        Frames(int(std::ceil(seconds / dt - 1e-6)), dt);
    }
};

} // namespace pg
