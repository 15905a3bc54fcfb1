#pragma once
// The bottom banner: what the screens want (shown or hidden) and what is on screen. The banner is
// created once the service runs and never while the player is ad-free; until it exists only the
// wanted state is kept, and it is applied when the banner is created.
#include "platform/ads/MediationService.h"
#include "services/ads/AdFreeState.h"

#include <string>

namespace pg {

class AdsBannerService {
public:
    AdsBannerService(ads::MediationService& service, std::string adUnitId, AdFreeState& adFree)
        : service_(service), adUnitId_(std::move(adUnitId)), adFree_(adFree) {}

    // Creates the banner at the bottom centre on a white background and applies the wanted state;
    // an ad-free player gets none.
    void Initialize();
    void SetBannerActive(bool active);
    // Destroys the banner once the player is ad-free.
    void UpdateAdsState();

    bool Wanted() const { return bannerActiveState_; }
    bool Shown() const { return bannerActive_; }
    bool Instantiated() const { return instantiated_; }
    bool Initialized() const { return initialized_; }

private:
    void Destroy();

    ads::MediationService& service_;
    std::string adUnitId_;
    AdFreeState& adFree_;
    bool bannerActiveState_ = false;
    bool bannerActive_ = false;
    bool instantiated_ = false;
    bool initialized_ = false;
};

} // namespace pg
