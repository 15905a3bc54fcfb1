/*
 * Builds the release once per suite with the external tool and shares it, through a static folder,
 * among that suite's tests. Each test then gets its own copy of the shipped assets, its own server
 * publishing the release, and a config pointing at that server. A test calls MakeLoader after
 * SetUp and drives the loader's tasks with Run, PumpUntil or RequestLibrary, which pump the
 * fixture's scheduler and manual clock.
 */
#pragma once
// A small content release built by pixelgem-tool content-build from the committed pictures (the
// tutorial, 150 library pictures in two pages, December 2026's daily page), published by a real
// local server, and a loader with its own private and shipped folders.
#include "StorageFixture.h"

#include "services/config/GameConfig.h"
#include "content/PictureManifest.h"
#include "data/content/DataManager.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "support/RealTimePump.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pg::testing {

namespace fs = std::filesystem;

class ContentTest : public StorageTest {
protected:
    static inline fs::path buildRoot;
    static constexpr int kLibraryPictures = 150;

    static fs::path Release() { return buildRoot / "release"; }
    static fs::path BuiltAssets() { return buildRoot / "assets"; }
    static fs::path Source() { return fs::path(PIXELGEM_SOURCE_DIR); }

    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        buildRoot = fs::temp_directory_path() / ("pixelgem_content_release_" + std::to_string(::getpid()));
        fs::remove_all(buildRoot);
        fs::path pictures = buildRoot / "pictures";
        fs::create_directories(pictures);
        auto manifest = content::ReadManifest(Source() / "content/pictures/manifest.json");
        ASSERT_TRUE(manifest.Ok()) << manifest.Message();
        manifest->Library.resize(kLibraryPictures);
        // Keeps only entries dated in December 2026.
        std::erase_if(manifest->Daily, [](const content::ManifestEntry& e) { return !e.Date.starts_with("2026-12"); });
        ASSERT_TRUE(files::WriteAtomic(pictures / "manifest.json", content::ManifestJson(*manifest)).Ok());
        // Links avoid copying the pictures, and remove_all later deletes the links without
        // following them into the source tree.
        for (const char* name : {"library", "daily", "tutorial.png"})
            fs::create_symlink(Source() / "content/pictures" / name, pictures / name);
        // No server runs yet, so the address given here is not the one tests use; SetUp puts the
        // real one into config. The fixed --now gives each build the same date.
        std::string command = std::string(PIXELGEM_TOOL_PATH) + " content-build " + pictures.string() + " " +
                              Release().string() + " --assets " + BuiltAssets().string() + " --config " +
                              (Source() / "assets/config/game_config.json").string() +
                              " --now 2025-12-01 --server http://127.0.0.1:9/ > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite() {
        // With an error code, a failed cleanup does not throw.
        std::error_code ec;
        fs::remove_all(buildRoot, ec);
    }

    void SetUp() override {
        StorageTest::SetUp();
        // A copy per test, so changes to the shipped folder never reach the shared build.
        fs::copy(BuiltAssets(), Shipped(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        auto loaded = GameConfig::LoadFile(Source() / "assets/config/game_config.json");
        ASSERT_TRUE(loaded.Ok());
        config = *loaded;
        config.DefaultServerApiUrl = server.BaseUrl();
        PublishRelease(server);
        scheduler.MakeCurrent();
    }

    // Every file of the release under /release/ (the lockit folder's index also as the folder).
    static void PublishRelease(test::TestHttpServer& target) {
        for (const auto& entry : fs::recursive_directory_iterator(Release())) {
            if (!entry.is_regular_file()) continue;
            std::string relative = fs::relative(entry.path(), Release()).generic_string();
            std::string type = entry.path().extension() == ".png" ? "image/png" : "application/json";
            std::string body = ReadFile(entry.path());
            target.Serve("/release/" + relative, 200, body, type);
            // Cuts the 10 characters of "index.html" but leaves the slash: "lockit/index.html" is
            // also served as "lockit/".
            if (relative.ends_with("/index.html"))
                target.Serve("/release/" + relative.substr(0, relative.size() - 10), 200, body, type);
        }
    }

    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The loader receives pointers to the preference members and a callback into the fixture, so
    // it must not outlive the test object.
    std::unique_ptr<DataManager> MakeLoader(std::function<DateTime()> now = {}) {
        scheduler.MakeCurrent();
        return std::make_unique<DataManager>(
            config, DataManagerContext{&libraryVersion, &packActive, &preorderKey, [this] { return preorder; }, std::move(now)});
    }

    template <class T>
    T Run(Task<T> task) {
        EXPECT_TRUE(test::PumpUntilDone(task, scheduler, clock, 30.0));
        EXPECT_FALSE(task.Failed());
        if constexpr (!std::is_void_v<T>) return std::move(task).Result();
    }
    void PumpUntil(const std::function<bool()>& condition) {
        // The coroutine reads its captures through this closure, so the closure needs a name that
        // lives until Run returns; a temporary would be gone while the task still waits.
        auto wait = [&]() -> Task<> { co_await WaitUntil(condition); };
        Run(wait());
    }

    int PageHits(test::TestHttpServer& target, std::string_view id) const {
        return target.Hits("/release/library/page_" + std::string(id) + ".json");
    }

    // Runs a whole library request; returns the libraries handed over.
    std::vector<std::shared_ptr<LibraryInfo>> RequestLibrary(DataManager& data) {
        std::vector<std::shared_ptr<LibraryInfo>> handed;
        // Waits for the server update to finish before asking for the library. The callback may
        // run more than once, and the results keep their order.
        PumpUntil([&] { return data.ServersUpdated(); });
        Run(data.GetLibraryInfoTask([&](std::shared_ptr<LibraryInfo> library) { handed.push_back(library); }));
        return handed;
    }

    test::TestHttpServer server;
    Scheduler scheduler;
    ManualClock clock;
    GameConfig config;
    // Declared before the three preferences that refer to it, so it is created first and destroyed
    // after them.
    std::unique_ptr<prefs::SqlitePreferenceStore> store = prefs::SqlitePreferenceStore::OpenInMemory();
    prefs::PrefsInt libraryVersion{*store, "library-version-key"};
    prefs::PrefsBool packActive{*store, "pr_pack_time_active"};
    prefs::PrefsString preorderKey{*store, "pr_image_key"};
    // Read through the callback at each call, so a test can change it after making the loader.
    std::vector<std::string> preorder;
};

} // namespace pg::testing
