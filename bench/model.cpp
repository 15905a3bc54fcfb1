// Building the picture model, reading and writing progress records, and filling cells.
#include "model/ImageProgressData.h"
#include "model/SourceImageHelper.h"

#include <benchmark/benchmark.h>

using namespace pg;

namespace {

// A side × side picture with `colours` distinct colours scattered over it.
Image Picture(int side, int colours) {
    Image img(side, side);
    // The seed is fixed, so the picture is the same on every run and timings can be compared.
    std::uint32_t state = 12345;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            state = state * 1664525u + 1013904223u;
            // The index comes from the upper 16 bits, because the low bits of a generator modulo
            // 2^32 repeat after short periods.
            int k = int((state >> 16) % std::uint32_t(colours));
            // Channels wrap at 256, but red alone keeps up to 43 colours apart. With 40 colours
            // the last index, 39, gives (234, 138, 173), since 39 * 11 = 429 wraps to 173.
            img.SetPixel(x, y, {std::uint8_t(k * 6), std::uint8_t(255 - k * 3), std::uint8_t(k * 11), 255});
        }
    return img;
}

// The library multiplies the cell count by the iterations, divides by the time and inverts the
// result, which leaves seconds per cell. A 100 × 100 picture handled in 1 ms reads as 100 ns.
void PerCell(benchmark::State& state, std::int64_t cells) {
    state.counters["per_cell"] =
        benchmark::Counter(double(cells), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GetImageInfo(benchmark::State& state) {
    const int side = int(state.range(0));
    Image img = Picture(side, 40);
    ProgressGrid grid(side, side);
    // 31 and 17 leave 1 and 2 modulo 5, so a cell is filled when x + 2y divides by 5, as at (3,
    // 1). That is one cell in five.
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) grid.Set(x, y, (x * 31 + y * 17) % 5 == 0);
    for (auto _ : state) {
        ImageViewInfo info = SourceImageHelper::GetImageInfo(img, grid, {10, 20}, {20, 10});
        benchmark::DoNotOptimize(info.ColorsMas.data());
    }
    PerCell(state, std::int64_t(side) * side);
}
BENCHMARK(BM_GetImageInfo)->Arg(100)->Arg(300);

// Baseline: touching every pixel once in the same column-by-column order, nothing else.
void BM_Baseline_ReadEveryPixel(benchmark::State& state) {
    const int side = int(state.range(0));
    Image img = Picture(side, 40);
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y) sum += img.GetPixel(x, y).Packed();
        benchmark::DoNotOptimize(sum);
    }
    PerCell(state, std::int64_t(side) * side);
}
BENCHMARK(BM_Baseline_ReadEveryPixel)->Arg(100)->Arg(300);

ImageProgressData RecordWithPreview(int side) {
    ImageProgressData data("picture_100");
    data.Progress.emplace(side, side);
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            if ((x + y) % 3 == 0) data.Progress->Set(x, y, true);
    data.UpdateProgress();
    data.InitNumTime(40);
    // The 50 zones share 40 numbers: zone 39 uses number 40 and zone 40 starts again at 1,
    // matching the 40 passed to InitNumTime.
    for (int zone = 0; zone < 50; ++zone) data.GetZoneStamps(zone).GetNumberStamps(zone % 40 + 1).amount1x1 = zone;
    data.GetStampsAmount().amount1x1 = 300;
    return data;
}

void BM_RecordWrite(benchmark::State& state) {
    // Built before the loop, so only the encoding and the release of its output are timed.
    ImageProgressData data = RecordWithPreview(100);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto out = data.ToBytes();
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["record_bytes"] = double(bytes);
}
BENCHMARK(BM_RecordWrite)->Unit(benchmark::kMicrosecond);

void BM_RecordRead(benchmark::State& state) {
    auto bytes = RecordWithPreview(100).ToBytes();
    for (auto _ : state) {
        auto data = ImageProgressData::FromBytes(bytes);
        benchmark::DoNotOptimize(data.Ok());
    }
}
BENCHMARK(BM_RecordRead)->Unit(benchmark::kMicrosecond);

// Baseline: copying the record's bytes once.
void BM_Baseline_CopyRecordBytes(benchmark::State& state) {
    auto bytes = RecordWithPreview(100).ToBytes();
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(bytes);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_Baseline_CopyRecordBytes)->Unit(benchmark::kMicrosecond);

// SetPixel on a 300 × 300 grid filled to range(0) percent. Each step fills an open cell and
// clears it again, so the fill level stays put.
void BM_SetPixel(benchmark::State& state) {
    constexpr int side = 300;
    ImageProgressData data("big");
    data.Progress.emplace(side, side);
    const int percent = int(state.range(0));
    std::vector<std::pair<int, int>> open;
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) {
            // As side is a multiple of 100, the test comes down to y % 100 < percent. At 90 only
            // the rows with y % 100 from 90 to 99 stay open, 9,000 of 90,000 cells. The percentage
            // must stay below 100, because the loop reads open[0] straight away.
            if ((x * side + y) % 100 < percent) data.Progress->Set(x, y, true);
            else open.emplace_back(x, y);
        }
    std::size_t i = 0;
    for (auto _ : state) {
        auto [x, y] = open[i];
        benchmark::DoNotOptimize(data.SetPixel(x, y));
        // This clear is inside the timed loop, so the figure covers both steps.
        data.Progress->Set(x, y, false);
        if (++i == open.size()) i = 0;
    }
}
BENCHMARK(BM_SetPixel)->Arg(0)->Arg(90);

} // namespace

BENCHMARK_MAIN();
