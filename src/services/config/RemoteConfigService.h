#pragma once
// The one access point to the tunable values. Readers never wait: before start-up has finished
// they read through to the platform service (its defaults, or values activated earlier), and
// afterwards from a cache filled once at the end of start-up.
#include "services/config/GameConfig.h"
#include "services/config/RemoteConfigs.h"
#include "engine/Event.h"
#include "engine/time/Task.h"
#include "platform/remoteconfig/RemoteConfigPlatform.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace pg {

class RemoteConfigService {
public:
    using Action = std::function<void()>;

    RemoteConfigService(const GameConfig& config, remoteconfig::RemoteConfigPlatform& platform);

    const GameConfig& Config() const { return config_; }

    // Every getter reads a value as its range allows (RemoteConfigs.h): an integer or decimal
    // outside it, or one that does not read as a number, reads as the default, logged once per key.
    std::string GetValueString(RemoteConfigs key) const;
    std::int32_t GetValueInt(RemoteConfigs key) const;   // 0 when the text is not a decimal integer
    float GetValueFloat(RemoteConfigs key) const;        // 0 when the text is not a number
    bool GetValueBool(RemoteConfigs key) const;

    // The first picture after consent, as `tutorial_picture` selects it.
    std::string FirstImageAfterGdpr() const;

    bool Initialized() const { return initialized_; }
    bool DefaultSetted() const { return defaultSetted_; }
    bool ActivatedPrevious() const { return activatedPrevious_; }
    bool FetchedAndActivated() const { return fetchedAndActivated_; }
    bool FetchedAnyTime() const;

    Event<> RemoteConfigSetDefault;
    Event<> RemoteConfigActivatedPrevious;
    Event<> RemoteConfigUpdated;

    void CallAfterFetching(Action action);
    void CallAfterDefaultSetted(Action action);
    void CallAfterFetchingAndNow(Action action);
    // Runs now, and again after earlier values and after fresh values are activated (up to three times).
    void CallAfterUpdateAndNow(Action action);

    // Ends on the first frame on which initialisation has finished or, when maxTime (seconds) is
    // above 0, on which more than maxTime has passed.
    Task<> WaitInitializing(double maxTime);

    // Start-up steps, in this order; the start-up routine runs them over several frames.
    remoteconfig::Values DefaultValues() const; // key text -> the asset's default, every known key
    static remoteconfig::Values DefaultsOf(const GameConfig& config);
    void HandDefaults();
    void ActivatePrevious();  // only when an earlier fetch succeeded
    void FetchAndActivate(Action done);
    void Complete();          // Initialized, then the cache is filled
    // All steps at once; `Complete` runs when the fetch has answered.
    void InitializeNow();
    // The start-up routine, one step per frame: the defaults are built on a worker thread and
    // handed over on the main thread, earlier values activated, a fresh fetch made and activated,
    // then Complete. Initialized turns true at its end whatever the fetch did.
    Task<> Initialize();

    // True when the text reads as the key's type within its range.
    static bool InRange(RemoteConfigs key, std::string_view text);

private:
    std::string Checked(RemoteConfigs key, std::string text) const;
    const std::string* Cached(RemoteConfigs key) const;
    std::string ServiceText(RemoteConfigs key) const;

    const GameConfig& config_;
    remoteconfig::RemoteConfigPlatform& platform_;
    std::map<RemoteConfigs, std::string> cache_;
    bool initialized_ = false;
    bool defaultSetted_ = false;
    bool activatedPrevious_ = false;
    bool fetchedAndActivated_ = false;
    // The values replaced so far, each logged once: a key read before its defaults arrived (no
    // value yet) still has its fetched value logged when that is refused too.
    mutable std::set<std::pair<RemoteConfigs, std::string>> reported_;
};

} // namespace pg
