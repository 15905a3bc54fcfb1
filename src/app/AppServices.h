#pragma once
// The application-wide services, built once at start-up in the order they depend on each other
// and reached through this one root: preferences, the configuration asset, remote configuration,
// the app settings, analytics with its three services, and the placement tools (built on first use).
#include "services/ApplicationData.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/config/GameConfig.h"
#include "services/config/RemoteConfigService.h"
#include "data/content/DataManager.h"
#include "data/content/RemoteConfigHttpFetcher.h"
#include "data/library/LibraryManager.h"
#include "data/seams/PictureOpener.h"
#include "data/seams/UserPictures.h"
#include "game/tools/GameToolsManager.h"
#include "services/seams/AdsService.h"
#include "services/seams/AudioService.h"
#include "services/seams/NotificationService.h"
#include "platform/analytics/JsonLinesPlatforms.h"
#include "platform/prefs/PreferenceStore.h"
#include "base/DateTime.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"

#include <functional>
#include <memory>
#include <string_view>

namespace pg {

// The version of project(VERSION) in CMakeLists.txt.
std::string_view ApplicationVersion();
inline constexpr std::string_view kApplicationPackage = "com.pixelgem.game";

class ProgressManager;

// The clock the game reads for dates: the system's, moved on by what scripted play's `background S`
// skipped.
// With a frame clock (fixed-step play) the dates follow the frames from the moment it was set
// instead of real time, so a scripted run gives the same dates however fast it runs.
class OffsetWallClock final : public WallClock {
public:
    explicit OffsetWallClock(const WallClock& base) : base_(base) {}
    DateTime UtcNow() const override {
        DateTime now = base_.UtcNow();
        if (frameSeconds_) now.Ticks = frameStart_.Ticks + std::int64_t(frameSeconds_() * DateTime::TicksPerSecond);
        return now.AddSeconds(offsetSeconds_);
    }
    void Advance(std::int64_t seconds) { offsetSeconds_ += seconds; }
    void UseFrameClock(std::function<double()> seconds) {
        frameStart_ = base_.UtcNow();
        frameSeconds_ = std::move(seconds);
        if (frameSeconds_) frameStart_.Ticks -= std::int64_t(frameSeconds_() * DateTime::TicksPerSecond);
    }

private:
    const WallClock& base_;
    std::int64_t offsetSeconds_ = 0;
    DateTime frameStart_;
    std::function<double()> frameSeconds_;
};

class AppServices {
public:
    struct Options {
        std::string AppVersion = std::string(ApplicationVersion());
        const WallClock* Clock = nullptr;         // the system clock when empty
        remoteconfig::RemoteConfigFetcher* Fetcher = nullptr; // the content server's when empty
        bool FetchRemoteConfig = true;                        // false: no fetcher at all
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
    analytics::SecondaryAnalyticsPlatform& SecondaryAnalytics() { return secondaryAnalytics_; }
    analytics::DesignAnalyticsPlatform& DesignAnalytics() { return designAnalytics_; }
    GameToolsManager& Tools();
    const WallClock& Clock() const { return clock_; }
    // Moves the game's dates on (scripted play's `background S`).
    void AdvanceClock(std::int64_t seconds) { clock_.Advance(seconds); }
    // Dates follow the given running seconds (the frame clock) from now on.
    void UseFrameClock(std::function<double()> seconds) { clock_.UseFrameClock(std::move(seconds)); }

    // Made by the start-up sequence, in its order (each is null before its step).
    DataManager* Data() { return data_.get(); }
    DataManager& CreateDataManager();
    LibraryManager* Library() { return library_.get(); }
    LibraryManager& CreateLibraryManager(ProgressManager& progress);
    ProgressManager* Progress() { return progress_; }

    // Seams: what later parts of the game plug in at start-up; each has a do-nothing default.
    //   SetAds            the advertising manager            (services/seams/AdsService.h)
    //   SetAudio          sound and vibration                (services/seams/AudioService.h)
    //   SetNotifications  local notifications                (services/seams/NotificationService.h)
    //   SetUserPictures   the player's own pictures          (data/seams/UserPictures.h)
    //   SetCreatePicture  the camera tab's creation entry    (data/seams/UserPictures.h)
    //   SetPictureOpener  opening a picture in the game      (data/seams/PictureOpener.h)
    IAdsService& Ads() { return *ads_; }
    void SetAds(std::unique_ptr<IAdsService> ads) { ads_ = std::move(ads); }
    IAudioService& Audio() { return *audio_; }
    void SetAudio(std::unique_ptr<IAudioService> audio) { audio_ = std::move(audio); }
    INotificationService& Notifications() { return *notifications_; }
    void SetNotifications(std::unique_ptr<INotificationService> n);
    IUserPictureStore& UserPictures() { return *userPictures_; }
    void SetUserPictures(std::unique_ptr<IUserPictureStore> store) { userPictures_ = std::move(store); }
    ICreatePictureFlow& CreatePicture() { return *createPicture_; }
    void SetCreatePicture(std::unique_ptr<ICreatePictureFlow> flow) { createPicture_ = std::move(flow); }
    IPictureOpener& PictureOpener() { return *pictureOpener_; }
    void SetPictureOpener(std::unique_ptr<IPictureOpener> opener) { pictureOpener_ = std::move(opener); }

    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;
    ~AppServices();

private:
    explicit AppServices(Options options);

    SystemWallClock systemClock_;
    OffsetWallClock clock_;
    std::unique_ptr<prefs::PreferenceStore> store_;
    GameConfig config_;
    remoteconfig::LocalRemoteConfig remotePlatform_;
    RemoteConfigService remoteConfig_;
    ApplicationData appData_;
    analytics::MainAnalyticsPlatform mainAnalytics_;
    analytics::SecondaryAnalyticsPlatform secondaryAnalytics_;
    analytics::DesignAnalyticsPlatform designAnalytics_;
    AnalyticsManager analytics_;
    ScopedConnection analyticsChoice_; // the player's usage-statistics choice reaches the files
    // The content loader's only reader and writer of the cached pages' layout version.
    prefs::PrefsInt libraryVersion_{*store_, std::string(LibraryManager::LibraryVersionKey), 0};
    std::unique_ptr<GameToolsManager> tools_;
    std::unique_ptr<RemoteConfigHttpFetcher> fetcher_;
    std::unique_ptr<IAdsService> ads_ = std::make_unique<NoAdsService>();
    std::unique_ptr<IAudioService> audio_ = std::make_unique<SilentAudioService>();
    std::unique_ptr<INotificationService> notifications_ = std::make_unique<NoNotificationService>();
    std::unique_ptr<IUserPictureStore> userPictures_ = std::make_unique<NoUserPictures>();
    std::unique_ptr<ICreatePictureFlow> createPicture_ = std::make_unique<NoCreatePictureFlow>();
    std::unique_ptr<IPictureOpener> pictureOpener_ = std::make_unique<LoggingPictureOpener>();
    // Last: the loader's routines end before what they use.
    std::unique_ptr<DataManager> data_;
    std::unique_ptr<LibraryManager> library_;
    ProgressManager* progress_ = nullptr;
};

} // namespace pg
