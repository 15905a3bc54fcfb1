// The progress store: rebuilding the picture lists from a library of 5,000 entries and a
// "Progress" folder of 2,000 files (target: under 20 ms), and saving one record at a save point
// (report the median: the main thread's part, the record's bytes handed to the store's writer
// thread; `flush_ms` is the wait for that thread's atomic replace of the last one). Each is measured beside a baseline: the bare folder
// listing, and a plain write of the same bytes to a new file without flush or rename.
#include "data/progress/ProgressManager.h"
#include "data/storage/LoadingLocal.h"
#include "base/Log.h"
#include "engine/testing/RunUntilDone.h"
#include "platform/Files.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace pg;

namespace {

constexpr int kEntries = 5000;
constexpr int kFiles = 2000;

std::string KeyOf(int i) { return std::to_string(1643264137996LL + i * 1000LL); }

struct Fixture {
    std::filesystem::path root;
    ImageList images;
    ImageList own;

    Fixture() {
        Log::SetMinLevel(LogLevel::Error);
        root = std::filesystem::temp_directory_path() / ("pixelgem_bench_progress_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Progress");
        LoadingLocal::SetLocalPath(root);
        for (int i = 0; i < kEntries; ++i) {
            auto info = std::make_shared<ImageInfo>();
            info->Key = KeyOf(i);
            info->Complexity = ImageComplexity(i % 4);
            if (i % 25 == 0) {
                info->daily = true;
                char date[16];
                std::snprintf(date, sizeof date, "2023-%02d-%02d", 1 + i / 25 % 12, 1 + i % 28);
                info->dailyDate = date;
            }
            images.push_back(info);
        }
        for (int i = 0; i < 20; ++i) {
            auto info = std::make_shared<ImageInfo>();
            info->Key = "own_" + std::to_string(i);
            info->UserCreated = true;
            own.push_back(info);
        }
        // Every third picture has a file: 1,500 records and 500 markers.
        ImageProgressData record(KeyOf(0));
        record.Progress = ProgressGrid(40, 40);
        record.Started = true;
        files::Bytes bytes = record.ToBytes();
        for (int n = 0; n < kFiles; ++n) {
            std::string key = KeyOf(n * 2);
            if (n % 4 == 3) {
                std::ofstream(root / "Progress" / (key + ".cfs"));
            } else {
                std::ofstream(root / "Progress" / (key + ".sfs"), std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            }
        }
        Scheduler scheduler;
        ManualClock clock;
        auto task = ProgressManager::CreateProgressManager();
        RunUntilDone(task, scheduler, clock);
    }
    ~Fixture() {
        ProgressManager::DestroyInstance();
        std::filesystem::remove_all(root);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_UpdateLibrary(benchmark::State& state) {
    Fixture& f = Shared();
    ProgressManager& manager = *ProgressManager::Instance();
    for (auto _ : state) {
        manager.UpdateLibrary(f.images, &f.own);
        benchmark::DoNotOptimize(manager.GetInProgressImages().Count());
    }
    state.counters["in_progress"] = double(manager.GetInProgressImages().Count());
    state.counters["finished"] = double(manager.GetFinishedImages().Count());
}

void BM_BaselineListProgressFolder(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(files::ListFiles(f.root / "Progress"));
}

// One record of a 60 × 60 picture with its preview, saved as the game does at a save point.
ImageInfoPtr PrepareSaved(ProgressManager& manager) {
    ImageInfoPtr info = manager.GetImageInfo(KeyOf(1));
    ImageProgressPtr record = manager.GetImageProgressData(info->Key);
    record->Progress = ProgressGrid(60, 60);
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 30; ++y) record->SetPixel(x, y);
    record->UpdateProgress();
    return info;
}

void BM_SaveRecord(benchmark::State& state) {
    Fixture& f = Shared();
    ProgressManager& manager = *ProgressManager::Instance();
    manager.UpdateLibrary(f.images, &f.own);
    ImageInfoPtr info = PrepareSaved(manager);
    for (auto _ : state) manager.UpdateImageProgressAndSave(info);
    // The store's writer thread writes the file: wait for it before looking at its size.
    const auto flushStart = std::chrono::steady_clock::now();
    manager.Flush();
    state.counters["flush_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - flushStart).count();
    std::error_code error;
    const auto bytes = std::filesystem::file_size(f.root / "Progress" / (info->Key + ".sfs"), error);
    if (error) state.SkipWithError(("the record was not written: " + error.message()).c_str());
    else state.counters["bytes"] = double(bytes);
}

void BM_BaselinePlainWrite(benchmark::State& state) {
    Fixture& f = Shared();
    ProgressManager& manager = *ProgressManager::Instance();
    manager.UpdateLibrary(f.images, &f.own);
    ImageInfoPtr info = PrepareSaved(manager);
    files::Bytes bytes = manager.GetImageProgressData(info->Key)->ToBytes();
    std::filesystem::path path = f.root / "plain.sfs";
    for (auto _ : state) {
        // A new file each time: truncating in place makes the file system flush (as a rename over
        // the old file does), which would hide what the flush costs.
        std::filesystem::remove(path);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}

} // namespace

BENCHMARK(BM_UpdateLibrary)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BaselineListProgressFolder)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveRecord)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BaselinePlainWrite)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
