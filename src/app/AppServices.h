#pragma once
// The application-wide services, built once at start-up in the order they depend on each other
// and reached through this one root: preferences, the configuration asset, remote configuration,
// the app settings, analytics with its three services, and the placement tools (built on first use).
#include "services/ApplicationData.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/config/GameConfig.h"
#include "services/config/RemoteConfigService.h"
#include "game/tools/GameToolsManager.h"
#include "platform/analytics/JsonLinesPlatforms.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/DateTime.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"

#include <memory>
#include <string_view>

namespace pg {

inline constexpr std::string_view kApplicationVersion = "0.1.0";

class AppServices {
public:
    struct Options {
        std::string AppVersion = std::string(kApplicationVersion);
        const WallClock* Clock = nullptr;         // the system clock when empty
        remoteconfig::RemoteConfigFetcher* Fetcher = nullptr; // no fetching when empty
    };

    // Builds the services on the private and assets folders of pg::paths; replaces an earlier root.
    static AppServices& Start(Options options);
    static AppServices& Start() { return Start(Options()); }
    // The root; Start must have run.
    static AppServices& Get();
    static bool Started();
    static void Stop();

    prefs::PreferenceStore& Store() { return *store_; }
    const GameConfig& Config() const { return config_; }
    remoteconfig::LocalRemoteConfig& RemotePlatform() { return remotePlatform_; }
    RemoteConfigService& RemoteConfig() { return remoteConfig_; }
    ApplicationData& AppData() { return appData_; }
    AnalyticsManager& Analytics() { return analytics_; }
    analytics::MainAnalyticsPlatform& MainAnalytics() { return mainAnalytics_; }
    GameToolsManager& Tools();

    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;
    ~AppServices();

private:
    explicit AppServices(Options options);

    SystemWallClock systemClock_;
    const WallClock& clock_;
    std::unique_ptr<prefs::PreferenceStore> store_;
    GameConfig config_;
    remoteconfig::LocalRemoteConfig remotePlatform_;
    RemoteConfigService remoteConfig_;
    ApplicationData appData_;
    analytics::MainAnalyticsPlatform mainAnalytics_;
    analytics::SecondaryAnalyticsPlatform secondaryAnalytics_;
    analytics::DesignAnalyticsPlatform designAnalytics_;
    AnalyticsManager analytics_;
    std::unique_ptr<GameToolsManager> tools_;
};

} // namespace pg
