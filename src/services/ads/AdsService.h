#pragma once
// Advertising as the screens use it: interstitials at fixed moments, rewarded videos, the bottom
// banner and the ad-free state. The advertising layer implements it; NoAds stands in until it
// exists (and in tests): nothing is ever ready and every callback runs at once.
#include "services/ads/AdFreeState.h"
#include "services/ads/AdPlacements.h"
#include "services/windows/WindowTypes.h"

#include <functional>
#include <string>

namespace pg {

class AdsService : public BannerControl {
public:
    using Callback = std::function<void()>;

    // Shows an interstitial when one is allowed and ready; `closed` always runs: at once when
    // nothing is shown, else when the ad closes.
    virtual void ShowInterIfAvailable(InterstitialPlacement placement, Callback closed) = 0;
    virtual bool IsInterstitialReadyToShow(InterstitialPlacement placement) = 0;
    // A pause (seconds) that replaces the usual one between interstitials for this placement.
    virtual void SetCustomDelay(std::string placementName, double seconds) = 0;

    // Shows a rewarded video; `closed` runs at once when none is ready, else when it closes;
    // `rewarded` runs when the reward is granted (before `closed`).
    virtual void ShowReward(RewardedPlacement placement, Callback rewarded, Callback closed) = 0;

    // The offer to watch a video instead of the interstitial that is due for `placement` (the
    // game opens it when a colour number is finished). `closed` runs once the video or the
    // interstitial has closed, or at once when no offer can be shown.
    virtual void ShowOfferBeforeInterstitial(InterstitialPlacement placement, Callback closed) = 0;

    // An interstitial is on screen.
    virtual bool IsRewardOrInter() const = 0;
    // The banner's height in density-independent units (0 while the player is ad-free).
    virtual float GetBannerSize() = 0;
    virtual AdFreeState& AdFree() = 0;
};

class NoAds final : public AdsService {
public:
    explicit NoAds(AdFreeState& adFree) : adFree_(adFree) {}
    void ShowInterIfAvailable(InterstitialPlacement, Callback closed) override { Run(closed); }
    bool IsInterstitialReadyToShow(InterstitialPlacement) override { return false; }
    void SetCustomDelay(std::string, double) override {}
    void ShowReward(RewardedPlacement, Callback, Callback closed) override { Run(closed); }
    void ShowOfferBeforeInterstitial(InterstitialPlacement, Callback closed) override { Run(closed); }
    bool IsRewardOrInter() const override { return false; }
    float GetBannerSize() override { return 0; }
    AdFreeState& AdFree() override { return adFree_; }
    void ShowBanner() override {}
    void HideBanner() override {}

private:
    static void Run(const Callback& c) {
        if (c) c();
    }
    AdFreeState& adFree_;
};

} // namespace pg
