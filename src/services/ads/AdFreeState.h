#pragma once
// Whether the player sees advertisements: ad-free until a moment ("no-ads-timeout", local time)
// or for good ("no-ads-subscribed"). Ads are on when neither holds. Every change raises
// OnChanged; the banner, the banner spaces of the menu and the settings window follow it.
#include "engine/Event.h"
#include "base/DateTime.h"
#include "platform/prefs/Prefs.h"

namespace pg {

class AdFreeState {
public:
    AdFreeState(prefs::PreferenceStore& store, const WallClock& clock);
    AdFreeState(const AdFreeState&) = delete;
    AdFreeState& operator=(const AdFreeState&) = delete;

    bool AdsEnabled() { return !IsForever() && !IsTimed(); }
    bool IsForever() { return subscribed_.Value(); }
    // Ad-free right now because of a time limit that has not passed.
    bool IsTimed() { return clock_.Now() < timeout_.Value(); }
    DateTime Timeout() { return timeout_.Value(); }
    // Seconds left of a timed ad-free period (0 when there is none).
    double SecondsLeft();

    void SetForever();
    void SetUntil(DateTime localTime);

    Event<> OnChanged;

private:
    const WallClock& clock_;
    prefs::PrefsDateTime timeout_;
    prefs::PrefsBool subscribed_;
};

} // namespace pg
