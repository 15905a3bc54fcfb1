#pragma once
// The interstitial format: keeps one ad loaded (never while the player is ad-free), retries failed
// loads with growing pauses, and holds the pacing: an ad is ready for a placement only once the
// placement's pause (its custom delay, else the common one) has passed since the last one closed.
#include "engine/Event.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Task.h"
#include "platform/ads/MediationService.h"
#include "base/DateTime.h"
#include "services/ads/AdFreeState.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pg {

class AdsInterService {
public:
    AdsInterService(ads::MediationService& service, std::string adUnitId, const WallClock& clock, AdFreeState& adFree);

    // Subscribes to the format's callbacks and loads the first ad.
    void Start();

    bool IsReady(const std::string& placement) const;
    // Shows the ad when ready (`closed` runs when it closes or fails), else runs `closed` at once.
    void Show(const std::string& placement, std::function<void()> closed);

    double InterstitialDelay = 0; // seconds between interstitials
    std::map<std::string, double> CustomDelay;
    DateTime LastInterTime = DateTime::MinValue(); // universal time the last one closed
    int RetryAttempt() const { return retryAttempt_; }
    const std::string& AdUnitId() const { return adUnitId_; }

private:
    void Load();
    Task<> LoadAfter(double seconds);
    void Finish();

    ads::MediationService& service_;
    std::string adUnitId_;
    const WallClock& clock_;
    AdFreeState& adFree_;
    int retryAttempt_ = 0;
    std::function<void()> closed_;
    std::vector<ScopedConnection> links_;
    Lifetime life_;
};

} // namespace pg
