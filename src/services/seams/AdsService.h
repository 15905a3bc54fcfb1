#pragma once
// What the shell and the screens ask of advertising. The advertising manager (src/ads) implements
// it and start-up plugs it into AppServices (AppServices::SetAds); until then NoAdsService answers:
// started at once, nothing on screen, never ad-free, no remove-ads offer.
#include "services/windows/WindowTypes.h"
#include "engine/Event.h"

#include <functional>
#include <string_view>

namespace pg {

class IAdsService {
public:
    virtual ~IAdsService() = default;
    // Start-up step "init ads": the mediation service is created here.
    virtual void Create() {}
    // The mediation service has reported that its own start-up is done.
    virtual bool InitializedSDK() const = 0;
    // A rewarded video or an interstitial covers the screen.
    virtual bool IsRewardOrInter() const = 0;
    // The player accepted the consent window.
    virtual void SetConsentGiven() {}
    // The bottom banner, or nothing.
    virtual BannerControl* Banner() { return nullptr; }
    // Shows an interstitial for the placement when one is ready and due; true when shown.
    virtual bool ShowInterstitialIfReady(std::string_view placement) { (void)placement; return false; }
    // An interstitial for the placement is loaded and due.
    virtual bool InterstitialReady(std::string_view placement) const { (void)placement; return false; }
    // A rewarded video for the placement: exactly one of the two is called, maybe later.
    virtual void ShowReward(std::string_view placement, std::function<void()> onReward, std::function<void()> onFail) {
        (void)placement;
        (void)onReward;
        if (onFail) onFail();
    }
    // After a finished number: when an interstitial for the placement is ready, the offer to watch
    // a video instead, then that video or the interstitial; `closed` runs once whatever was shown
    // has closed (at once when nothing is shown).
    virtual void ShowOfferBeforeInterstitial(std::string_view placement, std::function<void()> closed) {
        (void)placement;
        if (closed) closed();
    }
    // A picture has just opened: no interstitial of any placement for that many seconds.
    virtual void HoldInterstitials(double seconds) { (void)seconds; }
    // The game's own delay before the placement's next interstitial (finished numbers).
    virtual void SetCustomDelay(std::string_view placement, double seconds) { (void)placement; (void)seconds; }
    // The player is ad-free (space kept for the banner is given back).
    virtual bool AdFree() const { return false; }
    Event<> AdFreeChanged;
    // The settings window's remove-ads entry: shown when this says so; a click opens the offer.
    virtual bool RemoveAdsAvailable() const { return false; }
    virtual void OpenRemoveAdsOffer() {}
    // The height the bottom banner takes, in units of the 1080-unit-wide reference canvas; 0 while
    // the player is ad-free (screens keep that much free at the bottom and follow AdFreeChanged).
    virtual float BannerHeightUnits() const { return 0; }
};

class NoAdsService final : public IAdsService {
public:
    bool InitializedSDK() const override { return true; }
    bool IsRewardOrInter() const override { return false; }
};

} // namespace pg
