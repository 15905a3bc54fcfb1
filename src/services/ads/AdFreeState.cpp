/*
 * Works out the remaining ad-free time and stores new grants, each written before OnChanged is
 * raised so that listeners read the new state.
 */
#include "services/ads/AdFreeState.h"

namespace pg {

AdFreeState::AdFreeState(prefs::PreferenceStore& store, const WallClock& clock)
    : clock_(clock), timeout_(store, "no-ads-timeout"), subscribed_(store, "no-ads-subscribed") {}

double AdFreeState::SecondsLeft() {
    std::int64_t ticks = timeout_.Value().Ticks - clock_.Now().Ticks;
    return ticks > 0 ? double(ticks) / DateTime::TicksPerSecond : 0.0;
}

void AdFreeState::SetForever() {
    subscribed_.Set(true);
    OnChanged.Raise();
}

void AdFreeState::SetUntil(DateTime localTime) {
    // Only the label changes; the ticks are not converted, so callers must pass local time.
    localTime.Kind = DateTimeKind::Local;
    timeout_.Set(localTime);
    OnChanged.Raise();
}

} // namespace pg
