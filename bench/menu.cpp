// The menu, headless with the SDL backend (software renderer, 540 × 960), timed as a tool run:
//
//   bench_menu grid N     flings the library grid of N synthetic pictures up and down (pointer
//                         drags with inertia) and prints the median and worst frame in ms, the
//                         frame of the bare backend (an empty canvas) beside it, and the
//                         resident memory at the end;
//   bench_menu startup    the real start-up (shipped library, offline, consent given) from the
//                         services' creation to the first frame on which the menu takes input,
//                         with every frame advancing 1/60 s as fast as it can (so the waits the
//                         sequence prescribes cost only their frames), beside the bare backend's
//                         time to its first frame.
// Run under `taskset -c 0,1` for the two-core figures.
#include "app/AppServices.h"
#include "app/startup/AppScenes.h"
#include "app/startup/MainManager.h"
#include "app/startup/SceneManager.h"
#include "BenchBackend.h"
#include "backend/SdlApp.h"
#include "data/content/DataManager.h"
#include "data/net/InternetManager.h"
#include "engine/World.h"
#include "engine/input/Pointer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "menu/DynamicLibrary.h"
#include "menu/MenuContext.h"
#include "menu/ThumbnailCache.h"
#include "platform/Paths.h"
#include "services/windows/WindowManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <ctime>
#include <string>
#include <unistd.h>

using namespace pg;
using pg::bench::MakeCanvas;
using pg::bench::OpenApp;
using Steady = std::chrono::steady_clock;

namespace {

double Ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long RssMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
    return -1;
}

// Pictures for the grid: every key gets a 40 × 40 picture of its own colours, made at once.
class SyntheticData final : public IDataManager {
public:
    void GetLibraryInfo(LibraryCallback) override {}
    void GetImage(std::string key, ImageCallback callback) override {
        std::uint32_t seed = std::uint32_t(std::hash<std::string>{}(key));
        std::vector<std::uint8_t> px(40 * 40 * 4);
        for (int i = 0; i < 40 * 40; ++i) {
            std::uint32_t v = seed ^ std::uint32_t(i / 97) * 2654435761u;
            px[i * 4] = std::uint8_t(v), px[i * 4 + 1] = std::uint8_t(v >> 8), px[i * 4 + 2] = std::uint8_t(v >> 16);
            px[i * 4 + 3] = 255;
        }
        callback(Texture::Create(40, 40, std::move(px), TextureFilter::Point));
    }
    Task<Result<void>> SaveImageAsync(std::string, files::Bytes) override { co_return Error("no storage"); }
    Task<> RemoveImageAsync(std::string) override { co_return; }
    void GetLockitInfo(LockitCallback) override {}
};

struct Stats {
    double Median = 0, Worst = 0;
};

Stats Summarise(std::vector<double> frames) {
    std::sort(frames.begin(), frames.end());
    return {frames[frames.size() / 2], frames.back()};
}

// The main thread's processor time in ms: unlike the wall clock it leaves out the time other
// programs on a shared machine take from it.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::vector<double> TimeFrames(backend::SdlApp& app, int frames, const std::function<void(int)>& beforeFrame,
                               std::vector<double>* cpu = nullptr) {
    std::vector<double> times;
    for (int f = 0; f < frames; ++f) {
        if (beforeFrame) beforeFrame(f);
        auto start = Steady::now();
        double cpuStart = ThreadCpuMs();
        app.Step(1.0 / 60);
        times.push_back(Ms(Steady::now() - start));
        if (cpu) cpu->push_back(ThreadCpuMs() - cpuStart);
    }
    return times;
}

int Grid(int count) {
    std::vector<double> bare, bareCpu, cpu;
    {
        World world;
        auto app = OpenApp(world);
        GameObject& canvas = MakeCanvas(world);
        auto& fill = canvas.AddComponent<ui::Image>();
        // The fill changes a little every frame, so every frame is drawn and presented.
        bare = TimeFrames(*app, 300, [&fill](int f) { fill.Tint = Color(0.93f, 0.95f, f % 2 ? 0.98f : 0.97f, 1); }, &bareCpu);
    }
    World world;
    auto app = OpenApp(world);
    GameObject& canvas = MakeCanvas(world);
    canvas.AddComponent<ui::Image>().Tint = Color(0.93f, 0.95f, 0.98f, 1);
    SyntheticData data;
    ThumbnailCache cache(&data);
    MenuContext context;
    context.Data = &data;
    GameObject& area = world.CreateUiObject("area", &canvas);
    area.Rect()->Stretch({0, 190}, {0, 170});
    DynamicLibrary& grid = DynamicLibrary::Create(area, context, cache, "grid", MenuWindowTabType::Library);
    ImageList images;
    for (int i = 0; i < count; ++i) {
        auto info = std::make_shared<ImageInfo>();
        info->Key = std::to_string(1700000000000LL + i);
        images.push_back(info);
    }
    grid.Initialize(images, LevelStartSource::main);
    TimeFrames(*app, 30, nullptr); // laid out, first thumbnails in
    // Flings: a quick drag up (or down), then the inertia runs out over the following frames.
    const int flingFrames = 90;
    std::vector<double> frames = TimeFrames(*app, 20 * flingFrames, [&](int f) {
        int phase = f % flingFrames;
        bool up = (f / flingFrames) % 4 != 3; // three flings down the list, one back up
        float y0 = up ? 800 : 300, y1 = up ? 300 : 800;
        if (phase == 0) app->InjectPointer(PointerAction::Down, 270, y0);
        else if (phase <= 6) app->InjectPointer(PointerAction::Move, 270, y0 + (y1 - y0) * phase / 6.0f);
        else if (phase == 7) app->InjectPointer(PointerAction::Up, 270, y1);
    }, &cpu);
    if (std::getenv("BENCH_SLOW_FRAMES"))
        for (std::size_t f = 0; f < frames.size(); ++f)
            if (cpu[f] > 8) std::printf("  slow frame %zu (fling phase %zu): %.2f ms wall, %.2f ms cpu\n", f, f % 90, frames[f], cpu[f]);
    Stats grid_ = Summarise(frames), bare_ = Summarise(bare);
    float scrolled = grid.Content()->Rect()->AnchoredPosition().y;
    std::printf("grid of %d pictures: median %.2f ms, worst %.2f ms over %zu frames (scrolled %.0f units, cache %zu/%zu)\n",
                count, grid_.Median, grid_.Worst, frames.size(), scrolled, cache.Size(), cache.Capacity());
    Stats gridCpu = Summarise(cpu), bareCpu_ = Summarise(bareCpu);
    std::printf("  main thread's processor time: median %.2f ms, worst %.2f ms\n", gridCpu.Median, gridCpu.Worst);
    std::printf("bare backend frame: median %.2f ms, worst %.2f ms (processor: median %.2f, worst %.2f)\n", bare_.Median,
                bare_.Worst, bareCpu_.Median, bareCpu_.Worst);
    std::printf("ratio median grid / bare: %.2f\n", grid_.Median / std::max(1e-6, bare_.Median));
    std::printf("resident memory: %ld MB\n", RssMb());
    return 0;
}

// Frames until the menu takes input; `draw` false runs the world's frames without drawing them
// (the start-up's own work), drawing only the first interactive frame.
struct StartupRun {
    double Ms = -1;
    int Frames = 0;
};

StartupRun RunStartup(bool draw) {
    auto dir = std::filesystem::temp_directory_path() / ("pixelgem_bench_startup_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    paths::SetPrivateFolder(dir);
    InternetManager::SetForcedOffline(true);
    StartupRun run;
    auto start = Steady::now();
    {
        AppServices& services = AppServices::Start();
        services.AppData().GdprAccepted.Set(true); // a returning player: no consent window to wait for
        World world;
        auto app = OpenApp(world);
        services.UseFrameClock([&world] { return world.GetClock().UnscaledTime(); });
        RegisterAppWindows(services);
        GameRoot root = BuildGame(world, services);
        while (run.Frames < 2000) {
            if (draw) app->Step(1.0 / 60);
            else world.RunFrame(1.0 / 60);
            ++run.Frames;
            WindowManager* windows = WindowManager::Instance();
            BaseWindow* top = windows ? windows->TopWindow() : nullptr;
            if (root.Main->StartupComplete() && top && top->GetName() == "MenuWindow" && top->State() == WindowState::Active) {
                if (!draw) app->Step(1.0 / 60);
                run.Ms = Ms(Steady::now() - start);
                break;
            }
        }
        app.reset();
        WindowManager::ClearTemplateSources();
        SceneManager::Reset();
        AppServices::Stop();
    }
    std::filesystem::remove_all(dir);
    return run;
}

int Startup() {
    // The bare backend's first frame.
    double bareMs = 0;
    {
        auto start = Steady::now();
        World world;
        auto app = OpenApp(world);
        MakeCanvas(world);
        app->Step(1.0 / 60);
        bareMs = Ms(Steady::now() - start);
    }
    StartupRun drawn = RunStartup(true);
    StartupRun work = RunStartup(false);
    std::printf("start-up to the first interactive menu frame, every frame drawn: %.1f ms over %d frames of 1/60 s\n",
                drawn.Ms, drawn.Frames);
    std::printf("the same with only the first interactive frame drawn (the sequence's own work): %.1f ms over %d frames\n",
                work.Ms, work.Frames);
    std::printf("bare backend to its first frame: %.1f ms\n", bareMs);
    std::printf("ratios to the bare backend: %.2f (every frame drawn), %.2f (own work)\n", drawn.Ms / std::max(1e-6, bareMs),
                work.Ms / std::max(1e-6, bareMs));
    return drawn.Ms >= 0 && work.Ms >= 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "grid";
    if (mode == "grid") return Grid(argc > 2 ? std::atoi(argv[2]) : 640);
    if (mode == "startup") return Startup();
    std::fprintf(stderr, "usage: bench_menu grid [N] | startup\n");
    return 2;
}
