#pragma once
// The rewarded-video format: keeps one video loaded, retries failed loads with growing pauses,
// and runs the reward and close callbacks of the video on screen.
#include "engine/Event.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Task.h"
#include "platform/ads/MediationService.h"

#include <functional>
#include <string>
#include <vector>

namespace pg {

class AdsRewardedService {
public:
    AdsRewardedService(ads::MediationService& service, std::string adUnitId)
        : service_(service), adUnitId_(std::move(adUnitId)) {}

    void Start();
    bool IsReady() const { return service_.IsRewardedAdReady(adUnitId_); }
    // Shows the video when one is loaded, else runs `closed` at once.
    void Show(const std::string& placement, std::function<void()> rewarded, std::function<void()> closed);

    int RetryAttempt() const { return retryAttempt_; }
    const std::string& AdUnitId() const { return adUnitId_; }

private:
    void Load() { service_.LoadRewardedAd(adUnitId_); }
    Task<> LoadAfter(double seconds);
    void Finish();

    ads::MediationService& service_;
    std::string adUnitId_;
    int retryAttempt_ = 0;
    std::function<void()> rewarded_;
    std::function<void()> closed_;
    std::vector<ScopedConnection> links_;
    Lifetime life_;
};

} // namespace pg
