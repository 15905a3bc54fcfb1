// Frame cost of the scenes the painting and menu screens are made of, headless with the SDL
// backend (software renderer, 540 × 960): the world's frame (update and draw-list build) plus the
// backend's drawing of it. Read the median of the repetitions; run pinned to two cores
// (taskset -c 0,1) and beside the same program built from the commit to compare with.
//
//   BM_NumberedBoard/side/visible   a side × side board of coloured, numbered cells as interface
//                                   objects, zoomed so that `visible` cells fill the screen's width
//   BM_GridBoard/side/visible       the same board drawn by one GridRenderer under a camera
// Both boards move by a pixel each frame (a slow pan), so every frame is drawn.
//   BM_GridCellChange/side/visible  the grid board still, one cell changed a frame
//   BM_Thumbnails/filter            4,000 captioned thumbnails in a scroll area, 24 on screen, moving
//   BM_TextureChange/whole          one changed pixel of a 300 × 300 texture drawn: the upload
//
// Scenes are left alive at the end: tearing tens of thousands of objects down is not what is
// measured, and the process ends right after.
#include "backend/SdlApp.h"
#include "engine/render/Camera.h"
#include "engine/render/GridRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/Text.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace pg;

namespace {

struct Screen {
    TestWorld world;
    std::unique_ptr<backend::SdlApp> app;
    GameObject* canvas = nullptr;

    Screen() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        backend::AppOptions options;
        options.Audio = false;
        auto made = backend::SdlApp::Create(world, options);
        if (!made) std::abort();
        app = std::move(*made);
        canvas = &world.CreateUiObject("canvas");
        auto& c = canvas->AddComponent<ui::Canvas>();
        c.Scaling = ui::ScaleMode::ConstantPixelSize;
    }
    void Frame() { app->Step(TestWorld::FrameTime); }
};

Color CellColor(int i) {
    static const Color palette[] = {{0.95f, 0.75f, 0.8f, 1}, {0.7f, 0.85f, 0.95f, 1}, {0.8f, 0.95f, 0.75f, 1},
                                    {0.98f, 0.9f, 0.6f, 1},  {0.85f, 0.78f, 0.95f, 1}, {0.9f, 0.9f, 0.9f, 1}};
    return palette[i % 6];
}

// The board as interface cells: a coloured square and its number each.
struct NumberedBoard : Screen {
    GameObject* boardObject = nullptr;
    int frame = 0;
    NumberedBoard(int side, int visible) {
        float cell = 540.0f / float(visible);
        GameObject& board = world.CreateUiObject("board", canvas);
        boardObject = &board;
        board.Rect()->SetSizeDelta({cell * side, cell * side});
        // The zone in view sits in the board's middle.
        board.Rect()->SetAnchoredPosition({0, 0});
        auto white = Sprite::FromTexture(Texture::Solid(4, 4, colors::White), 100);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                GameObject& o = world.CreateUiObject("cell", &board);
                RectTransform& r = *o.Rect();
                r.SetAnchors({0, 0}, {0, 0});
                r.SetPivot({0, 0});
                r.SetSizeDelta({cell, cell});
                r.SetAnchoredPosition({x * cell, y * cell});
                int number = (x * 7 + y * 3) % 24 + 1;
                auto& image = o.AddComponent<ui::Image>();
                image.Sprite = white;
                image.Tint = CellColor(number);
                GameObject& label = world.CreateUiObject("number", &o);
                label.Rect()->SetAnchors({0, 0}, {1, 1});
                label.Rect()->SetSizeDelta({0, 0});
                auto& text = label.AddComponent<ui::Text>();
                text.Content = std::to_string(number);
                text.FontSize = cell * 0.5f;
                text.Horizontal = ui::HAlign::Center;
                text.Vertical = ui::VAlign::Middle;
                text.Wrap = false;
                text.Tint = Color(0.3f, 0.3f, 0.35f, 1);
            }
        for (int i = 0; i < 3; ++i) Frame();
    }
};

void BM_NumberedBoard(benchmark::State& state) {
    auto* scene = new NumberedBoard(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        scene->boardObject->Rect()->SetAnchoredPosition({float(++scene->frame % 2), 0});
        scene->Frame();
    }
    state.counters["draw_commands"] = double(scene->world.LastDrawList().CommandCount());
}
// Arguments: board side, cells across the screen.
void BoardScenes(benchmark::internal::Benchmark* b) {
    b->Args({100, 20})->Args({100, 100})->Args({300, 300})->Unit(benchmark::kMillisecond)->Repetitions(5);
    b->ReportAggregatesOnly(true);
}
BENCHMARK(BM_NumberedBoard)->Apply(BoardScenes);

// The board as one grid renderer seen from straight above by an orthographic camera, numbered
// with the font's digit atlas.
struct GridBoard : Screen {
    Camera* camera = nullptr;
    GridRenderer* grid = nullptr;
    Vec3 centre;
    int frame = 0;
    GridBoard(int side, int visible) {
        constexpr float CellSize = 0.1f;
        GameObject& cam = world.CreateObject("camera");
        camera = &cam.AddComponent<Camera>();
        camera->Mode = Projection::Orthographic;
        // Half the screen's height in world units: `visible` cells across its width.
        camera->OrthographicSize = float(visible) * CellSize * 0.5f * (960.0f / 540.0f);
        camera->Background = Color(0.97f, 0.95f, 0.9f, 1);
        centre = {side * CellSize * 0.5f, side * CellSize * 0.5f, 10};
        cam.GetTransform().SetPosition(centre);
        grid = &world.CreateObject("board").AddComponent<GridRenderer>();
        grid->Style.CellSize = CellSize;
        grid->Digits = world.Fonts().Digits(0);
        grid->Resize(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                GridCell c;
                c.Number = (x * 7 + y * 3) % 24 + 1;
                c.Background = CellColor(c.Number);
                grid->SetCell(x, y, c);
            }
        for (int i = 0; i < 3; ++i) Frame();
    }
};

void BM_GridBoard(benchmark::State& state) {
    auto* scene = new GridBoard(int(state.range(0)), int(state.range(1)));
    float pixel = scene->camera->OrthographicSize * 2 / 960.0f;
    for (auto _ : state) {
        scene->camera->Object().GetTransform().SetPosition(scene->centre + Vec3(pixel * float(++scene->frame % 2), 0, 0));
        scene->Frame();
    }
    state.counters["draw_commands"] = double(scene->world.LastDrawList().CommandCount());
    state.counters["chunks"] = double(scene->grid->DrawnChunks());
}
BENCHMARK(BM_GridBoard)->Apply(BoardScenes);

// The grid board standing still while one cell changes each frame: its background texel goes up
// as a one-pixel rectangle and its chunk is rebuilt (quads and, seen straight on, its image).
void BM_GridCellChange(benchmark::State& state) {
    auto* scene = new GridBoard(int(state.range(0)), int(state.range(1)));
    GridRenderer& grid = *scene->grid;
    const int side = int(state.range(0));
    const std::uint64_t builds = grid.ChunkBuilds(), images = grid.ImageBuilds();
    const std::uint64_t uploaded = scene->app->Device().UploadedPixels();
    for (auto _ : state) {
        ++scene->frame;
        GridCell c = grid.Cell(side / 2, side / 2);
        c.Number = c.Number % 24 + 1;
        c.Background = CellColor(scene->frame);
        grid.SetCell(side / 2, side / 2, c);
        scene->Frame();
    }
    const double frames = double(state.iterations());
    state.counters["chunk_builds"] = double(grid.ChunkBuilds() - builds) / frames;
    state.counters["image_builds"] = double(grid.ImageBuilds() - images) / frames;
    state.counters["uploaded_px"] = double(scene->app->Device().UploadedPixels() - uploaded) / frames;
}
BENCHMARK(BM_GridCellChange)->Args({300, 300})->Args({300, 20})->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A library page: a grid of 4,000 thumbnails with captions in a clipped scroll area.
struct Thumbnails : Screen {
    GameObject* content = nullptr;
    float contentHeight = 0;
    int frame = 0;

    // Pictures of one pixel per cell are drawn point-filtered, as the library's thumbnails are;
    // bilinear is the smooth-picture case beside it.
    explicit Thumbnails(TextureFilter filter) {
        GameObject& view = world.CreateUiObject("view", canvas);
        view.Rect()->SetAnchors({0, 0}, {1, 1});
        view.Rect()->SetSizeDelta({0, 0});
        view.AddComponent<ui::RectMask>();
        auto& scroll = view.AddComponent<ui::ScrollArea>();
        content = &world.CreateUiObject("content", &view);
        scroll.Content = content;
        // 3 columns of 180 × 240 cells: 4 rows (and a part) of 960 pixels on screen, 24 started.
        constexpr int Count = 4000, Columns = 3;
        constexpr float W = 180, H = 240;
        contentHeight = float((Count + Columns - 1) / Columns) * H;
        RectTransform& cr = *content->Rect();
        cr.SetAnchors({0, 1}, {1, 1});
        cr.SetPivot({0.5f, 1});
        cr.SetSizeDelta({0, contentHeight});
        std::vector<SpritePtr> pictures;
        for (int i = 0; i < 40; ++i) {
            std::vector<std::uint8_t> px(64 * 64 * 4);
            for (int k = 0; k < 64 * 64; ++k) {
                Color c = CellColor(i + k / 512);
                px[k * 4] = std::uint8_t(c.r * 255), px[k * 4 + 1] = std::uint8_t(c.g * 255);
                px[k * 4 + 2] = std::uint8_t(c.b * 255), px[k * 4 + 3] = 255;
            }
            pictures.push_back(Sprite::FromTexture(Texture::Create(64, 64, px, filter), 100));
        }
        for (int i = 0; i < Count; ++i) {
            GameObject& item = world.CreateUiObject("thumb", content);
            RectTransform& r = *item.Rect();
            r.SetAnchors({0, 1}, {0, 1});
            r.SetPivot({0, 1});
            r.SetSizeDelta({W - 12, H - 12});
            r.SetAnchoredPosition({float(i % Columns) * W + 6, -float(i / Columns) * H - 6});
            GameObject& picture = world.CreateUiObject("picture", &item);
            picture.Rect()->SetAnchors({0, 0.2f}, {1, 1});
            picture.Rect()->SetSizeDelta({0, 0});
            picture.AddComponent<ui::Image>().Sprite = pictures[std::size_t(i) % pictures.size()];
            GameObject& caption = world.CreateUiObject("caption", &item);
            caption.Rect()->SetAnchors({0, 0}, {1, 0.2f});
            caption.Rect()->SetSizeDelta({0, 0});
            auto& text = caption.AddComponent<ui::Text>();
            text.Content = "Picture " + std::to_string(i + 1);
            text.FontSize = 24;
            text.Horizontal = ui::HAlign::Center;
            text.Vertical = ui::VAlign::Middle;
            text.Tint = Color(0.25f, 0.2f, 0.3f, 1);
        }
        for (int i = 0; i < 3; ++i) Frame();
    }
    void Scroll() {
        // Down by 7 pixels a frame over the first 30 rows, then back to the top.
        frame = (frame + 1) % 1000;
        content->Rect()->SetAnchoredPosition({0, float(frame) * 7});
        Frame();
    }
};

void BM_Thumbnails(benchmark::State& state) {
    auto* scene = new Thumbnails(state.range(0) ? TextureFilter::Bilinear : TextureFilter::Point);
    for (auto _ : state) scene->Scroll();
    state.counters["draw_commands"] = double(scene->world.LastDrawList().CommandCount());
}
// Argument: 0 = point-filtered pictures (the library's), 1 = bilinear.
BENCHMARK(BM_Thumbnails)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A 300 × 300 picture texture drawn into a small off-screen target, so the time is the upload:
// each frame changes one pixel (the whole image with argument 1) and draws.
void BM_TextureChange(benchmark::State& state) {
    auto* scene = new Screen();
    auto texture = Texture::Solid(300, 300, colors::White, TextureFilter::Point);
    DrawList list;
    DrawWriter out(list);
    out.BeginPass(RenderTarget::Create(8, 8), {8, 8});
    const Vec2 corners[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    out.AddQuad(texture, corners, {{0, 0}, {1, 1}}, colors::White);
    scene->app->Device().Draw(list);
    bool whole = state.range(0) != 0;
    std::vector<std::uint8_t> all = texture->Pixels();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        if (whole) {
            all[std::size_t(frame % 90000) * 4] = std::uint8_t(frame);
            texture->SetPixels(all);
        } else {
            texture->SetPixel(frame % 300, (frame / 300) % 300, CellColor(frame));
        }
        scene->app->Device().Draw(list);
    }
}
// Argument: 0 = one pixel changed, 1 = the whole image replaced.
BENCHMARK(BM_TextureChange)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
