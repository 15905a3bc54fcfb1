#include "app/AppServices.h"

#include "platform/prefs/SqlitePreferenceStore.h"

#include <cassert>

namespace pg {
namespace {

std::unique_ptr<AppServices>& Root() {
    static std::unique_ptr<AppServices> root;
    return root;
}

} // namespace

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
    analytics_.AddPlatform(mainAnalytics_);
    analytics_.AddPlatform(secondaryAnalytics_);
    analytics_.AddPlatform(designAnalytics_);
    analytics_.SetProgression(&designAnalytics_);
}

AppServices::~AppServices() = default;

AppServices& AppServices::Start(Options options) {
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
