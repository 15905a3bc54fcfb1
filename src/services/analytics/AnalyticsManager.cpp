/*
 * Collects events in a memory queue and hands them to the platforms one per frame. Events may be
 * sent at any time, but Tick dispatches nothing until Init has been called and consent is stored,
 * at which point it starts the platforms. Ad impressions wait in a list of their own and join the
 * queue's tail on a later Tick. Picture starts and ends also go to the progression target directly
 * from SendEvent.
 */
#include "services/analytics/AnalyticsManager.h"

#include "services/ApplicationData.h"
#include "services/config/RemoteConfigService.h"
#include "base/Log.h"

#include <exception>

namespace pg {
using analytics::Params;

AnalyticsManager::AnalyticsManager(prefs::PreferenceStore& store, ApplicationData& appData,
                                   RemoteConfigService& remoteConfig)
    : store_(store), appData_(appData), remoteConfig_(remoteConfig),
      self_(std::make_shared<AnalyticsManager*>(this)) {}

// The callback left with the remote config holds only a weak pointer to this cell, so it does
// nothing once the manager is gone.
AnalyticsManager::~AnalyticsManager() { *self_ = nullptr; }

Params AnalyticsManager::GetDefaultParameters() const {
    return Params{{"session_id", appData_.UniqueSessionId.Value()}};
}

void AnalyticsManager::SendEvent(std::string eventKey, std::optional<Params> parameters) {
    Params params = parameters ? std::move(*parameters) : Params{};
    // Replaces any session_id the caller passed. The id is taken at queueing, so an event that
    // waits into a later session keeps the earlier one.
    params["session_id"] = appData_.UniqueSessionId.Value();

    // A picture's start and end also go to the game-analytics progression, straight away; the
    // play time in seconds is its score and reaches no other platform.
    if (eventKey == "app_game_started") {
        if (progression_) progression_->ProgressionStart("random", params);
    } else if (eventKey == "app_game_ended") {
        // Stays 0 when time_second is missing or not an integer. With time_second = 95 the score
        // is 95, and the entry is erased before the parameters go to the progression or the queue.
        std::int32_t seconds = 0;
        if (auto it = params.find("time_second"); it != params.end()) {
            if (auto* i = std::get_if<std::int32_t>(&it->second)) seconds = *i;
            else if (auto* l = std::get_if<std::int64_t>(&it->second)) seconds = static_cast<std::int32_t>(*l);
            params.erase(it);
        }
        if (progression_) progression_->ProgressionComplete("random", seconds, params);
    }
    queue_.push_back({std::move(eventKey), std::move(params)});
}

void AnalyticsManager::SendEventOnce(std::string eventKey, std::string saveKey) {
    // The key is copied here, before eventKey is moved away below.
    if (saveKey.empty()) saveKey = eventKey;
    // Only the key's existence counts; the stored 1 is not read here.
    if (store_.HasKey(saveKey)) return;
    (void)store_.SetInt(saveKey, 1);
    SendEvent(std::move(eventKey));
}

void AnalyticsManager::SendEventOnce(std::string eventKey, Params parameters, std::string saveKey) {
    if (saveKey.empty()) saveKey = eventKey;
    if (store_.HasKey(saveKey)) return;
    (void)store_.SetInt(saveKey, 1);
    SendEvent(std::move(eventKey), std::move(parameters));
}

void AnalyticsManager::Init() { initStarted_ = true; }

void AnalyticsManager::StartPlatforms() {
    // Each platform has its own try block, so one that throws a standard exception does not keep
    // the later ones from starting. It stays in the list and is still offered events.
    for (auto* platform : platforms_) {
        try {
            platform->Init();
        } catch (const std::exception& e) {
            Log::Warning(std::string("analytics: a platform failed to start: ") + e.what());
        }
    }
    inited_ = true;
    std::weak_ptr<AnalyticsManager*> weak = self_;
    remoteConfig_.CallAfterFetching([weak] {
        if (auto self = weak.lock(); self && *self) (*self)->SendAppAbTestIfChanged();
    });
}

void AnalyticsManager::Tick() {
    if (!initStarted_) return;
    if (!inited_) {
        // Consent is read again each frame until it is given; events and impressions pile up
        // meanwhile.
        if (!appData_.GdprAccepted.Value()) return;
        StartPlatforms();
    }
    // Impressions are built one frame after they are reported.
    auto impressions = std::move(impressions_);
    // A moved-from vector has an unspecified content, so it is emptied explicitly.
    impressions_.clear();
    for (auto& params : impressions) {
        // std::get throws unless ad_type holds a string, which SendAdImpression ensures. An
        // unknown type leaves name null and the impression is discarded.
        const std::string& type = std::get<std::string>(params["ad_type"]);
        const char* name = type == "banner" ? "ads_banner_impression"
                         : type == "inter" ? "ads_interstitial_impression"
                         : type == "rewarded" ? "ads_rewarded_impression" : nullptr;
        if (name) SendEvent(name, std::move(params));
    }

    if (queue_.empty()) return;
    // Taken off the queue before dispatch, so an event that makes a platform throw is not tried
    // again. Three waiting events need three Ticks.
    QueuedEvent event = std::move(queue_.front());
    queue_.pop_front();
    // A failing platform drops this event for the platforms after it; the next event goes on.
    try {
        for (auto* platform : platforms_) platform->SendEvent(event.Name, event.Parameters);
    } catch (const std::exception& e) {
        Log::Warning("analytics: dropped " + event.Name + ": " + e.what());
    } catch (...) {
        Log::Warning("analytics: dropped " + event.Name);
    }
}

void AnalyticsManager::SendAppAbTestIfChanged() {
    std::string name = remoteConfig_.GetValueString(RemoteConfigs::ab_test_name);
    if (name == appData_.AbTestName.Value()) return;
    std::string group = remoteConfig_.GetValueString(RemoteConfigs::ab_test_group_name);
    appData_.AbTestName.Set(name);
    appData_.AbTestGroupName.Set(group);
    // The new name is stored even when empty, but without an event. Going from "x" to empty and
    // back to "x" therefore reports "x" a second time.
    if (!name.empty()) SendEvent("app_ab_test", Params{{"testName", name}, {"groupName", group}});
}

void AnalyticsManager::SendAdImpression(AdImpression i, std::string pictureId) {
    // The session id is not added here but when Tick passes the entry to SendEvent.
    impressions_.push_back(Params{
        {"revenue", i.Revenue},
        {"ad_type", std::move(i.AdType)},
        {"placement", std::move(i.Placement)},
        {"creative", std::move(i.Creative)},
        {"adunit_id", std::move(i.AdUnitId)},
        {"network_name", std::move(i.NetworkName)},
        {"network_placement_id", std::move(i.NetworkPlacementId)},
        {"precision", std::move(i.Precision)},
        {"country", std::move(i.Country)},
        {"picture_id", std::move(pictureId)},
    });
}

} // namespace pg
