/*
 * Turns the callbacks of the mediation service into analytics events. Subscribe connects handlers
 * for each format; most of them store the ad info they receive and pass it to Send, which builds
 * one event for the game-analytics service. Clicks and rewards also go through Standard to the
 * second service. Either service pointer may be null, and its reports are then dropped without
 * affecting the other.
 */
#include "ads/AdsAnalytics.h"

namespace pg {
namespace {

std::string OrNull(const std::string& s) { return s.empty() ? "null" : s; }

const char* AdTypeText(analytics::AdEventType type) {
    switch (type) {
    case analytics::AdEventType::Banner: return "banner";
    case analytics::AdEventType::Interstitial: return "inter";
    case analytics::AdEventType::RewardedVideo: return "rewarded";
    }
    return "";
}

} // namespace

analytics::NoAdReason AdsAnalytics::ReasonFor(int code) {
    using R = analytics::NoAdReason;
    switch (code) {
    case 204:
    case -5001: return R::NoFill;
    case -1009: return R::Offline;
    case -1000:
    case -1001: return R::InvalidRequest;
    case -23:
    case -5601:
    case -5602: return R::InternalError;
    default: return R::Unspecified;
    }
}

// A non-null `error` is what marks the event as failed. Its code is reported only as the reason
// from ReasonFor, so 204 and -5001 both arrive as NoFill, while its message is sent unchanged.
void AdsAnalytics::Send(analytics::AdAction action, analytics::AdEventType type, const ads::AdInfo& info,
                        const ads::ErrorInfo* error) {
    if (!adEvents_) return;
    analytics::AdEvent event;
    event.Action = action;
    event.Type = type;
    event.SdkName = info.NetworkName;
    event.Placement = info.NetworkPlacement;
    // This assignment replaces the whole set of fields, so "errorMessage" can only be added after
    // it.
    event.Fields = {
        {"revenue", info.Revenue},
        {"revenuePrecision", info.RevenuePrecision},
        {"placement", OrNull(info.Placement)},
        {"waterfallInfo", info.WaterfallInfo},
        {"waterfallName", OrNull(info.WaterfallName)},
        {"adUnitIdentifier", info.AdUnitIdentifier},
    };
    if (error) {
        event.Failed = true;
        event.Reason = ReasonFor(error->Code);
        event.Fields["errorMessage"] = error->Message;
    }
    adEvents_->SendAdEvent(event);
}

void AdsAnalytics::Standard(analytics::StandardAdEvent event, analytics::AdEventType type) {
    if (standard_) standard_->SendStandardAdEvent(event, {{"adType", std::string(AdTypeText(type))}});
}

void AdsAnalytics::ReportImpression(const std::string& adType) {
    if (standard_) standard_->SendStandardAdEvent(analytics::StandardAdEvent::Impression, {{"adType", adType}});
}

// The handlers capture `this` and a reference to `last`, so both must stay at the same address for
// as long as the connections live.
void AdsAnalytics::SubscribeFormat(ads::FormatEvents& events, analytics::AdEventType type, ads::AdInfo& last,
                                   bool displays) {
    using A = analytics::AdAction;
    links_.emplace_back(events.Clicked.Add([this, type, &last](const std::string&, const ads::AdInfo& info) {
        last = info;
        Send(A::Clicked, type, info);
        Standard(analytics::StandardAdEvent::Click, type);
    }));
    links_.emplace_back(events.Loaded.Add([this, type, &last](const std::string&, const ads::AdInfo& info) {
        last = info;
        Send(A::Loaded, type, info);
    }));
    // A failed load is sent with the same action as a failed display. If no ad of this format has
    // been seen yet, `last` is still a default AdInfo.
    links_.emplace_back(events.LoadFailed.Add([this, type, &last](const std::string&, const ads::ErrorInfo& error) {
        Send(A::FailedShow, type, last, &error);
    }));
    // Banners pass false here, so their display callbacks are not reported.
    if (!displays) return;
    links_.emplace_back(events.Displayed.Add([this, type, &last](const std::string&, const ads::AdInfo& info) {
        last = info;
        Send(A::Show, type, info);
    }));
    links_.emplace_back(events.DisplayFailed.Add(
        [this, type, &last](const std::string&, const ads::ErrorInfo& error, const ads::AdInfo& info) {
            last = info;
            Send(A::FailedShow, type, info, &error);
        }));
}

void AdsAnalytics::Subscribe(ads::MediationService& service) {
    // Dropping the old connections first keeps a second call from reporting each step twice. The
    // stored ad infos are kept, so a failed load after it can still carry an earlier ad.
    links_.clear();
    SubscribeFormat(service.Banner, analytics::AdEventType::Banner, last_.Banner, false);
    SubscribeFormat(service.Interstitial, analytics::AdEventType::Interstitial, last_.Interstitial, true);
    SubscribeFormat(service.Rewarded, analytics::AdEventType::RewardedVideo, last_.Rewarded, true);
    links_.emplace_back(service.Rewarded.RewardReceived.Add(
        [this](const std::string&, const ads::Reward&, const ads::AdInfo& info) {
            last_.Rewarded = info;
            Send(analytics::AdAction::RewardReceived, analytics::AdEventType::RewardedVideo, info);
            Standard(analytics::StandardAdEvent::Rewarded, analytics::AdEventType::RewardedVideo);
        }));
}

} // namespace pg
