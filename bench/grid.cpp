// A 300 × 300 board drawn by one GridRenderer, headless (draw-list build only): a frame where one
// cell changes (one chunk rebuilt) beside one where nothing changes and one where every chunk is
// rebuilt, for the whole board in view and zoomed on a 20 × 20 zone.
#include "engine/render/Camera.h"
#include "engine/render/GridRenderer.h"
#include "engine/scene/TestWorld.h"

#include <benchmark/benchmark.h>

using namespace pg;

namespace {

constexpr int Side = 300;

// Ten digits of 10 × 16 pixels at one size, enough to build real number quads.
DigitAtlas Digits() {
    DigitAtlas atlas;
    atlas.Texture = Texture::Solid(128, 32, colors::White);
    DigitSize& size = atlas.Sizes.emplace_back();
    size.PixelSize = 16;
    size.Ascent = 16;
    for (int d = 0; d < 10; ++d) size.Digits[d] = {{{d * 10.0f, 0}, {d * 10.0f + 10, 16}}, {0, 0}, 10};
    return atlas;
}

struct Board {
    TestWorld world;
    GridRenderer* grid = nullptr;
    DigitAtlas atlas = Digits();
    int changes = 0;

    explicit Board(bool zoomed) {
        world.SetScreenSize({540, 960});
        GameObject& cam = world.CreateObject("camera");
        auto& camera = cam.AddComponent<Camera>();
        camera.Mode = Projection::Orthographic;
        float cs = 0.1f;
        if (zoomed) {
            cam.GetTransform().SetPosition({150 * cs, 150 * cs, 10});
            camera.OrthographicSize = 10 * cs / 0.5625f; // 20 cells across the width
        } else {
            cam.GetTransform().SetPosition({150 * cs, 150 * cs, 10});
            camera.OrthographicSize = 150 * cs / 0.5625f;
        }
        grid = &world.CreateObject("board").AddComponent<GridRenderer>();
        grid->Digits = &atlas;
        grid->Style.Diamond = Sprite::FromTexture(Texture::Solid(16, 16, colors::White));
        grid->Resize(Side, Side);
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) {
                GridCell c;
                c.Background = Color(0.9f, 0.9f, float(x % 5) / 5, 1);
                c.Number = 1 + (x * 7 + y * 3) % 40;
                c.HasDiamond = (x + y) % 3 == 0;
                grid->SetCell(x, y, c);
            }
        world.Frames(2);
    }
    void ChangeOneCell() {
        GridCell c = grid->Cell(150, 150);
        c.HasDiamond = !c.HasDiamond;
        c.Background.b = float(++changes % 5) / 5;
        grid->SetCell(150, 150, c);
    }
};

// Argument: 0 = whole board in view, 1 = zoomed on 20 × 20 cells.
void BM_GridOneCellChanged(benchmark::State& state) {
    Board b(state.range(0) != 0);
    std::uint64_t builds = b.grid->ChunkBuilds();
    for (auto _ : state) {
        b.ChangeOneCell();
        b.world.Frame();
    }
    state.counters["chunk_builds_per_frame"] =
        benchmark::Counter(double(b.grid->ChunkBuilds() - builds) / double(state.iterations()));
    state.counters["drawn_chunks"] = double(b.grid->DrawnChunks());
    state.counters["vertices"] = double(b.world.LastDrawList().Vertices.size());
}
BENCHMARK(BM_GridOneCellChanged)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GridNothingChanged(benchmark::State& state) {
    Board b(state.range(0) != 0);
    for (auto _ : state) b.world.Frame();
}
BENCHMARK(BM_GridNothingChanged)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The baseline beside them: every chunk rebuilt each frame (as a style change does).
void BM_GridEveryChunkRebuilt(benchmark::State& state) {
    Board b(state.range(0) != 0);
    for (auto _ : state) {
        b.grid->Style.NumberHeight = b.grid->Style.NumberHeight == 0.55f ? 0.5f : 0.55f;
        b.world.Frame();
    }
}
BENCHMARK(BM_GridEveryChunkRebuilt)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
