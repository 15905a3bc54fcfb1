#pragma once
// An adapter to one analytics service.
#include "platform/analytics/AnalyticsEvent.h"

#include <string>
#include <string_view>

namespace pg::analytics {

class AnalyticsPlatform {
public:
    virtual ~AnalyticsPlatform() = default;
    virtual void Init() {}
    virtual void SendEvent(std::string_view name) = 0;
    virtual void SendEvent(std::string_view name, const Params& params) = 0;
};

// Progression events of the game-analytics service (a picture started, a picture completed).
class ProgressionAnalytics {
public:
    virtual ~ProgressionAnalytics() = default;
    virtual void ProgressionStart(std::string_view progression, const Params& fields) = 0;
    virtual void ProgressionComplete(std::string_view progression, std::int32_t score, const Params& fields) = 0;
};

// Advertisement lifecycle events of the game-analytics service.
enum class AdAction { Clicked, Loaded, Show, FailedShow, RewardReceived };
enum class AdEventType { Banner, Interstitial, RewardedVideo };
// Why no ad could be loaded or shown.
enum class NoAdReason { Unspecified, NoFill, Offline, InvalidRequest, InternalError };

std::string_view Name(AdAction action);
std::string_view Name(AdEventType type);
std::string_view Name(NoAdReason reason);

struct AdEvent {
    AdAction Action = AdAction::Loaded;
    AdEventType Type = AdEventType::Banner;
    std::string SdkName;
    std::string Placement;
    Params Fields;
    // Failures only.
    bool Failed = false;
    NoAdReason Reason = NoAdReason::Unspecified;
};

class AdAnalytics {
public:
    virtual ~AdAnalytics() = default;
    virtual void SendAdEvent(const AdEvent& event) = 0;
};

// The standard advertisement events of the second service.
enum class StandardAdEvent { Impression, Click, Rewarded };
std::string_view Name(StandardAdEvent event);

class StandardAdAnalytics {
public:
    virtual ~StandardAdAnalytics() = default;
    virtual void SendStandardAdEvent(StandardAdEvent event, const Params& params) = 0;
};

} // namespace pg::analytics
