#pragma once
// An adapter to one analytics service.
#include "platform/analytics/AnalyticsEvent.h"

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

} // namespace pg::analytics
