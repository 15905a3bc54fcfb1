/*
 * Holds the two callbacks of the video on screen and lets the mediation service's events release
 * them: the reward event runs the first, closing or a display failure runs the second. Start
 * connects those events and has to come before Show.
 */
#include "ads/AdsRewardedService.h"

#include "ads/AdsLoadRetry.h"
#include "engine/time/Routines.h"

namespace pg {

void AdsRewardedService::Start() {
    auto& events = service_.Rewarded;
    links_.clear();
    links_.emplace_back(events.Loaded.Add([this](const std::string&, const ads::AdInfo&) { retryAttempt_ = 0; }));
    links_.emplace_back(events.LoadFailed.Add([this](const std::string&, const ads::ErrorInfo&) {
        ++retryAttempt_;
        StartRoutine(life_, LoadAfter(RetryDelaySeconds(retryAttempt_)));
    }));
    links_.emplace_back(events.RewardReceived.Add([this](const std::string&, const ads::Reward&, const ads::AdInfo&) {
        // Taken out before the call, so a repeated reward event for the same video finds nothing
        // to run.
        auto rewarded = std::move(rewarded_);
        rewarded_ = nullptr;
        if (rewarded) rewarded();
    }));
    links_.emplace_back(events.Hidden.Add([this](const std::string&, const ads::AdInfo&) {
        // The next video is requested before the caller hears of the close.
        Load();
        Finish();
    }));
    links_.emplace_back(events.DisplayFailed.Add([this](const std::string&, const ads::ErrorInfo&, const ads::AdInfo&) {
        Load();
        Finish();
    }));
    Load();
}

Task<> AdsRewardedService::LoadAfter(double seconds) {
    co_await Delay(seconds);
    Load();
}

void AdsRewardedService::Show(const std::string& placement, std::function<void()> rewarded,
                              std::function<void()> closed) {
    if (!IsReady()) {
        if (closed) closed();
        return;
    }
    rewarded_ = std::move(rewarded);
    closed_ = std::move(closed);
    service_.ShowRewardedAd(adUnitId_, placement);
}

void AdsRewardedService::Finish() {
    auto closed = std::move(closed_);
    closed_ = nullptr;
    // An unearned reward callback is dropped before `closed` runs. Doing it afterwards would erase
    // the callback of a new video that `closed` itself had started.
    rewarded_ = nullptr;
    if (closed) closed();
}

} // namespace pg
