/*
 * Joins the mediation service, the three format services, consent, remote settings and analytics
 * into one flow. Create hooks up the service and starts a routine that waits for both the accepted
 * consent and the service's answer before it starts the formats and sets isInited_. Requests to
 * show an ad pass the checks here and go on to the format's service, whose close callback clears
 * the shared isRewardOrInter_ flag. Paid impressions travel the other way: from the service's
 * callback through the main thread's scheduler to HandleRevenue, which reports them and adds up
 * the revenue.
 */
#include "ads/AdsManager.h"

#include "base/Log.h"
#include "engine/time/Routines.h"
#include "services/ApplicationData.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/config/RemoteConfigService.h"

#include <cmath>
#include <cstdio>

namespace pg {
namespace {

// Used for the AdImpression fields, so an empty one goes out as the text "null" instead of a
// blank.
std::string OrNull(const std::string& s) { return s.empty() ? "null" : s; }

} // namespace

// Members are initialised in the order the header declares them. settings_ must stay ahead of the
// format services: d.Settings has been moved from by then, so they read their ad unit ids from
// settings_. inter_ takes d.Clock because clock_ is declared after it and is not bound yet.
AdsManager::AdsManager(Dependencies d)
    : service_(d.Service), appData_(d.AppData), remoteConfig_(d.RemoteConfig), analytics_(d.Analytics),
      adFree_(d.AdFree), settings_(std::move(d.Settings)), mainAnalytics_(d.MainAnalytics),
      currentPictureId_(std::move(d.CurrentPictureId)), online_(std::move(d.Online)), reporter_(d.AdEvents, d.StandardAds), inter_(d.Service, settings_.InterstitialAdUnitId, d.Clock, d.AdFree),
      rewarded_(d.Service, settings_.RewardedAdUnitId), banner_(d.Service, settings_.BannerAdUnitId, d.AdFree),
      revenueSum_(d.Store, "ads-impression-revenue-sum"), clock_(d.Clock) {
    // The ad-state update: a created banner goes once the player is ad-free.
    links_.emplace_back(adFree_.OnChanged.Add([this] {
        // Updated before the event is raised, so handlers of AdFreeChanged find the banner already
        // in line with the new state.
        banner_.UpdateAdsState();
        AdFreeChanged.Raise();
    }));
}

void AdsManager::Create() {
    // A second call would subscribe every handler again and run Start twice.
    if (created_) return;
    created_ = true;
    mainThread_ = Scheduler::Current();
    // Subscribed before Initialize(), because a service may answer from inside that call, as the
    // house ads do; a later handler would miss the answer and Start would wait for good.
    links_.emplace_back(service_.SdkInitialized.Add([this](const ads::SdkConfiguration& c) { OnSdkInitialized(c); }));
    // The player may change the choice later in the settings.
    links_.emplace_back(appData_.ConsentPersonalisedAds.OnChange.Add(
        [this] { service_.SetPersonalisedAds(appData_.ConsentPersonalisedAds.Value()); }));
    service_.SetSdkKey(settings_.SdkKey);
    service_.Initialize();
    StartRoutine(life_, Start());
}

// Before the service has answered only the personalised-ads choice is passed on; OnSdkInitialized
// passes on the consent itself. GdprAccepted is not set here, and Start keeps waiting until it is.
void AdsManager::SetConsentGiven() {
    service_.SetPersonalisedAds(appData_.ConsentPersonalisedAds.Value());
    if (initializedSdk_ && !service_.HasUserConsent()) service_.SetHasUserConsent(true);
}

// Revenue work still queued holds its own share of the flag, so it can read false after this
// object is gone.
AdsManager::~AdsManager() { *alive_ = false; }

void AdsManager::OnSdkInitialized(const ads::SdkConfiguration& config) {
    countryCode_ = config.CountryCode;
    service_.SetPersonalisedAds(appData_.ConsentPersonalisedAds.Value());
    // Brings the stored answer and the service's own into agreement. An accepted player is passed
    // on to the service; where no dialog applies, both sides are set to yes; a yes the service
    // already holds is copied back. In any other case GdprAccepted stays false and Start waits for
    // the player.
    if (appData_.GdprAccepted.Value()) {
        if (!service_.IsUserConsentSet() || !service_.HasUserConsent()) service_.SetHasUserConsent(true);
    } else if (config.ConsentDialog == ads::ConsentDialogState::DoesNotApply) {
        service_.SetHasUserConsent(true);
        appData_.GdprAccepted.Set(true);
    } else if (service_.IsUserConsentSet() && service_.HasUserConsent()) {
        appData_.GdprAccepted.Set(true);
    }
    initializedSdk_ = true;
}

Task<> AdsManager::Start() {
    // The two conditions may come true in either order, so both are tested each time.
    auto ready = [this] { return appData_.GdprAccepted.Value() && initializedSdk_; };
    co_await WaitUntil(ready);
    co_await NextFrame();

    // Subscribed before the formats start, so that their first loads are reported too.
    reporter_.Subscribe(service_);
    banner_.Initialize();
    inter_.Start();
    rewarded_.Start();

    // Revenue arrives on the service's threads: copy it and hand it to the main thread.
    auto handOver = [this](std::string type) {
        return [this, type, alive = alive_](const std::string&, const ads::AdInfo& info) {
            if (!mainThread_) return;
            mainThread_->Post([this, type, info, alive] {
                // Tested when the work runs, not when it is posted, since the manager may be
                // destroyed in between.
                if (*alive) HandleRevenue(type, info);
            });
        };
    };
    links_.emplace_back(service_.Interstitial.RevenuePaid.Add(handOver("inter")));
    links_.emplace_back(service_.Rewarded.RevenuePaid.Add(handOver("rewarded")));
    links_.emplace_back(service_.Banner.RevenuePaid.Add(handOver("banner")));

    isInited_ = true;
    // inter_ keeps its own copy of the delay, so it is refreshed on each configuration update. The
    // other remote values are read at the moment of use.
    inter_.InterstitialDelay = remoteConfig_.GetValueInt(RemoteConfigs::inter_time_delay);
    links_.emplace_back(remoteConfig_.RemoteConfigUpdated.Add(
        [this] { inter_.InterstitialDelay = remoteConfig_.GetValueInt(RemoteConfigs::inter_time_delay); }));
}

// The checks that hold for all placements. Whether an ad is loaded and the placement's pause is
// over is left to inter_.IsReady. With a minimum of 3, a player with 2 completed pictures gets no
// interstitial and one with 3 may.
bool AdsManager::CanShowInterstitial() const {
    return isInited_ && adFree_.AdsEnabled() && clock_.UtcNow().Ticks >= heldUntil_.Ticks &&
           appData_.CompletedImages.Value() >= remoteConfig_.GetValueInt(RemoteConfigs::min_images_count_for_inter);
}

void AdsManager::ShowInterIfAvailable(InterstitialPlacement placement, Callback closed) {
    interstitialPlacement_ = placement;
    if (!CanShowInterstitial()) {
        if (closed) closed();
        return;
    }
    // Set before Show, which may run the callback at once; set afterwards, the flag would stay
    // true with no ad on screen. The callback clears it before `closed`, so an ad opened from
    // there can set it again.
    isRewardOrInter_ = true;
    inter_.Show(std::string(PlacementName(placement)), [this, closed = std::move(closed)] {
        isRewardOrInter_ = false;
        if (closed) closed();
    });
}

bool AdsManager::IsInterstitialReadyToShow(InterstitialPlacement placement) const {
    return CanShowInterstitial() && inter_.IsReady(std::string(PlacementName(placement)));
}

void AdsManager::SetCustomDelay(std::string_view placementName, double seconds) {
    inter_.CustomDelay[std::string(placementName)] = seconds;
}

// Fractions round up to whole seconds, so 2.2 holds for 3. A hold can extend the current one but
// not shorten it: 10 seconds asked for during a hold with 30 left changes nothing.
void AdsManager::HoldInterstitials(double seconds) {
    const DateTime until = clock_.UtcNow().AddSeconds(std::int64_t(std::ceil(seconds)));
    if (until.Ticks > heldUntil_.Ticks) heldUntil_ = until;
}

bool AdsManager::InterstitialReady(std::string_view placement) const {
    auto p = InterstitialPlacementFromName(placement);
    return p && IsInterstitialReadyToShow(*p);
}

bool AdsManager::ShowInterstitialIfReady(std::string_view placement) {
    auto p = InterstitialPlacementFromName(placement);
    if (!p || !IsInterstitialReadyToShow(*p)) return false;
    ShowInterIfAvailable(*p, {});
    return true;
}

void AdsManager::ShowReward(RewardedPlacement placement, Callback rewarded, Callback closed) {
    rewardedPlacement_ = placement;
    // A video on screen, like an interstitial, keeps a long absence from starting a new session.
    isRewardOrInter_ = true;
    rewarded_.Show(std::string(PlacementName(placement)), std::move(rewarded), [this, closed = std::move(closed)] {
        isRewardOrInter_ = false;
        if (closed) closed();
    });
}

void AdsManager::ShowReward(std::string_view placement, Callback rewarded, Callback failed) {
    auto p = RewardedPlacementFromName(placement);
    if (!p) {
        if (failed) failed();
        return;
    }
    // The two callbacks are separate objects, so they share this flag. It relies on the reward
    // arriving before the close: a close that finds it false counts as failed.
    auto granted = std::make_shared<bool>(false);
    ShowReward(
        *p,
        [granted, rewarded = std::move(rewarded)] {
            *granted = true;
            if (rewarded) rewarded();
        },
        [granted, failed = std::move(failed)] {
            if (!*granted && failed) failed();
        });
}

// The opener takes over `closed` and has to run it. With no opener or no ready ad,
// ShowInterIfAvailable sees to the callback.
void AdsManager::ShowOfferBeforeInterstitial(InterstitialPlacement placement, Callback closed) {
    if (OfferOpener && IsInterstitialReadyToShow(placement)) {
        interstitialPlacement_ = placement;
        OfferOpener(placement, std::move(closed));
        return;
    }
    ShowInterIfAvailable(placement, std::move(closed));
}

void AdsManager::ShowOfferBeforeInterstitial(std::string_view placement, Callback closed) {
    if (auto p = InterstitialPlacementFromName(placement)) ShowOfferBeforeInterstitial(*p, std::move(closed));
    else if (closed) closed();
}

float AdsManager::GetBannerSize() {
    if (!adFree_.AdsEnabled()) return 0;
    return service_.GetAdaptiveBannerHeight(-1);
}

void AdsManager::SetBannerActive(bool active) { banner_.SetBannerActive(active); }

// Without an online check the device counts as online.
bool AdsManager::RemoveAdsAvailable() const { return !adFree_.IsForever() && (!online_ || online_()); }

void AdsManager::OpenRemoveAdsOffer() {
    if (RemoveAdsOpener) RemoveAdsOpener();
}

void AdsManager::HandleRevenue(const std::string& type, const ads::AdInfo& info) {
    if (mainAnalytics_) {
        mainAnalytics_->SendEvent("ad_impression", {{"ad_platform", service_.PlatformName()},
                                                    {"ad_source", info.NetworkName},
                                                    {"ad_unit_name", info.AdUnitIdentifier},
                                                    {"ad_format", info.AdFormat},
                                                    {"value", info.Revenue},
                                                    {"currency", std::string("USD")}});
    }
    reporter_.ReportImpression(type);
    AdImpression impression{OrNull(info.AdUnitIdentifier), OrNull(type),           OrNull(info.NetworkName),
                            OrNull(info.NetworkPlacement), info.Revenue,           OrNull(info.Placement),
                            OrNull(info.CreativeIdentifier), OrNull(info.RevenuePrecision), OrNull(countryCode_)};
    analytics_.SendAdImpression(std::move(impression), currentPictureId_ ? currentPictureId_() : std::string());

    // A negative amount is still reported as an impression above, but must not lower the sum.
    if (info.Revenue < 0) return;
    if (remoteConfig_.GetValueInt(RemoteConfigs::ads_impression_revenue_event_enable) == 1) {
        revenueSum_.Increment(float(info.Revenue));
        char line[128];
        std::snprintf(line, sizeof line, "[REVENUE] Get amount %.6f. Full sum: %.6f", info.Revenue,
                      double(revenueSum_.Value()));
        Log::Debug(line);
    }
    float threshold = remoteConfig_.GetValueFloat(RemoteConfigs::ads_impression_revenue_threshold);
    // A threshold of zero or less turns the event off. With a threshold of 0.5 and a sum of 0.48,
    // an impression of 0.05 reports 0.53 and the sum restarts from 0; the extra 0.03 is not
    // carried over. The reset comes last because the event reads the sum.
    if (threshold > 0 && revenueSum_.Value() >= threshold) {
        analytics_.SendEvent("ads_revenue_threshold", analytics::Params{{"value", double(revenueSum_.Value())},
                                                                        {"currency", std::string("USD")},
                                                                        {"threshold", double(threshold)}});
        revenueSum_.Set(0);
    }
}

} // namespace pg
