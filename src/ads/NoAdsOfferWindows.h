#pragma once
// The two ad-free offers.
//
// NoAdsRewardOfferWindow, opened by the settings window's remove-ads button: the progress towards
// an ad-free day and ad-free play for good, and a watch button that plays a rewarded video that
// counts. Close acts like the back key.
//
// GetRidOfAdsOfferWindow, opened by type before an interstitial after a finished number: once it
// is shown the watch button counts down "Watch video (4)" … "(0)"; pressing it or the end of the
// countdown plays a counting rewarded video instead of the interstitial; cancel (or the back key)
// shows the interstitial. The callback given to Init runs once the video or the interstitial has
// closed (or at once when the window goes away before either started).
#include "ads/NoAdsOfferViews.h"
#include "services/ads/AdPlacements.h"
#include "services/windows/BaseWindow.h"

#include <functional>

namespace pg {

namespace ui {
class Button;
class Text;
} // namespace ui

class NoAdsRewardOfferWindow final : public BaseWindow {
public:
    NoAdsRewardOfferWindow() { Style = ActivateStyle::Bottom; }
    std::string GetName() const override { return "NoAdsRewardOfferWindow"; }
    bool UpdatePreviousOnExit() const override { return false; }

    void Watch();
    void OnActivate(bool silent) override;
    bool BackButtonClick() override;

    static NoAdsRewardOfferWindow& Create(GameObject& parent, const NoAdsOfferContext& context);

private:
    const NoAdsOfferContext* context_ = nullptr;
};

class GetRidOfAdsOfferWindow final : public BaseWindow {
public:
    static constexpr int CountdownSeconds = 5;

    GetRidOfAdsOfferWindow() { Style = ActivateStyle::Bottom; }
    std::string GetName() const override { return "GetRidOfAdsOfferWindow"; }
    bool UpdatePreviousOnExit() const override { return false; }

    void Init(InterstitialPlacement placement, std::function<void()> closed);
    void Watch();
    void Cancel();
    bool BackButtonClick() override {
        Cancel();
        return true;
    }
    void OnActivated() override;
    void OnDeactivate() override;

    static GetRidOfAdsOfferWindow& Create(GameObject& parent, const NoAdsOfferContext& context);

protected:
    void Update(float dt) override;

private:
    Task<> Countdown();
    void SetWatchLabel(int secondsLeft);

    const NoAdsOfferContext* context_ = nullptr;
    ui::Text* watchLabel_ = nullptr;
    InterstitialPlacement placement_ = InterstitialPlacement::number_finished;
    std::function<void()> closed_;
    bool countdownEnded_ = false;
    Lifetime countdown_;
};

} // namespace pg
