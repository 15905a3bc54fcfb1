// Photo pictures: colour reduction at the largest slider value and the scale-and-crop of a camera
// frame, each beside a plain pass over the same bytes.
#include "create/TextureExtensions.h"
#include "create/WebCameraTools.h"
#include "platform/Files.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/ImageScale.h"

#include <benchmark/benchmark.h>

#include <numeric>

using namespace pg;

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

} // namespace

BENCHMARK_MAIN();
