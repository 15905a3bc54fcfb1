/*
 * Keeps the requested visibility apart from the applied one and asks the mediation service to show
 * or hide only when the two differ. Initialize has to run before such requests reach the service;
 * Destroy goes back to the state before it, so a later Initialize can create the banner again.
 */
#include "ads/AdsBannerService.h"

namespace pg {

void AdsBannerService::Initialize() {
    if (!adFree_.AdsEnabled()) return;
    service_.CreateBanner(adUnitId_, ads::BannerPosition::BottomCenter);
    service_.SetBannerBackgroundColor(adUnitId_, 1, 1, 1, 1);
    instantiated_ = true;
    initialized_ = true;
    bool wanted = bannerActiveState_;
    bannerActive_ = !wanted; // so the wanted state is applied below
    SetBannerActive(wanted);
}

void AdsBannerService::SetBannerActive(bool active) {
    // Recorded before the ad-free check, so the request outlives Destroy and the next Initialize
    // applies it.
    bannerActiveState_ = active;
    if (!adFree_.AdsEnabled()) {
        Destroy();
        return;
    }
    if (!initialized_) return;
    if (bannerActive_ == active) return;
    if (active)
        service_.ShowBanner(adUnitId_);
    else
        service_.HideBanner(adUnitId_);
    bannerActive_ = active;
}

void AdsBannerService::UpdateAdsState() {
    if (!adFree_.AdsEnabled()) Destroy();
}

void AdsBannerService::Destroy() {
    if (!instantiated_) return;
    service_.DestroyBanner(adUnitId_);
    instantiated_ = false;
    initialized_ = false;
    bannerActive_ = false;
}

} // namespace pg
