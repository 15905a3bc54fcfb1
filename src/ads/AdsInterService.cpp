/*
 * Reacts to the interstitial events of the mediation service: a load that fails schedules another,
 * and an ad that closes or fails to display requests its successor and then releases the waiting
 * caller through Finish. Start must run first, since it connects these handlers and asks for the
 * first ad.
 */
#include "ads/AdsInterService.h"

#include "ads/AdsLoadRetry.h"
#include "engine/time/Routines.h"

#include <cmath>

namespace pg {

AdsInterService::AdsInterService(ads::MediationService& service, std::string adUnitId, const WallClock& clock,
                                 AdFreeState& adFree)
    : service_(service), adUnitId_(std::move(adUnitId)), clock_(clock), adFree_(adFree) {}

void AdsInterService::Start() {
    auto& events = service_.Interstitial;
    // Dropping the earlier connections keeps a second Start from handling each event twice.
    links_.clear();
    links_.emplace_back(events.Loaded.Add([this](const std::string&, const ads::AdInfo&) { retryAttempt_ = 0; }));
    links_.emplace_back(events.LoadFailed.Add([this](const std::string&, const ads::ErrorInfo&) {
        ++retryAttempt_;
        StartRoutine(life_, LoadAfter(RetryDelaySeconds(retryAttempt_)));
    }));
    links_.emplace_back(events.Hidden.Add([this](const std::string&, const ads::AdInfo&) {
        // The next load and the closing time come before the caller's callback, so an IsReady call
        // inside it already sees the new pause.
        Load();
        LastInterTime = clock_.UtcNow();
        Finish();
    }));
    links_.emplace_back(events.DisplayFailed.Add([this](const std::string&, const ads::ErrorInfo&, const ads::AdInfo&) {
        Load();
        Finish();
    }));
    Load();
}

void AdsInterService::Load() {
    if (!adFree_.AdsEnabled()) return;
    service_.LoadInterstitial(adUnitId_);
}

Task<> AdsInterService::LoadAfter(double seconds) {
    co_await Delay(seconds);
    Load();
}

bool AdsInterService::IsReady(const std::string& placement) const {
    if (!service_.IsInterstitialReady(adUnitId_)) return false;
    auto custom = CustomDelay.find(placement);
    double delay = custom != CustomDelay.end() ? custom->second : InterstitialDelay;
    // With a delay of 30, the ad is ready only when strictly more than 30 seconds' worth of ticks
    // have passed.
    auto due = LastInterTime.Ticks + std::int64_t(std::llround(delay * double(DateTime::TicksPerSecond)));
    return clock_.UtcNow().Ticks > due;
}

void AdsInterService::Show(const std::string& placement, std::function<void()> closed) {
    if (!IsReady(placement)) {
        if (closed) closed();
        return;
    }
    closed_ = std::move(closed);
    service_.ShowInterstitial(adUnitId_, placement);
}

void AdsInterService::Finish() {
    // Emptied before the call, so a callback that calls Show again can store a new one without
    // losing it.
    auto closed = std::move(closed_);
    closed_ = nullptr;
    if (closed) closed();
}

} // namespace pg
