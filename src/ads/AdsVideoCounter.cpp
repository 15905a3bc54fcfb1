/*
 * Keeps the counts and the counted day in the preference store; Increment is the one place that
 * changes them.
 */
#include "ads/AdsVideoCounter.h"

namespace pg {

AdsVideoCounter::AdsVideoCounter(prefs::PreferenceStore& store, const WallClock& clock, AdFreeState& adFree)
    : clock_(clock), adFree_(adFree), countDate_(store, "reward-count-date"), watchedToday_(store, "reward-count-today"),
      watchedTotal_(store, "reward-count-watched") {}

int AdsVideoCounter::WatchedRewardsTodayCount() {
    return countDate_.Value().Date() == clock_.Now().Date() ? watchedToday_.Value() : 0;
}

void AdsVideoCounter::Increment() {
    DateTime today = clock_.Now().Date();
    // The first video of a new day restarts the daily count; the total carries on.
    if (countDate_.Value().Date() != today) {
        watchedToday_.Set(0);
        countDate_.Set(today);
    }
    watchedToday_.Increment();
    watchedTotal_.Increment();
    OnCountChanged.Raise();

    // Permanent play is tested first, so a video reaching both targets grants only that.
    if (watchedTotal_.Value() > ForeverTarget - 1 && !adFree_.IsForever()) {
        OnForeverActivated.Raise();
        adFree_.SetForever();
    } else if (watchedToday_.Value() > TodayTarget - 1 && !adFree_.IsTimed()) {
        OnTodayActivated.Raise();
        // Ends at the coming midnight.
        adFree_.SetUntil(today.AddDays(1));
    }
}

} // namespace pg
