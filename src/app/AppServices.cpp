/*
 * Builds the game's services as one root object, keeps it in a single static slot and takes it
 * down again. Start fills the slot and Get hands it out, while the content loader and the library
 * are added later by their own calls. CreateDataManager has to run before CreateLibraryManager,
 * which passes the loader's pointer on to the library.
 */
#include "app/AppServices.h"

#include "data/progress/ProgressManager.h"
#include "model/ImageProgressData.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include <cassert>

namespace pg {

std::string_view ApplicationVersion() { return PIXELGEM_VERSION; }
namespace {

std::unique_ptr<AppServices>& Root() {
    static std::unique_ptr<AppServices> root;
    return root;
}

} // namespace

// Members are initialised in the order the header declares them, so the store, configuration and
// clock exist before the services that take them here.
AppServices::AppServices(Options options)
    : clock_(options.Clock ? *options.Clock : systemClock_),
      store_(prefs::SqlitePreferenceStore::OpenDefault()),
      config_(GameConfig::LoadDefault()),
      remotePlatform_(remoteconfig::LocalRemoteConfig::DefaultStateFile(), options.Fetcher),
      remoteConfig_(config_, remotePlatform_),
      appData_(*store_, clock_, options.AppVersion),
      mainAnalytics_(analytics::DefaultAnalyticsFile("main.jsonl")),
      secondaryAnalytics_(analytics::DefaultAnalyticsFile("secondary.jsonl")),
      designAnalytics_(analytics::DefaultAnalyticsFile("design.jsonl")),
      analytics_(*store_, appData_, remoteConfig_) {
    // The progress records' change dates come from the game's clock too.
    ImageProgressData::SetClock(&clock_);
    analytics_.AddPlatform(mainAnalytics_);
    analytics_.AddPlatform(secondaryAnalytics_);
    analytics_.AddPlatform(designAnalytics_);
    analytics_.SetProgression(&designAnalytics_);
    // Usage statistics are written only while the player allows them.
    analytics::SetRecording(appData_.ConsentAnalytics.Value());
    // The call above applies the stored choice; this connection carries later changes.
    analyticsChoice_ = appData_.ConsentAnalytics.OnChange.Add([this] { analytics::SetRecording(appData_.ConsentAnalytics.Value()); });
    // A fetcher given in the options wins over the HTTP one, even when FetchRemoteConfig is false.
    if (!options.Fetcher && options.FetchRemoteConfig) {
        fetcher_ = std::make_unique<RemoteConfigHttpFetcher>(config_);
        remotePlatform_.SetFetcher(fetcher_.get());
    }
}

DataManager& AppServices::CreateDataManager() {
    // The layout version lives in the library manager, which comes later; the loader reads it
    // through the same key until then.
    data_ = std::make_unique<DataManager>(
        config_, DataManagerContext{&libraryVersion_, &appData_.PreorderedPackTimestampActive, &appData_.PreorderKey,
                                    [this]() -> std::vector<std::string> {
                                        // The loader is made before progress_ is set, so until the
                                        // records are ready it gets an empty list.
                                        if (!progress_ || !progress_->Ready()) return {};
                                        return progress_->GetPreOrderList().ToList();
                                    },
                                    [this] { return clock_.Now(); }});
    return *data_;
}

LibraryManager& AppServices::CreateLibraryManager(ProgressManager& progress) {
    progress_ = &progress;
    library_ = std::make_unique<LibraryManager>(&progress, data_.get(), *store_);
    // userPictures_ is looked up at each call, so a store plugged in later is the one used.
    library_->SetUserLibrarySource([this] { return userPictures_->Library(); });
    return *library_;
}

void AppServices::SetNotifications(std::unique_ptr<INotificationService> n) {
    // Taken before the old service is destroyed by the assignment; an intent the new service
    // already has is kept.
    auto intent = notifications_->OpenedIntent();
    notifications_ = std::move(n);
    if (intent && !notifications_->OpenedIntent()) notifications_->SetOpenedIntent(intent);
}

AppServices::~AppServices() {
    // The library and the loader go before the services they were built on.
    library_.reset();
    data_.reset();
    // clock_ dies with this object, so the static pointer to it must be cleared.
    ImageProgressData::SetClock(nullptr);
}

AppServices& AppServices::Start(Options options) {
    // The old root must go first: its destructor clears the progress records' clock, which would
    // otherwise undo the one the new root has just set.
    Root().reset();
    Root().reset(new AppServices(std::move(options)));
    return *Root();
}

AppServices& AppServices::Get() {
    assert(Root() && "AppServices::Start must run before the services are used");
    return *Root();
}

bool AppServices::Started() { return Root() != nullptr; }

void AppServices::Stop() { Root().reset(); }

GameToolsManager& AppServices::Tools() {
    if (!tools_) tools_ = std::make_unique<GameToolsManager>(*store_, remoteConfig_);
    return *tools_;
}

} // namespace pg
