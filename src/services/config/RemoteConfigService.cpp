#include "services/config/RemoteConfigService.h"

#include "base/Log.h"
#include "base/Text.h"
#include "engine/time/Routines.h"
#include "platform/prefs/Prefs.h"

#include <cstdio>
#include <limits>
#include <memory>

namespace pg {
namespace {

// Decimal integer with optional sign and surrounding spaces; nothing else may follow.
std::optional<std::int32_t> ParseInt(std::string_view value) { return text::ParseInt<std::int32_t>(text::Trim(value)); }

// Remote values read floats exactly as stored preferences do.
std::optional<float> ParseFloat(std::string_view text) { return prefs::PrefsFloat::Decode(text); }

} // namespace

bool RemoteConfigService::InRange(RemoteConfigs key, std::string_view text) {
    const RemoteConfigRange& range = RemoteConfigRangeOf(key);
    switch (range.Type) {
    case RemoteValueType::Integer: {
        auto v = ParseInt(text);
        return v && double(*v) >= range.Lowest && double(*v) <= range.Highest;
    }
    case RemoteValueType::Decimal: {
        auto v = ParseFloat(text);
        return v && *v >= range.Lowest && *v <= range.Highest;
    }
    default: return true;
    }
}

std::string RemoteConfigService::Checked(RemoteConfigs key, std::string text) const {
    if (InRange(key, text)) return text;
    std::string fallback;
    if (auto asset = config_.GetRemoteConfigValue(key); asset && InRange(key, *asset)) fallback = *asset;
    else fallback = std::string(RemoteConfigRangeOf(key).Default);
    // No value at all (read before the defaults are handed over) is not a refused value.
    if (!text.empty() && reported_.emplace(key, text).second) {
        const RemoteConfigRange& range = RemoteConfigRangeOf(key);
        char bounds[64];
        std::snprintf(bounds, sizeof bounds, "%g..%g", range.Lowest, range.Highest);
        Log::Warning("[RemoteConfigService] " + std::string(RemoteConfigName(key)) + " = \"" + text + "\" is not in " +
                     bounds + "; using " + fallback);
    }
    return fallback;
}

RemoteConfigService::RemoteConfigService(const GameConfig& config, remoteconfig::RemoteConfigPlatform& platform)
    : config_(config), platform_(platform) {}

const std::string* RemoteConfigService::Cached(RemoteConfigs key) const {
    // An empty cached text is still a hit. Only a key that has not been cached gives null.
    auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : &it->second;
}

std::string RemoteConfigService::ServiceText(RemoteConfigs key) const {
    return Checked(key, platform_.GetValue(RemoteConfigName(key)));
}

std::string RemoteConfigService::GetValueString(RemoteConfigs key) const {
    if (const std::string* cached = Cached(key)) return *cached;
    return ServiceText(key);
}

std::int32_t RemoteConfigService::GetValueInt(RemoteConfigs key) const {
    // A cached text that is not an integer does not end the search: the platform's current text is
    // tried next, and 0 is the last resort.
    if (const std::string* cached = Cached(key))
        if (auto v = ParseInt(*cached)) return *v;
    return ParseInt(ServiceText(key)).value_or(0);
}

float RemoteConfigService::GetValueFloat(RemoteConfigs key) const {
    if (const std::string* cached = Cached(key))
        if (auto v = ParseFloat(*cached)) return *v;
    return ParseFloat(ServiceText(key)).value_or(0.0f);
}

bool RemoteConfigService::GetValueBool(RemoteConfigs key) const {
    if (const std::string* cached = Cached(key)) return *cached != "0";
    auto v = ParseInt(ServiceText(key));
    return v && *v != 0;
}

std::string RemoteConfigService::FirstImageAfterGdpr() const {
    return GameConfig::FirstImageAfterGdpr(GetValueInt(RemoteConfigs::tutorial_picture));
}

bool RemoteConfigService::FetchedAnyTime() const {
    return platform_.LastFetchStatus() == remoteconfig::FetchStatus::Success;
}

void RemoteConfigService::CallAfterFetching(Action action) {
    // A waiting action runs only if a fetch succeeds, because a failed one never raises
    // RemoteConfigUpdated.
    if (fetchedAndActivated_) action();
    else RemoteConfigUpdated.Add(std::move(action));
}

void RemoteConfigService::CallAfterDefaultSetted(Action action) {
    if (defaultSetted_) action();
    else RemoteConfigSetDefault.Add(std::move(action));
}

void RemoteConfigService::CallAfterFetchingAndNow(Action action) {
    // The call comes first because the next line may move the action away.
    action();
    if (!fetchedAndActivated_) RemoteConfigUpdated.Add(std::move(action));
}

void RemoteConfigService::CallAfterUpdateAndNow(Action action) {
    action();
    if (fetchedAndActivated_) return;
    // Added by copy, since the action is needed again for the second event. If earlier values are
    // already active, only the fresh fetch can still run it again.
    if (!activatedPrevious_) RemoteConfigActivatedPrevious.Add(action);
    RemoteConfigUpdated.Add(std::move(action));
}

Task<> RemoteConfigService::WaitInitializing(double maxTime) {
    auto initialized = [this] { return initialized_; };
    // With a maxTime of 0 or less there is no time limit, only the wait for initialized_.
    if (maxTime > 0) co_await Delay(maxTime, initialized);
    else co_await WaitUntil(initialized);
}

remoteconfig::Values RemoteConfigService::DefaultsOf(const GameConfig& config) {
    remoteconfig::Values values;
    // A key without a default in the asset is left out of the map instead of being given an empty
    // text.
    for (const auto& info : kRemoteConfigKeys)
        if (auto text = config.GetRemoteConfigValue(info.Key)) values[std::string(info.Name)] = *text;
    return values;
}

remoteconfig::Values RemoteConfigService::DefaultValues() const { return DefaultsOf(config_); }

void RemoteConfigService::HandDefaults() {
    platform_.SetDefaults(DefaultValues());
    RemoteConfigSetDefault.Raise();
    defaultSetted_ = true;
}

void RemoteConfigService::ActivatePrevious() {
    if (platform_.LastFetchStatus() != remoteconfig::FetchStatus::Success) return;
    platform_.Activate();
    activatedPrevious_ = true;
    RemoteConfigActivatedPrevious.Raise();
}

void RemoteConfigService::FetchAndActivate(Action done) {
    platform_.Fetch([this, done = std::move(done)](Result<void> fetched) {
        if (fetched) {
            platform_.Activate();
            fetchedAndActivated_ = true;
            activatedPrevious_ = true;
            RemoteConfigUpdated.Raise();
        }
        if (done) done();
    });
}

void RemoteConfigService::Complete() {
    initialized_ = true;
    std::string diagnostic = "[initialization] remote config values: ";
    for (const auto& info : kRemoteConfigKeys) {
        // Read from the platform and not through GetValueString, so calling Complete again would
        // refresh the cache instead of copying it onto itself.
        std::string text = ServiceText(info.Key);
        diagnostic += std::string(info.Name) + ": " + text + "; ";
        cache_[info.Key] = std::move(text);
    }
    Log::Debug(diagnostic);
}

Task<> RemoteConfigService::Initialize() {
    // Only the map is built off the main thread: readers use the platform service meanwhile, so
    // it is handed the defaults here, between frames.
    const GameConfig* config = &config_;
    // The worker reads the config through this pointer, so the config must stay alive and
    // unchanged until the map is built.
    auto build = [config] { return DefaultsOf(*config); };
    remoteconfig::Values defaults = co_await RunInBackground(build);
    platform_.SetDefaults(std::move(defaults));
    RemoteConfigSetDefault.Raise();
    defaultSetted_ = true;
    // ActivatePrevious makes the same check. Testing it here as well saves a frame when there is
    // nothing to activate.
    if (platform_.LastFetchStatus() == remoteconfig::FetchStatus::Success) {
        co_await NextFrame();
        ActivatePrevious();
    }
    co_await NextFrame();
    // Shared between this routine and the fetch callback, because the answer may come at once or
    // many frames later.
    auto ended = std::make_shared<bool>(false);
    FetchAndActivate([ended] { *ended = true; });
    auto fetchEnded = [ended] { return *ended; };
    co_await WaitUntil(fetchEnded);
    Complete();
}

void RemoteConfigService::InitializeNow() {
    HandDefaults();
    ActivatePrevious();
    FetchAndActivate([this] { Complete(); });
}

} // namespace pg
