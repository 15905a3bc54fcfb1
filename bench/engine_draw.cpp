// What the engine spends on large scenes, headless (no backend): building the draw list of 90,000
// sprite renderers, hiding and showing half of them, tearing down 18,000 objects one by one, and a
// frame of an interface of 4,000 captioned thumbnails in a scroll area (24 on screen) while it
// scrolls. Read the medians of the repetitions.
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/Text.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace pg;

namespace {

// A 300 × 300 field of small sprites seen from above, every one on screen.
struct Sprites {
    TestWorld world;
    std::vector<GameObject*> objects;

    explicit Sprites(int count) {
        GameObject& cam = world.CreateObject("camera");
        cam.GetTransform().SetPosition({15, 15, 52});
        cam.AddComponent<Camera>();
        auto sprite = Sprite::FromTexture(Texture::Solid(8, 8, colors::White), 80);
        for (int i = 0; i < count; ++i) {
            GameObject& o = world.CreateObject("diamond");
            o.GetTransform().SetPosition({float(i % 300) * 0.1f, float(i / 300) * 0.1f, 0});
            auto& r = o.AddComponent<SpriteRenderer>();
            r.Image = sprite;
            r.Tint = Color(float(i % 7) / 7, 0.5f, 0.5f, 1);
            objects.push_back(&o);
        }
        world.Frames(2);
    }
};

void BM_SpriteDrawList(benchmark::State& state) {
    Sprites s(90000);
    DrawList list;
    for (auto _ : state) {
        s.world.BuildDrawList(list);
        benchmark::DoNotOptimize(list.Vertices.data());
    }
    state.counters["vertices"] = double(list.Vertices.size());
}
BENCHMARK(BM_SpriteDrawList)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Hiding every other sprite and drawing the frame; they are shown again untimed.
void BM_HideHalfOfTheSprites(benchmark::State& state) {
    Sprites s(90000);
    for (auto _ : state) {
        for (std::size_t i = 0; i < s.objects.size(); i += 2) s.objects[i]->SetActive(false);
        s.world.Frame();
        state.PauseTiming();
        for (std::size_t i = 0; i < s.objects.size(); i += 2) s.objects[i]->SetActive(true);
        s.world.Frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HideHalfOfTheSprites)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 18,000 root objects with a renderer each, every one destroyed on its own in the same frame.
void BM_TearDownObjects(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Sprites>(18000);
        state.ResumeTiming();
        for (GameObject* o : s->objects) o->Destroy();
        s->world.Frame();
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TearDownObjects)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A menu page: 4,000 thumbnails with a caption each, three to a row in a masked scroll area.
struct Thumbnails {
    TestWorld world;
    ui::ScrollArea* scroll = nullptr;

    Thumbnails() {
        world.SetScreenSize({540, 960});
        GameObject& canvas = world.CreateUiObject("canvas");
        canvas.AddComponent<ui::Canvas>();
        GameObject& view = world.CreateUiObject("view", &canvas);
        view.Rect()->SetAnchors({0, 0}, {1, 1});
        view.Rect()->SetSizeDelta({0, 0});
        view.AddComponent<ui::RectMask>();
        view.AddComponent<ui::Image>().Tint = Color(0.95f, 0.95f, 0.95f, 1);
        GameObject& content = world.CreateUiObject("content", &view);
        content.Rect()->SetAnchors({0, 1}, {1, 1});
        content.Rect()->SetPivot({0.5f, 1});
        content.Rect()->SetSizeDelta({0, 0});
        auto& grid = content.AddComponent<ui::GridLayoutGroup>();
        grid.CellSize = {340, 230};
        grid.Spacing = {10, 10};
        grid.Columns = 3;
        grid.FitHeightToContent = true;
        scroll = &view.AddComponent<ui::ScrollArea>();
        scroll->Content = &content;
        auto picture = Sprite::FromTexture(Texture::Solid(64, 64, Color(0.8f, 0.6f, 0.7f, 1)));
        for (int i = 0; i < 4000; ++i) {
            GameObject& cell = world.CreateUiObject("thumbnail", &content);
            cell.AddComponent<ui::Image>().Sprite = picture;
            GameObject& caption = world.CreateUiObject("caption", &cell);
            caption.Rect()->SetAnchors({0, 0}, {1, 0});
            caption.Rect()->SetPivot({0.5f, 0});
            caption.Rect()->SetSizeDelta({0, 40});
            auto& text = caption.AddComponent<ui::Text>();
            text.Content = "Picture " + std::to_string(i + 1);
            text.FontSize = 28;
            text.Horizontal = ui::HAlign::Center;
        }
        world.Frames(2);
    }
};

void BM_ThumbnailsScrolling(benchmark::State& state) {
    Thumbnails t;
    int step = 0;
    for (auto _ : state) {
        t.scroll->SetVerticalNormalizedPosition(0.5f + 0.001f * float(step++ % 100));
        t.world.Frame();
    }
    state.counters["draw_commands"] = double(t.world.LastDrawList().CommandCount());
}
BENCHMARK(BM_ThumbnailsScrolling)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
