#pragma once
// Counts the rewarded videos watched from the ad-free offers, per day and in total, and turns
// them into ad-free time: the sixth video of a day gives the rest of the day, the twenty-sixth
// in total gives ad-free play for good.
#include "engine/Event.h"
#include "platform/prefs/Prefs.h"
#include "services/ads/AdFreeState.h"

namespace pg {

class AdsVideoCounter {
public:
    static constexpr int TodayTarget = 6;    // more than 5 in a day
    static constexpr int ForeverTarget = 26; // more than 25 in total

    AdsVideoCounter(prefs::PreferenceStore& store, const WallClock& clock, AdFreeState& adFree);
    AdsVideoCounter(const AdsVideoCounter&) = delete;
    AdsVideoCounter& operator=(const AdsVideoCounter&) = delete;

    // After a rewarded video from an ad-free offer.
    void Increment();

    // Videos of today (0 when the counted day is not today).
    int WatchedRewardsTodayCount();
    int WatchedRewardsCount() { return watchedTotal_.Value(); }

    Event<> OnTodayActivated;
    Event<> OnForeverActivated;
    // Either count changed.
    Event<> OnCountChanged;

private:
    const WallClock& clock_;
    AdFreeState& adFree_;
    prefs::PrefsDateTime countDate_;
    prefs::PrefsInt watchedToday_;
    prefs::PrefsInt watchedTotal_;
};

} // namespace pg
