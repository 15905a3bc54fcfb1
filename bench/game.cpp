// The painting screen's costs, headless with the SDL backend (software renderer, 540 × 960), each
// beside a baseline measured the same way in the same run (read the ratio):
// - a frame while dragging the stamp in a zone of a 100 × 100 picture whose neighbouring zones are
//   still under their film sheets, as on a picture just begun (median and worst frame), beside an
//   empty frame of the same window and beside the same drag with the selected number's pulse
//   stopped;
// - a frame of the overview of a 300 × 300 picture, beside the same empty frame;
// - opening the 100 × 100 picture (image to the first interactive frame), beside one empty frame;
// - a save point on the main thread (the record's preview and its bytes handed to the background
//   writer), beside the same save point writing its file durably itself and a plain write of the
//   same bytes.
#include "backend/SdlApp.h"
#include "engine/render/Camera.h"
#include "data/library/ImageInfo.h"
#include "data/progress/ProgressFiles.h"
#include "data/progress/ProgressManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "game/DiamandGameManager.h"
#include "game/GameScene.h"
#include "game/camera/CameraManager.h"
#include "game/grid/GridManager.h"
#include "game/overview/GroupController.h"
#include "game/pen/PenManager.h"
#include "game/tools/GameToolsManager.h"
#include "game/windows/GameWindow.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"
#include "services/ApplicationData.h"
#include "services/config/RemoteConfigService.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace pg;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A picture of `colours` diagonal bands, so every zone has several numbers.
TexturePtr Bands(int side, int colours) {
    std::vector<std::uint8_t> px(std::size_t(side * side * 4));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int k = ((x + y) / 7) % colours;
            std::uint8_t* p = &px[std::size_t((y * side + x) * 4)];
            p[0] = std::uint8_t(40 + 20 * k);
            p[1] = std::uint8_t(200 - 15 * k);
            p[2] = std::uint8_t(90 + 13 * k);
            p[3] = 255;
        }
    return Texture::Create(side, side, std::move(px), TextureFilter::Point);
}

struct Screen {
    TestWorld world;
    std::unique_ptr<backend::SdlApp> app;
    fs::path state = fs::temp_directory_path() / ("pixelgem_bench_game_" + std::to_string(::getpid()) + ".json");
    GameConfig config = GameConfig::LoadDefault();
    std::unique_ptr<remoteconfig::LocalRemoteConfig> remotePlatform;
    std::unique_ptr<RemoteConfigService> remote;
    std::unique_ptr<prefs::SqlitePreferenceStore> store = prefs::SqlitePreferenceStore::OpenInMemory();
    ManualWallClock clock{DateTime::FromParts(2024, 3, 13, 10, 0, 0, DateTimeKind::Utc)};
    std::unique_ptr<ApplicationData> appData;
    std::unique_ptr<GameToolsManager> tools;
    GameWindow* window = nullptr;
    GameScene scene;
    std::map<std::string, TexturePtr> pictures;

    explicit Screen(bool withGame = true) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        auto made = backend::SdlApp::Create(world, backend::AppOptions{});
        if (!made) std::abort();
        app = std::move(*made);
        GameObject& canvasObject = world.CreateUiObject("canvas");
        auto& canvas = canvasObject.AddComponent<ui::Canvas>();
        canvas.ReferenceResolution = {1080, 1920};
        canvas.Match = 0.5f;
        if (!withGame) {
            world.CreateObject("camera").AddComponent<Camera>();
            for (int i = 0; i < 3; ++i) app->Step(TestWorld::FrameTime);
            return;
        }
        remotePlatform = std::make_unique<remoteconfig::LocalRemoteConfig>(state);
        remote = std::make_unique<RemoteConfigService>(config, *remotePlatform);
        remote->InitializeNow();
        appData = std::make_unique<ApplicationData>(*store, clock, "3.0");
        appData->TutorShown.Set(true);
        appData->TutorialLevelComplited.Set(true);
        tools = std::make_unique<GameToolsManager>(*store, *remote);
        GameServices services;
        services.Store = store.get();
        services.Remote = remote.get();
        services.AppData = appData.get();
        services.Tools = tools.get();
        services.Clock = &clock;
        services.GetImage = [this](std::string key, GameServices::ImageCallback done) { done(pictures[key]); };
        // The game's own window: its scene, views and interface, as the player sees them.
        window = &GameWindow::Create(canvasObject, services);
        window->Object().SetActive(true);
        scene = window->Scene();
        app->Step(TestWorld::FrameTime);
    }
    ~Screen() { fs::remove(state); }

    // Opens the picture through the window (its loading routine, then the controller, with a new
    // record) and steps until the first interactive frame.
    std::shared_ptr<ImageProgressData> Open(const std::string& key) {
        auto info = std::make_shared<ImageInfo>();
        info->Key = key;
        window->Init(info, LevelStartSource::main);
        for (int i = 0; i < 600 && !window->Ready(); ++i) app->Step(TestWorld::FrameTime);
        if (!window->Ready()) std::abort();
        return window->Current().ImageProgressData;
    }
    void Run(double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) app->Step(TestWorld::FrameTime);
    }
};

// The main thread's processor time, which a busy machine does not inflate as it does wall time.
double ThreadCpuMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Wall-clock and processor time of each measured step.
struct Times {
    struct Mark {
        Clock::time_point Wall;
        double Cpu;
    };
    std::vector<double> Wall, Cpu;
    Mark Begin() const { return {Clock::now(), ThreadCpuMs()}; }
    void End(const Mark& m) {
        Wall.push_back(Ms(Clock::now() - m.Wall));
        Cpu.push_back(ThreadCpuMs() - m.Cpu);
    }
};

void Report(benchmark::State& state, const Times& times) {
    if (times.Wall.empty()) return;
    // BENCH_SLOW_FRAMES=MS lists the steps whose processor time is above MS.
    if (const char* slow = std::getenv("BENCH_SLOW_FRAMES"))
        for (std::size_t i = 0; i < times.Cpu.size(); ++i)
            if (times.Cpu[i] > std::atof(slow))
                std::fprintf(stderr, "  step %zu: %.2f ms wall, %.2f ms cpu\n", i, times.Wall[i], times.Cpu[i]);
    std::vector<double> ms = times.Wall, cpu = times.Cpu;
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["worst_ms"] = ms.back();
    state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
    state.counters["cpu_p99_ms"] = cpu[std::min(cpu.size() - 1, cpu.size() * 99 / 100)];
    state.counters["cpu_worst_ms"] = cpu.back();
}

// Times one frame of the screen per iteration. `everyFrame` draws and presents each frame even
// when nothing changed (the backend skips such frames otherwise); the count presented is given.
void TimeFrames(benchmark::State& state, Screen& s, bool everyFrame = false) {
    Times ms;
    const std::uint64_t drawn = s.app->FramesDrawn();
    for (auto _ : state) {
        if (everyFrame) s.app->RedrawNextFrame();
        auto t = ms.Begin();
        s.app->Step(TestWorld::FrameTime);
        ms.End(t);
    }
    state.counters["presented"] = double(s.app->FramesDrawn() - drawn);
    Report(state, ms);
}

// Baseline: a frame of the same window with nothing but a camera, cleared and presented each time.
void BM_EmptyFrame(benchmark::State& state) {
    Screen s(false);
    TimeFrames(state, s, true);
}

// A 100 × 100 picture just begun: a central zone open, its eight neighbours under their film
// sheets as the player sees them; the stamp is dragged to and fro over the zone, placing where it
// lands on its number. Argument 1: the selected number's cells pulse, as in the game; 0: the pulse
// is stopped (the highlight holds still), beside it.
void BM_DragInZone(benchmark::State& state) {
    const bool pulse = state.range(0) != 0;
    Screen s;
    s.pictures["p"] = Bands(100, 10);
    auto record = s.Open("p");
    PageArea& area = s.scene.Game->Model().PageArea;
    PageInfo* centre = &area.Pages[area.Pages.size() / 2];
    const int index = centre->Index;
    s.scene.Game->OnClickGroup(index, true);
    s.Run(0.5);
    if (!pulse) s.world.Tweens().KillTarget(s.scene.Grid);
    Camera& cam = *s.scene.GameCamera;
    const Vec3 p = s.scene.Pen->Object().GetTransform().Position();
    const Vec3 a3 = cam.WorldToScreenPoint(p);
    const Vec2 a{a3.x, a3.y};
    s.world.Input().Push(PointerInput{PointerAction::Down, a});
    s.app->Step(TestWorld::FrameTime);
    Times ms;
    int i = 0;
    for (auto _ : state) {
        const float t = float(i++ % 120) / 120.0f;
        const Vec2 at = a + Vec2(std::sin(t * 6.2832f) * 160, std::cos(t * 6.2832f * 2) * 120);
        s.world.Input().Push(PointerInput{PointerAction::Move, at});
        auto t0 = ms.Begin();
        s.app->Step(TestWorld::FrameTime);
        ms.End(t0);
    }
    state.counters["placed"] = double(record->Progress->FilledCount());
    Report(state, ms);
}

// The overview of a 300 × 300 picture.
void BM_Overview300(benchmark::State& state) {
    Screen s;
    s.pictures["big"] = Bands(300, 24);
    s.Open("big");
    s.Run(0.5);
    TimeFrames(state, s);
}

// Where the playable bound comes from: the overview's frames and the opening of square pictures
// of a few sides, the bound (256) among them.
void BM_OverviewSide(benchmark::State& state) {
    const int side = int(state.range(0));
    Screen s;
    s.pictures["big"] = Bands(side, 24);
    s.Open("big");
    s.Run(0.5);
    TimeFrames(state, s);
}

void BM_OpenSide(benchmark::State& state) {
    const int side = int(state.range(0));
    Screen s;
    s.pictures["p"] = Bands(side, 24);
    Times ms;
    for (auto _ : state) {
        auto t = ms.Begin();
        s.Open("p");
        ms.End(t);
    }
    Report(state, ms);
}

// From the image to the first interactive frame of a 100 × 100 picture.
void BM_Open100(benchmark::State& state) {
    Screen s;
    s.pictures["p"] = Bands(100, 10);
    Times ms;
    for (auto _ : state) {
        auto t = ms.Begin();
        s.Open("p");
        ms.End(t);
    }
    Report(state, ms);
}

fs::path BenchFolder() {
    fs::path dir = fs::temp_directory_path() / ("pixelgem_bench_save_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Progress");
    paths::SetPrivateFolder(dir);
    return dir;
}

std::shared_ptr<ImageProgressData> HalfPainted() {
    auto record = std::make_shared<ImageProgressData>("save");
    record->Progress = ProgressGrid(100, 100);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 50; ++y) record->Progress->Set(x, y, true);
    return record;
}

// A save point as the game makes it, on the main thread: the record's state and preview, then the
// store files the picture and takes its bytes; the durable write runs on the store's background
// writer (a newer save of the picture replaces one that has not begun).
void BM_SavePoint(benchmark::State& state) {
    fs::path dir = BenchFolder();
    auto created = ProgressManager::CreateProgressManager();
    ProgressManager& store = *ProgressManager::Instance();
    auto info = std::make_shared<ImageInfo>();
    info->Key = "save";
    store.UpdateLibrary({info}, nullptr);
    auto record = store.GetImageProgressData("save");
    *record = *HalfPainted();
    Times ms;
    for (auto _ : state) {
        auto t = ms.Begin();
        record->UpdateProgress();
        store.UpdateImageProgressAndSave(info);
        ms.End(t);
    }
    auto flushStart = Clock::now();
    store.Flush();
    state.counters["flush_ms"] = Ms(Clock::now() - flushStart);
    state.counters["written"] = double(store.WriteTotals().Written);
    Report(state, ms);
    ProgressManager::DestroyInstance();
    fs::remove_all(dir);
}

// Beside it: the same save point with the file written durably on the calling thread (temporary
// file, flush to disk, rename, flush of the folder), as the main thread did before the writer.
void BM_SavePointWrittenHere(benchmark::State& state) {
    fs::path dir = BenchFolder();
    auto record = HalfPainted();
    Times ms;
    for (auto _ : state) {
        auto t = ms.Begin();
        record->UpdateProgress();
        (void)progress::WriteLive(*record);
        ms.End(t);
    }
    Report(state, ms);
    fs::remove_all(dir);
}

// Baseline: the same bytes written with a plain stream, neither flushed to disk nor renamed.
void BM_PlainWrite(benchmark::State& state) {
    fs::path dir = BenchFolder();
    auto record = HalfPainted();
    record->UpdateProgress();
    const auto bytes = record->ToBytes();
    Times ms;
    for (auto _ : state) {
        auto t = ms.Begin();
        std::ofstream(dir / "plain.bin", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                std::streamsize(bytes.size()));
        ms.End(t);
    }
    Report(state, ms);
    fs::remove_all(dir);
}

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_DragInZone)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_Overview300)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Open100)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OverviewSide)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_OpenSide)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SavePoint)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_SavePointWrittenHere)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

BENCHMARK_MAIN();
