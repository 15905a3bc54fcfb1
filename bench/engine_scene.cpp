// Frame cost of the engine itself: updates, routines, tweens, late updates and the draw-list
// build with 2,000 live objects (1,000 sprites in 3D, 1,000 interface elements), with and
// without 200 routines and 500 running tweens, headless.
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ObjectTweens.h"
#include "engine/scene/TestWorld.h"
#include "engine/time/Routines.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <benchmark/benchmark.h>

using namespace pg;

namespace {

// A component that does a little work every frame, like most game components.
class Spinner : public Component {
public:
    // Degrees per second: Update scales it by the frame time, so at dt = 1/60 s one step is 0.5
    // degrees.
    float Speed = 30;

protected:
    void Update(float dt) override {
        Transform& t = Object().GetTransform();
        // The step is multiplied on the right, so the turn is about the object's own Y axis, not
        // the board's, although the sprites are pitched by -90 degrees.
        t.SetLocalRotation(t.LocalRotation() * glm::angleAxis(glm::radians(Speed * dt), Vec3(0, 1, 0)));
    }
};

// Loops until its owner drops it. The counter is held by reference, so it must outlive the
// routine.
Task<> Ticker(int& counter) {
    for (;;) {
        co_await NextFrame();
        ++counter;
    }
}

struct Scene {
    TestWorld world;
    int ticks = 0;

    // Routines take the board's children from the front and tweens from the back, so neither
    // argument may exceed 1000. With 200 and 500 the two sets, 0 to 199 and 500 to 999, do not
    // overlap.
    Scene(int routines, int tweens) {
        GameObject& cam = world.CreateObject("camera");
        cam.GetTransform().SetPosition({0, 15, 21});
        cam.GetTransform().LookAt({0, 0, 0});
        cam.AddComponent<Camera>();
        auto sprite = Sprite::FromTexture(Texture::Solid(8, 8, colors::White), 8);
        GameObject& board = world.CreateObject("board");
        for (int i = 0; i < 1000; ++i) {
            GameObject& o = world.CreateObject("diamond", &board);
            // The integer division picks the row: 40 columns by 25 rows, so i = 999 is column 39,
            // row 24, at x = 9.5, z = 6.
            o.GetTransform().SetLocalPosition({float(i % 40) * 0.5f - 10, 0.1f, float(i / 40) * 0.5f - 6});
            o.GetTransform().SetLocalEulerAngles({-90, 0, 0});
            auto& r = o.AddComponent<SpriteRenderer>();
            r.Image = sprite;
            r.Tint = Color(float(i % 7) / 7, 0.5f, 0.5f, 1);
            if (i % 2 == 0) o.AddComponent<Spinner>();
        }
        GameObject& canvas = world.CreateUiObject("canvas");
        canvas.AddComponent<ui::Canvas>();
        for (int i = 0; i < 100; ++i) {
            GameObject& panel = world.CreateUiObject("panel", &canvas);
            panel.Rect()->SetAnchoredPosition({float(i % 10) * 100 - 450, float(i / 10) * 180 - 800});
            panel.AddComponent<ui::Image>().Sprite = sprite;
            for (int k = 0; k < 9; ++k) {
                GameObject& child = world.CreateUiObject("item", &panel);
                child.Rect()->SetSizeDelta({20, 20});
                child.Rect()->SetAnchoredPosition({float(k % 3) * 25 - 25, float(k / 3) * 25 - 25});
                // k = 4 is the middle of the 3 × 3 block, at offset (0, 0). Each panel thus holds
                // one text and eight images, ten elements with itself.
                if (k == 4) child.AddComponent<ui::Text>().Content = "12";
                else child.AddComponent<ui::Image>().Tint = Color(1, 1, 1, 0.5f);
            }
        }
        for (int i = 0; i < routines; ++i) StartRoutine(board.Child(i)->Life(), Ticker(ticks));
        for (int i = 0; i < tweens; ++i) {
            GameObject& o = *board.Child(999 - i);
            // Endless yoyo loops keep the tween count constant however many iterations the
            // benchmark runs.
            TweenLocalPosition(o, o.GetTransform().LocalPosition() + Vec3(0, 1, 0),
                               TweenOptions(0.7).Ease(Ease::InOutSine).Loops(TweenOptions::Endless, LoopType::Yoyo));
        }
        // Frames run here, before the timed loop, keep first-frame work out of the figure.
        world.Frames(2);
    }
};

void BM_EngineFrame(benchmark::State& state) {
    Scene scene(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) scene.world.Frame();
    // Read after the loop, so these describe the last frame's draw list and add nothing to the
    // time.
    state.counters["draw_commands"] = double(scene.world.LastDrawList().CommandCount());
    state.counters["vertices"] = double(scene.world.LastDrawList().Vertices.size());
}
// Arguments: routines, tweens.
BENCHMARK(BM_EngineFrame)->Args({0, 0})->Args({200, 500})->Unit(benchmark::kMicrosecond);

// The baseline beside it: the same frame loop over an empty world.
void BM_EmptyFrame(benchmark::State& state) {
    TestWorld world;
    for (auto _ : state) world.Frame();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
