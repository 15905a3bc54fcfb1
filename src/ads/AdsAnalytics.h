#pragma once
// Reports every advertisement lifecycle step to the game-analytics service (and clicks and
// granted rewards to the second service's standard events). It keeps the last ad info of each
// format so a failed load, which carries none, is reported with the last one seen.
#include "engine/Event.h"
#include "platform/ads/MediationService.h"
#include "platform/analytics/AnalyticsPlatform.h"

#include <vector>

namespace pg {

class AdsAnalytics {
public:
    AdsAnalytics(analytics::AdAnalytics* adEvents, analytics::StandardAdAnalytics* standard)
        : adEvents_(adEvents), standard_(standard) {}

    // Subscribes to the lifecycle callbacks of the three formats.
    void Subscribe(ads::MediationService& service);

    // The second service's standard impression event of a paid impression ("banner", "inter", "rewarded").
    void ReportImpression(const std::string& adType);

    // The reason reported for an error code of the service.
    static analytics::NoAdReason ReasonFor(int errorCode);

private:
    struct Last {
        ads::AdInfo Banner, Interstitial, Rewarded;
    };
    void Send(analytics::AdAction action, analytics::AdEventType type, const ads::AdInfo& info,
              const ads::ErrorInfo* error = nullptr);
    void Standard(analytics::StandardAdEvent event, analytics::AdEventType type);
    void SubscribeFormat(ads::FormatEvents& events, analytics::AdEventType type, ads::AdInfo& last, bool displays);

    analytics::AdAnalytics* adEvents_;
    analytics::StandardAdAnalytics* standard_;
    Last last_;
    std::vector<ScopedConnection> links_;
};

} // namespace pg
