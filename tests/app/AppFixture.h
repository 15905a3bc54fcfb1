/*
 * Wires the analytics manager to a platform that records what it is sent. The constructor leaves
 * app_ and analytics_ empty, so a test calls Launch before it uses them, then Consent to let
 * events out and TickAll to drain the queue. Calling Launch again plays a restart: app_ and
 * analytics_ are new, while the store, the clock, the remote configuration and the recorded events
 * stay.
 */
#pragma once
// A small application for tests: an in-memory store, a hand-set clock, remote configuration over a
// temporary state file, the app data and the analytics manager with a recording platform.
#include "services/ApplicationData.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/config/RemoteConfigService.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace pgtest {

struct SentEvent {
    std::string Name;
    pg::analytics::Params Params;
};

class RecordingPlatform : public pg::analytics::AnalyticsPlatform {
public:
    std::vector<SentEvent> Events;
    bool Started = false;
    // While set, SendEvent throws before recording, so a failed event doesn't appear in Events.
    // Init is not affected.
    bool Throw = false;
    void Init() override { Started = true; }
    // Forwards with empty parameters, so both forms end up in the same list.
    void SendEvent(std::string_view name) override { SendEvent(name, {}); }
    void SendEvent(std::string_view name, const pg::analytics::Params& params) override {
        if (Throw) throw std::runtime_error("service down");
        Events.push_back({std::string(name), params});
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : Events) names.push_back(e.Name);
        return names;
    }
};

class AppFixture : public ::testing::Test {
protected:
    AppFixture() {
        ::setenv("TZ", "UTC0", 1); // local time is universal time here
        ::tzset();
        config_.RemoteConfigDefaultValues = {{pg::RemoteConfigs::ab_test_name, ""},
                                             {pg::RemoteConfigs::ab_test_group_name, ""},
                                             {pg::RemoteConfigs::app_thems, "0"}};
    }
    ~AppFixture() override { std::filesystem::remove(state_); }

    // Starts (or restarts) the application over the same store.
    void Launch(std::string version = "3.0") {
        // The manager goes first because it was built over *app_, and the new one is created only
        // once the new app_ exists.
        analytics_.reset();
        app_.reset();
        app_ = std::make_unique<pg::ApplicationData>(*store_, clock_, std::move(version));
        analytics_ = std::make_unique<pg::AnalyticsManager>(*store_, *app_, remote_);
        analytics_->AddPlatform(platform_);
        analytics_->Init();
    }
    void Consent() { app_->GdprAccepted.Set(true); }
    // Needs Init and consent beforehand: until then a Tick takes nothing from a filled queue and
    // this loop would not end.
    void TickAll() {
        while (analytics_->QueuedCount() > 0) analytics_->Tick();
    }

    // Members are built in this order and destroyed in reverse. The state file's path comes before
    // the platform that uses it, and app_ and analytics_ come last, so they go before everything
    // they refer to.
    std::unique_ptr<pg::prefs::SqlitePreferenceStore> store_ = pg::prefs::SqlitePreferenceStore::OpenInMemory();
    pg::ManualWallClock clock_{pg::DateTime::FromParts(2024, 3, 13, 10, 0, 0, pg::DateTimeKind::Utc)};
    // The process id keeps test processes running side by side from sharing a file. Removing it
    // first matters because tests in one process use the same name, and each has to start without
    // saved state.
    static std::filesystem::path FreshStateFile() {
        auto file = std::filesystem::temp_directory_path() / ("pixelgem_app_" + std::to_string(::getpid()) + ".json");
        std::filesystem::remove(file);
        return file;
    }
    std::filesystem::path state_ = FreshStateFile();
    pg::GameConfig config_;
    pg::remoteconfig::LocalRemoteConfig remotePlatform_{state_};
    pg::RemoteConfigService remote_{config_, remotePlatform_};
    RecordingPlatform platform_;
    std::unique_ptr<pg::ApplicationData> app_;
    std::unique_ptr<pg::AnalyticsManager> analytics_;
};

} // namespace pgtest
