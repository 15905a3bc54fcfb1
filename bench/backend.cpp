// Drawing a painting screen with the SDL backend, headless (software renderer, 540 × 960): a
// 100 × 100 board as two textured quads, 300 cell views and 2,000 diamond sprites. The world's
// frame (draw-list build) and the backend's drawing are timed apart and together; the figure to
// read is the median of the repetitions. The camera looks at the board from straight above
// (the board stays a rectangle on screen) or tilted (every quad is drawn as triangles).
#include "backend/SdlApp.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TestWorld.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace pg;

namespace {

constexpr int Side = 100;
constexpr float Cell = 0.1f; // world units per cell

TexturePtr Checker(int side, Color a, Color b, TextureFilter filter) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            Color c = (x + y) % 2 ? a : b;
            px.insert(px.end(), {std::uint8_t(c.r * 255), std::uint8_t(c.g * 255), std::uint8_t(c.b * 255), 255});
        }
    return Texture::Create(side, side, px, filter);
}

struct Board {
    TestWorld world;
    std::unique_ptr<backend::SdlApp> app;

    explicit Board(bool tilted) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        auto made = backend::SdlApp::Create(world, backend::AppOptions{});
        if (!made) std::abort();
        app = std::move(*made);

        GameObject& cam = world.CreateObject("camera");
        cam.GetTransform().SetPosition(tilted ? Vec3(5, 12, 13) : Vec3(5, 16, 5.001f));
        cam.GetTransform().LookAt({5, 0, 5});
        cam.AddComponent<Camera>();

        // The picture's background and origin images: one quad each over the whole board.
        for (int i = 0; i < 2; ++i) {
            GameObject& quad = world.CreateObject(i ? "origin" : "background");
            quad.GetTransform().SetPosition({0, 0.001f * i, 0});
            auto& r = quad.AddComponent<MeshRenderer>();
            r.Geometry = Mesh::QuadXZ(Side * Cell, Side * Cell);
            r.Material = Material::Create(Color(1, 1, 1, i ? 0.5f : 1),
                                          Checker(Side, Color(0.8f, 0.8f, 0.8f, 1), colors::White, TextureFilter::Point));
            r.SortingOrder = i;
        }
        auto digits = Sprite::FromTexture(Checker(32, Color(0.2f, 0.2f, 0.2f, 1), Color(0.9f, 0.9f, 0.9f, 1), TextureFilter::Bilinear), 320);
        auto diamond = Sprite::FromTexture(Checker(32, Color(0.9f, 0.3f, 0.5f, 1), Color(1, 0.6f, 0.8f, 1), TextureFilter::Bilinear), 320);
        // The cell views of the open zone and its neighbours.
        for (int i = 0; i < 300; ++i) {
            GameObject& o = world.CreateObject("cell");
            o.GetTransform().SetPosition({(30 + i % 20) * Cell + Cell / 2, 0.01f, (30 + i / 20) * Cell + Cell / 2});
            o.GetTransform().SetLocalEulerAngles({-90, 0, 0});
            auto& r = o.AddComponent<SpriteRenderer>();
            r.Image = digits;
            r.SortingOrder = 2;
        }
        // Placed diamonds.
        for (int i = 0; i < 2000; ++i) {
            GameObject& o = world.CreateObject("diamond");
            o.GetTransform().SetPosition({(i % Side) * Cell + Cell / 2, 0.02f, (i / Side) * Cell + Cell / 2});
            o.GetTransform().SetLocalEulerAngles({-90, 0, 0});
            auto& r = o.AddComponent<SpriteRenderer>();
            r.Image = diamond;
            r.SortingOrder = 3;
        }
        for (int i = 0; i < 3; ++i) app->Step(TestWorld::FrameTime);
    }
};

void BM_BoardWorldFrame(benchmark::State& state) {
    Board b(state.range(0) != 0);
    for (auto _ : state) b.world.Frame();
    state.counters["draw_commands"] = double(b.world.LastDrawList().CommandCount());
    state.counters["vertices"] = double(b.world.LastDrawList().Vertices.size());
}

void BM_BoardBackendDraw(benchmark::State& state) {
    Board b(state.range(0) != 0);
    for (auto _ : state) b.app->Device().Draw(b.world.LastDrawList());
}

// The whole frame, drawn and presented every time (the backend would skip a frame whose draw list
// did not change, and this scene holds still).
void BM_BoardWholeFrame(benchmark::State& state) {
    Board b(state.range(0) != 0);
    const std::uint64_t drawn = b.app->FramesDrawn();
    for (auto _ : state) {
        b.app->RedrawNextFrame();
        b.app->Step(TestWorld::FrameTime);
    }
    state.counters["presented"] = double(b.app->FramesDrawn() - drawn);
}

// Argument: 0 = camera straight above, 1 = tilted.
BENCHMARK(BM_BoardWorldFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BoardBackendDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BoardWholeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
