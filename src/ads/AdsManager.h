#pragma once
// Drives the three advertisement formats through the mediation service: the bottom banner,
// interstitials at fixed moments with their pacing (completed pictures, pauses, the ad-free
// state), and rewarded videos for tools and for ad-free time; retries failed loads, counts
// revenue and reports every step to analytics.
//
// Start-up: the service is initialised at once; the formats start once the player has consented
// and the service has answered (one frame later). Until then banner requests only record the
// wanted state and nothing is ever ready.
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
#include "services/ads/AdsService.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pg {

class AnalyticsManager;
class ApplicationData;
class RemoteConfigService;

class AdsManager final : public AdsService {
public:
    struct Dependencies {
        ads::MediationService& Service;
        prefs::PreferenceStore& Store;
        const WallClock& Clock;
        Scheduler& MainThread; // where revenue reports are handed over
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
    };

    explicit AdsManager(Dependencies deps);
    ~AdsManager() override;
    AdsManager(const AdsManager&) = delete;
    AdsManager& operator=(const AdsManager&) = delete;

    bool IsInited() const { return isInited_; }
    bool InitializedSDK() const { return initializedSdk_; }

    // AdsService
    void ShowInterIfAvailable(InterstitialPlacement placement, Callback closed) override;
    bool IsInterstitialReadyToShow(InterstitialPlacement placement) override;
    void SetCustomDelay(std::string placementName, double seconds) override;
    void ShowReward(RewardedPlacement placement, Callback rewarded, Callback closed) override;
    void ShowOfferBeforeInterstitial(InterstitialPlacement placement, Callback closed) override;
    bool IsRewardOrInter() const override { return isRewardOrInter_; }
    float GetBannerSize() override;
    AdFreeState& AdFree() override { return adFree_; }
    void ShowBanner() override { SetBannerActive(true); }
    void HideBanner() override { SetBannerActive(false); }

    bool CanShowInterstitial();
    void SetBannerActive(bool active);

    // Opens the offer window before an interstitial; set by the advertising windows. Without it
    // the interstitial is shown directly.
    std::function<void(InterstitialPlacement, Callback)> OfferOpener;

    InterstitialPlacement LastInterstitialPlacement() const { return interstitialPlacement_; }
    RewardedPlacement LastRewardedPlacement() const { return rewardedPlacement_; }
    float RevenueSum() { return revenueSum_.Value(); }

    const AdsBannerService& Banner() const { return banner_; }
    AdsInterService& Interstitials() { return inter_; }
    AdsRewardedService& Rewarded() { return rewarded_; }

    // Raised on the main thread when an interstitial or rewarded video opens or closes.
    Event<> OnAdScreenChanged;

private:
    Task<> Start();
    void OnSdkInitialized(const ads::SdkConfiguration& config);
    void HandleRevenue(const std::string& type, const ads::AdInfo& info);
    void UpdateAdsState();

    ads::MediationService& service_;
    const WallClock& clock_;
    Scheduler& mainThread_;
    ApplicationData& appData_;
    RemoteConfigService& remoteConfig_;
    AnalyticsManager& analytics_;
    AdFreeState& adFree_;
    AdsSettings settings_;
    analytics::AnalyticsPlatform* mainAnalytics_;
    std::function<std::string()> currentPictureId_;

    AdsAnalytics reporter_;
    AdsInterService inter_;
    AdsRewardedService rewarded_;
    AdsBannerService banner_;
    prefs::PrefsFloat revenueSum_;

    bool isInited_ = false;
    bool initializedSdk_ = false;
    bool isRewardOrInter_ = false;
    std::string countryCode_;
    InterstitialPlacement interstitialPlacement_ = InterstitialPlacement::game_screen_left;
    RewardedPlacement rewardedPlacement_ = RewardedPlacement::game_tools;
    std::vector<ScopedConnection> links_;
    // Revenue reports come from other threads; the flag tells handed-over work whether we still exist.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Lifetime life_;
};

} // namespace pg
