#pragma once
// The desktop's advertising service: our own house ads, with the timings and callbacks of a real
// network. Loads answer after half a second (filled or not, as the fill mode says); the banner is
// a bar at the bottom that offers a picture to paint next; the interstitial is a full-screen card
// with a picture to paint next; the rewarded video is a short full-screen promotion that counts
// down five seconds before it grants its reward. Revenue is reported as 0. Without the player's
// consent nothing loads (error -1000).
#include "engine/Event.h"
#include "engine/render/Texture.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Task.h"
#include "platform/ads/MediationService.h"

#include <functional>
#include <optional>
#include <string>

namespace pg {

class GameObject;
class World;
namespace ui {
class Text;
}

enum class AdsFill { Always, Never, Flaky };
// "always", "never" or "flaky"; none for anything else.
std::optional<AdsFill> ParseAdsFill(std::string_view text);

// A picture the house ads offer.
struct HouseAdPicture {
    std::string Key;
    std::string Label; // "Today's picture", "New in the library"
    SpritePtr Preview; // may be none
};

class HouseAdsService final : public ads::MediationService {
public:
    static constexpr double LoadSeconds = 0.5;
    static constexpr int RewardSeconds = 5;
    static constexpr double BannerRefreshSeconds = 10;
    static constexpr double BannerOfferSeconds = 1;

    struct Options {
        AdsFill Fill = AdsFill::Always;
        // The picture to offer next; none: a general card.
        std::function<std::optional<HouseAdPicture>()> NextPicture;
        // The image of an offered picture once it is at hand; none while it is being read.
        std::function<SpritePtr(const std::string& key)> PreviewOf;
        // The player chose to paint the offered picture (after the ad has closed).
        std::function<void(const std::string& key)> OpenPicture;
    };

    HouseAdsService(World& world, Options options);
    ~HouseAdsService() override;

    std::string PlatformName() const override { return "pixelgem house ads"; }
    void SetSdkKey(std::string key) override { sdkKey_ = std::move(key); }
    void Initialize() override;
    bool IsInitialized() const override { return initialized_; }
    bool HasUserConsent() const override { return consent_; }
    bool IsUserConsentSet() const override { return consentSet_; }
    void SetHasUserConsent(bool consent) override {
        consentSet_ = true;
        consent_ = consent;
    }
    // The house ads offer the game's own pictures, never chosen from the player: only kept.
    void SetPersonalisedAds(bool personalised) override { personalised_ = personalised; }
    bool PersonalisedAds() const { return personalised_; }

    void CreateBanner(const std::string& adUnit, ads::BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string& adUnit, float r, float g, float b, float a) override;
    void ShowBanner(const std::string& adUnit) override;
    void HideBanner(const std::string& adUnit) override;
    void DestroyBanner(const std::string& adUnit) override;
    float GetAdaptiveBannerHeight(float width) const override;

    void LoadInterstitial(const std::string& adUnit) override;
    bool IsInterstitialReady(const std::string&) const override { return interLoaded_; }
    void ShowInterstitial(const std::string& adUnit, const std::string& placement) override;

    void LoadRewardedAd(const std::string& adUnit) override;
    bool IsRewardedAdReady(const std::string&) const override { return rewardedLoaded_; }
    void ShowRewardedAd(const std::string& adUnit, const std::string& placement) override;

    // Asks for the picture to offer again (its image may have come since): a banner on screen
    // shows it at once, and so does an interstitial's card that offers it.
    void RefreshOffer();

    // What is on screen, for scripted play's state.
    bool BannerShown() const;
    bool InterstitialShowing() const { return interScreen_ != nullptr; }
    bool RewardedShowing() const { return rewardedScreen_ != nullptr; }
    // The keys of the pictures on offer: the banner's and the interstitial's (empty: none).
    std::string BannerOffer() const { return BannerShown() ? bannerKey_ : std::string(); }
    std::string InterstitialOffer() const { return interScreen_ ? offeredKey_ : std::string(); }

private:
    enum class Format { Banner, Interstitial, Rewarded };
    Task<> AnswerLoad(Format format, std::string adUnit);
    Task<> RetryBanner(std::string adUnit);
    void OfferOnBanner();
    Task<> KeepBannerOfferFresh();
    bool NextLoadFills();
    ads::AdInfo Info(const std::string& adUnit, const char* format, const std::string& placement) const;
    GameObject& Canvas(const char* name, int order);
    GameObject& BuildCard(GameObject& parent, const std::optional<HouseAdPicture>& picture);
    static void ShowOnCard(GameObject& card, const SpritePtr& preview);
    void CloseInterstitial(bool paint);
    Task<> RunRewarded(std::string adUnit, std::string placement);
    void CloseRewarded();

    World& world_;
    Options options_;
    std::string sdkKey_;
    bool initialized_ = false;
    bool consent_ = false;
    bool personalised_ = true;
    bool consentSet_ = false;
    int loads_ = 0;
    bool interLoaded_ = false;
    bool rewardedLoaded_ = false;
    bool bannerLoaded_ = false;
    bool bannerWanted_ = false;
    std::string bannerUnit_;
    GameObject* bannerCanvas_ = nullptr;
    GameObject* banner_ = nullptr;
    GameObject* interScreen_ = nullptr;
    GameObject* rewardedScreen_ = nullptr;
    ui::Text* countdown_ = nullptr;
    GameObject* collect_ = nullptr;
    ads::AdInfo showing_;
    std::string offeredKey_;
    std::string bannerKey_;
    bool rewardGranted_ = false;
    Lifetime life_;
};

} // namespace pg
