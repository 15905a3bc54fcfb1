#pragma once
// The one entry point for analytics events. Every event gets the session id and waits in a queue;
// once the player has consented, Tick (called once per frame) hands one event to every platform.
#include "platform/analytics/AnalyticsPlatform.h"
#include "platform/prefs/PreferenceStore.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pg {

class ApplicationData;
class RemoteConfigService;

struct AdImpression {
    std::string AdUnitId;
    std::string AdType; // "banner", "inter" or "rewarded"
    std::string NetworkName;
    std::string NetworkPlacementId;
    double Revenue = 0;
    std::string Placement;
    std::string Creative;
    std::string Precision;
    std::string Country;
};

class AnalyticsManager {
public:
    AnalyticsManager(prefs::PreferenceStore& store, ApplicationData& appData, RemoteConfigService& remoteConfig);
    ~AnalyticsManager();
    AnalyticsManager(const AnalyticsManager&) = delete;
    AnalyticsManager& operator=(const AnalyticsManager&) = delete;

    // Platforms in dispatch order (not owned; they live as long as the manager).
    void AddPlatform(analytics::AnalyticsPlatform& platform) { platforms_.push_back(&platform); }
    // Where picture progression goes, straight and unqueued; may stay unset.
    void SetProgression(analytics::ProgressionAnalytics* progression) { progression_ = progression; }

    void SendEvent(std::string eventKey, std::optional<analytics::Params> parameters = std::nullopt);
    // Sends only while the preference `saveKey` (empty: the event's name) does not exist, and marks it.
    void SendEventOnce(std::string eventKey, std::string saveKey);
    void SendEventOnce(std::string eventKey, analytics::Params parameters, std::string saveKey);
    analytics::Params GetDefaultParameters() const;

    // Start-up: from now on Tick waits for consent, then starts the platforms and the dispatch.
    void Init();
    bool Inited() const { return inited_; }
    // Once per frame: at most one queued event leaves.
    void Tick();
    std::size_t QueuedCount() const { return queue_.size(); }

    void SendAppAbTestIfChanged();
    // Sends the impression event of an advertisement on the next Tick.
    void SendAdImpression(AdImpression impression, std::string pictureId);

private:
    struct QueuedEvent {
        std::string Name;
        analytics::Params Parameters;
    };
    void StartPlatforms();

    prefs::PreferenceStore& store_;
    ApplicationData& appData_;
    RemoteConfigService& remoteConfig_;
    std::vector<analytics::AnalyticsPlatform*> platforms_;
    analytics::ProgressionAnalytics* progression_ = nullptr;
    std::deque<QueuedEvent> queue_;
    std::vector<analytics::Params> impressions_; // built, waiting for the next frame
    bool initStarted_ = false;
    bool inited_ = false;
    std::shared_ptr<AnalyticsManager*> self_;
};

} // namespace pg
