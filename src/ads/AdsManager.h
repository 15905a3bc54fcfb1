#pragma once
// Drives the three advertisement formats through the mediation service: the bottom banner,
// interstitials at fixed moments with their pacing (completed pictures, pauses, the ad-free
// state), and rewarded videos for tools and for ad-free time; retries failed loads, counts
// revenue and reports every step to analytics.
//
// Create() (the start-up step "init ads") initialises the service; the formats start once the
// player has consented and the service has answered, one frame later. Until then banner requests
// only record the wanted state and nothing is ever ready.
#include "ads/AdsAnalytics.h"
#include "ads/AdsBannerService.h"
#include "ads/AdsInterService.h"
#include "ads/AdsRewardedService.h"
#include "ads/AdsSettings.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Task.h"
#include "platform/ads/MediationService.h"
#include "platform/analytics/AnalyticsPlatform.h"
#include "platform/prefs/Prefs.h"
#include "services/ads/AdFreeState.h"
#include "services/ads/AdPlacements.h"
#include "services/seams/AdsService.h"

#include <functional>
#include <string>
#include <vector>

namespace pg {

class AnalyticsManager;
class ApplicationData;
class RemoteConfigService;

class AdsManager final : public IAdsService, public BannerControl {
public:
    using Callback = std::function<void()>;

    struct Dependencies {
        ads::MediationService& Service;
        prefs::PreferenceStore& Store;
        const WallClock& Clock;
        ApplicationData& AppData;
        RemoteConfigService& RemoteConfig;
        AnalyticsManager& Analytics;
        AdFreeState& AdFree;
        AdsSettings Settings;
        // The analytics services told directly; any may be missing.
        analytics::AnalyticsPlatform* MainAnalytics = nullptr; // "ad_impression"
        analytics::StandardAdAnalytics* StandardAds = nullptr;
        analytics::AdAnalytics* AdEvents = nullptr;
        // The key of the picture being painted, for impression events; empty when none.
        std::function<std::string()> CurrentPictureId;
        // Whether the device is online (the remove-ads entry is offered only then).
        std::function<bool()> Online;
    };

    explicit AdsManager(Dependencies deps);
    ~AdsManager() override;
    AdsManager(const AdsManager&) = delete;
    AdsManager& operator=(const AdsManager&) = delete;

    // The start-up step: initialises the service; revenue reports go to the calling thread's
    // scheduler (the main one).
    void Create() override;
    bool Created() const { return created_; }
    bool IsInited() const { return isInited_; }
    bool InitializedSDK() const override { return initializedSdk_; }
    bool IsRewardOrInter() const override { return isRewardOrInter_; }
    void SetConsentGiven() override;

    // Interstitials. `closed` always runs: at once when nothing is shown, else when the ad closes.
    void ShowInterIfAvailable(InterstitialPlacement placement, Callback closed);
    bool IsInterstitialReadyToShow(InterstitialPlacement placement) const;
    bool CanShowInterstitial() const;
    void SetCustomDelay(std::string_view placementName, double seconds) override;
    void HoldInterstitials(double seconds) override;
    bool ShowInterstitialIfReady(std::string_view placement) override;
    bool InterstitialReady(std::string_view placement) const override;

    // Rewarded videos: `closed` runs at once when none is ready, else when the video closes;
    // `rewarded` runs when the reward is granted (before `closed`).
    void ShowReward(RewardedPlacement placement, Callback rewarded, Callback closed);
    // The screens' form: exactly one of the two runs (`failed` when the video closed unrewarded
    // or none was ready).
    void ShowReward(std::string_view placement, Callback rewarded, Callback failed) override;

    // The offer before an interstitial; `closed` runs once its video or interstitial has closed.
    void ShowOfferBeforeInterstitial(InterstitialPlacement placement, Callback closed);
    void ShowOfferBeforeInterstitial(std::string_view placement, Callback closed) override;
    // Opens that offer window; set by the advertising windows. Without it the interstitial shows.
    std::function<void(InterstitialPlacement, Callback)> OfferOpener;
    // Opens the remove-ads offer of the settings window; set by the advertising windows.
    std::function<void()> RemoveAdsOpener;

    // Banner.
    BannerControl* Banner() override { return this; }
    void ShowBanner() override { SetBannerActive(true); }
    void HideBanner() override { SetBannerActive(false); }
    void SetBannerActive(bool active);
    // The banner's height in density-independent units; 0 while the player is ad-free.
    float GetBannerSize();
    const AdsBannerService& BannerService() const { return banner_; }

    // Ad-free state and the settings window's remove-ads entry.
    bool AdFree() const override { return !adFree_.AdsEnabled(); }
    AdFreeState& AdFreeStateRef() { return adFree_; }
    bool RemoveAdsAvailable() const override;
    void OpenRemoveAdsOffer() override;
    // The adaptive height (density-independent units) on the reference canvas: a phone is 360 of
    // them wide, the canvas 1080 units.
    float BannerHeightUnits() const override { return AdFree() ? 0 : service_.GetAdaptiveBannerHeight(-1) * 3; }

    InterstitialPlacement LastInterstitialPlacement() const { return interstitialPlacement_; }
    RewardedPlacement LastRewardedPlacement() const { return rewardedPlacement_; }
    float RevenueSum() { return revenueSum_.Value(); }
    AdsInterService& Interstitials() { return inter_; }
    AdsRewardedService& Rewarded() { return rewarded_; }
    ads::MediationService& Service() { return service_; }

private:
    Task<> Start();
    void OnSdkInitialized(const ads::SdkConfiguration& config);
    void HandleRevenue(const std::string& type, const ads::AdInfo& info);

    ads::MediationService& service_;
    ApplicationData& appData_;
    RemoteConfigService& remoteConfig_;
    AnalyticsManager& analytics_;
    AdFreeState& adFree_;
    AdsSettings settings_;
    analytics::AnalyticsPlatform* mainAnalytics_;
    std::function<std::string()> currentPictureId_;
    std::function<bool()> online_;
    Scheduler* mainThread_ = nullptr;

    AdsAnalytics reporter_;
    AdsInterService inter_;
    AdsRewardedService rewarded_;
    AdsBannerService banner_;
    prefs::PrefsFloat revenueSum_;

    bool created_ = false;
    bool isInited_ = false;
    bool initializedSdk_ = false;
    bool isRewardOrInter_ = false;
    std::string countryCode_;
    InterstitialPlacement interstitialPlacement_ = InterstitialPlacement::game_screen_left;
    RewardedPlacement rewardedPlacement_ = RewardedPlacement::game_tools;
    std::vector<ScopedConnection> links_;
    // Revenue reports come from other threads; the flag tells handed-over work whether we still exist.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    const WallClock& clock_;
    DateTime heldUntil_ = DateTime::MinValue(); // no interstitial before this universal time
    Lifetime life_;
};

} // namespace pg
