// The library refresh against a local content server publishing content/release (641 library
// pictures in 7 pages and 2,222 daily pictures in 73 monthly pages), from the request to the
// library that goes to SetLibrary:
//   FirstStart      no download folder, layout version 0: every page is fetched, the library is
//                   assembled, ordered, marked and cached.
//   UnchangedIndex  a later start: one index request, no page downloaded (target: under 50 ms).
// Counters give the requests per run, so the "one request, no page" claim is checked too.
#include "services/config/GameConfig.h"
#include "data/content/DataManager.h"
#include "data/storage/LoadingLocal.h"
#include "engine/time/Clock.h"
#include "engine/time/Scheduler.h"
#include "platform/Paths.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace pg;
namespace fs = std::filesystem;

namespace {

class ReleaseServer {
public:
    ReleaseServer() {
        fs::path release = fs::path(PIXELGEM_SOURCE_DIR) / "content/release";
        server_.set_tcp_nodelay(true);
        server_.set_mount_point("/release/", release.string());
        server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            if (request.path.ends_with("/pages.json")) ++IndexRequests;
            else if (request.path.find("/library/page_") != std::string::npos) ++PageRequests;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ReleaseServer() {
        server_.stop();
        thread_.join();
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    std::atomic<int> IndexRequests{0};
    std::atomic<int> PageRequests{0};

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

struct Loader {
    Scheduler scheduler;
    ManualClock clock;
    GameConfig config;
    std::unique_ptr<prefs::SqlitePreferenceStore> store = prefs::SqlitePreferenceStore::OpenInMemory();
    prefs::PrefsInt libraryVersion{*store, "library-version-key"};
    prefs::PrefsBool packActive{*store, "pr_pack_time_active"};
    prefs::PrefsString preorderKey{*store, "pr_image_key"};
    fs::path privateFolder = fs::temp_directory_path() / ("pixelgem_bench_content_" + std::to_string(::getpid()));

    explicit Loader(const std::string& baseUrl) {
        paths::SetAssetsFolder(fs::path(PIXELGEM_SOURCE_DIR) / "assets");
        auto loaded = GameConfig::LoadFile(fs::path(PIXELGEM_SOURCE_DIR) / "assets/config/game_config.json");
        if (loaded.Ok()) config = *loaded;
        config.DefaultServerApiUrl = baseUrl;
        fs::remove_all(privateFolder);
        fs::create_directories(privateFolder);
        LoadingLocal::SetLocalPath(privateFolder);
        scheduler.MakeCurrent();
    }
    ~Loader() { fs::remove_all(privateFolder); }

    // One refresh with a fresh loader; the time from the request to the library (or none).
    double Refresh(std::size_t& pictures) {
        DataManager data(config, {&libraryVersion, &packActive, &preorderKey, {}, {}});
        while (!data.ServersUpdated()) Tick();
        auto start = std::chrono::steady_clock::now();
        Task<std::shared_ptr<LibraryInfo>> task = data.UpdateLibrary();
        while (!task.Done()) Tick();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::shared_ptr<LibraryInfo> library = task.Done() && !task.Failed() ? std::move(task).Result() : nullptr;
        pictures = library ? library->Images.size() : 0;
        return seconds;
    }
    void Tick() {
        clock.Step(1.0 / 60.0);
        scheduler.Tick(clock.Delta());
        std::this_thread::yield();
    }
};

void FirstStart(benchmark::State& state) {
    ReleaseServer server;
    Loader loader(server.BaseUrl());
    int runs = 0;
    std::size_t pictures = 0;
    for (auto _ : state) {
        fs::remove_all(loader.privateFolder);
        fs::create_directories(loader.privateFolder);
        loader.libraryVersion.Set(0);
        state.SetIterationTime(loader.Refresh(pictures));
        ++runs;
    }
    state.counters["pictures"] = double(pictures);
    state.counters["page_requests_per_run"] = double(server.PageRequests) / runs;
    state.counters["index_requests_per_run"] = double(server.IndexRequests) / runs;
}
BENCHMARK(FirstStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void UnchangedIndex(benchmark::State& state) {
    ReleaseServer server;
    Loader loader(server.BaseUrl());
    std::size_t pictures = 0;
    loader.Refresh(pictures); // the first start fills the download folder
    server.IndexRequests = 0;
    server.PageRequests = 0;
    int runs = 0;
    for (auto _ : state) {
        state.SetIterationTime(loader.Refresh(pictures));
        ++runs;
    }
    state.counters["library_handed_again"] = double(pictures);
    state.counters["page_requests_per_run"] = double(server.PageRequests) / runs;
    state.counters["index_requests_per_run"] = double(server.IndexRequests) / runs;
}
BENCHMARK(UnchangedIndex)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

BENCHMARK_MAIN();
