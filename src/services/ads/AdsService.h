#pragma once
// The advertising interface the screens use: interstitials at named placements, rewarded videos
// and the per-placement delay the game sets for finished numbers. The advertising subsystem
// installs its service at start-up; until then (and in tests) the no-op service answers: nothing
// is ever ready and a rewarded video is never granted.
#include <functional>
#include <string>
#include <string_view>

namespace pg {

class IAdsService {
public:
    virtual ~IAdsService() = default;

    virtual bool IsInterstitialReady(std::string_view placement) const = 0;
    // Shows the interstitial when ready; `closed` runs once it has closed (at once when none shows).
    virtual void ShowInterstitial(std::string_view placement, std::function<void()> closed) = 0;
    // Calls exactly one of the two, maybe later.
    virtual void ShowRewarded(std::string_view placement, std::function<void()> onReward,
                              std::function<void()> onFail) = 0;
    virtual void SetCustomDelay(std::string_view placement, double seconds) = 0;

    // The installed service, or the no-op one.
    static IAdsService& Get();
    // Installs a service (none: back to the no-op one). The caller keeps it alive.
    static void Set(IAdsService* service);
};

class NoAdsService final : public IAdsService {
public:
    bool IsInterstitialReady(std::string_view) const override { return false; }
    void ShowInterstitial(std::string_view, std::function<void()> closed) override {
        if (closed) closed();
    }
    void ShowRewarded(std::string_view, std::function<void()>, std::function<void()> onFail) override {
        if (onFail) onFail();
    }
    void SetCustomDelay(std::string_view placement, double seconds) override {
        LastDelayPlacement = std::string(placement);
        LastDelay = seconds;
    }

    std::string LastDelayPlacement;
    double LastDelay = -1;
};

} // namespace pg
