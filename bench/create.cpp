// Photo pictures: colour reduction at the largest slider value and the scale-and-crop of a camera
// frame, each beside a plain pass over the same bytes; and whole frames of the creation window
// with its live preview at the largest slider value (SDL backend, software renderer, 540 × 960)
// beside the bare backend's frame. Run under `taskset -c 0,1` for the two-core figures.
#include "BenchBackend.h"
#include "backend/SdlApp.h"
#include "create/CreatePictureWindow.h"
#include "create/TextureExtensions.h"
#include "create/WebCameraTools.h"
#include "platform/Files.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/ImageScale.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "services/windows/WindowManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <numeric>

using namespace pg;
using pg::bench::MakeCanvas;
using pg::bench::OpenApp;

namespace {

// The test photo scaled to a camera frame, so the quantiser sees real colours.
Image Frame(int w, int h) {
    auto bytes = files::ReadAll(std::string(PIXELGEM_SOURCE_DIR) + "/tests/create/photos/chelsea.png");
    if (!bytes) return Image(w, h, {90, 120, 200, 255});
    auto photo = image::Decode(*bytes);
    return photo ? image::Scale(*photo, w, h) : Image(w, h);
}

void BM_ReduceColors80x40(benchmark::State& state) {
    Image square = WebCameraTools::RenderToTextureWithRescale(Frame(1280, 720), 80);
    const std::vector<std::uint8_t> source = TextureExtensions::ConvertColorsToBytes(square);
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        bytes = source;
        TextureExtensions::ReduceColors(bytes, 80, 80, 40);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReduceColors80x40)->Unit(benchmark::kMicrosecond);

// Baseline: copy the same buffer and touch every byte once.
void BM_PlainPass80x80(benchmark::State& state) {
    Image square = WebCameraTools::RenderToTextureWithRescale(Frame(1280, 720), 80);
    const std::vector<std::uint8_t> source = TextureExtensions::ConvertColorsToBytes(square);
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        bytes = source;
        for (auto& b : bytes) b = std::uint8_t(b ^ 1);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_PlainPass80x80)->Unit(benchmark::kMicrosecond);

// The whole preview step: scale and crop a 1280 × 720 frame to 80 and reduce it to 40 colours.
void BM_PreviewFrame1280x720(benchmark::State& state) {
    Image frame = Frame(1280, 720);
    for (auto _ : state) {
        Image square = WebCameraTools::RenderToTextureWithRescale(frame, 80);
        TextureExtensions::ReduceImageColors(square, 40);
        benchmark::DoNotOptimize(square.Pixels().data());
    }
}
BENCHMARK(BM_PreviewFrame1280x720)->Unit(benchmark::kMicrosecond);

void BM_ScaleAndCrop1280x720(benchmark::State& state) {
    Image frame = Frame(1280, 720);
    const int side = int(state.range(0));
    for (auto _ : state) {
        Image square = WebCameraTools::RenderToTextureWithRescale(frame, side);
        benchmark::DoNotOptimize(square.Pixels().data());
    }
}
BENCHMARK(BM_ScaleAndCrop1280x720)->Arg(40)->Arg(80)->Unit(benchmark::kMicrosecond);

// Baseline: one plain pass over the 1280 × 720 frame's bytes.
void BM_PlainPass1280x720(benchmark::State& state) {
    Image frame = Frame(1280, 720);
    for (auto _ : state) {
        auto px = frame.Pixels();
        std::uint32_t sum = std::accumulate(px.begin(), px.end(), std::uint32_t(0));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainPass1280x720)->Unit(benchmark::kMicrosecond);

// Baseline: a frame of the backend with one full-screen image that changes a little every frame,
// so every frame is drawn and presented.
void BM_BareBackendFrame(benchmark::State& state) {
    World world;
    auto app = OpenApp(world);
    auto& fill = MakeCanvas(world).AddComponent<ui::Image>();
    int f = 0;
    for (auto _ : state) {
        fill.Tint = Color(0.93f, 0.95f, ++f % 2 ? 0.98f : 0.97f, 1);
        app->Step(1.0 / 60);
    }
}
BENCHMARK(BM_BareBackendFrame)->Unit(benchmark::kMillisecond);

// The creation window running its live preview of a 1280 × 720 camera (a new frame every frame) at
// the largest slider value: scale and crop, reduction to 40 colours, texture upload and drawing.
void BM_LivePreviewFrame80x40(benchmark::State& state) {
    World world;
    auto app = OpenApp(world);
    GameObject& canvas = MakeCanvas(world);
    auto& manager = canvas.AddComponent<WindowManager>();
    Image first = Frame(1280, 720), second = image::Scale(first, 1280, 720, image::Filter::Point);
    for (int y = 0; y < 720; ++y) second.SetPixel(y, y, {255, 255, 255, 255}); // a different frame
    camera::RecordedCameraPlatform cameras({{{"bench", false, {{1280, 720}}}, {first, second}}});
    camera::FixedPermissions permissions;
    PhotoFlowContext context;
    context.Cameras = &cameras;
    context.Permissions = &permissions;
    context.Limits = PictureLimits::Make(10, 20, 80, 40, 8, 40);
    manager.RegisterTemplate(WindowManager::Templates::CreatePicture, [&context](GameObject& parent) -> BaseWindow& {
        return CreatePictureWindow::Create(parent, context);
    });
    auto* window = static_cast<CreatePictureWindow*>(manager.OpenCreatePictureWindow());
    for (int i = 0; i < 30; ++i) app->Step(1.0 / 60); // shown, camera running, loader gone
    window->webCameraController->slider->SetValue(context.Limits.FullSize);
    app->Step(1.0 / 60);
    if (!window->webCameraController->Camera() || !window->webCameraController->Camera()->Active() ||
        window->webCameraController->TakeImage().Width() != 80) {
        state.SkipWithError("the live preview is not running at 80 × 80");
        return;
    }
    for (auto _ : state) app->Step(1.0 / 60);
}
BENCHMARK(BM_LivePreviewFrame80x40)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
