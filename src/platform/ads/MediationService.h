#pragma once
// The advertising mediation service: one SDK that fronts several ad networks and serves three
// formats (banner, interstitial, rewarded video). Calls go in by ad unit id; answers come back
// through the events below, on the main thread, except the revenue reports, which a real SDK
// raises on its own thread (handlers must hand them over to the main thread themselves).
#include "engine/Event.h"

#include <string>

namespace pg::ads {

// What the service knows about one ad: the network that filled it and what it earned.
struct AdInfo {
    std::string AdUnitIdentifier;
    std::string AdFormat;          // "BANNER", "INTER", "REWARDED"
    std::string NetworkName;
    std::string NetworkPlacement;
    std::string Placement;         // the placement name the game passed when showing
    std::string CreativeIdentifier;
    std::string RevenuePrecision;  // "publisher_defined", "exact", "estimated", "undefined"
    std::string WaterfallName;
    std::string WaterfallInfo;     // the waterfall as text (name and tested networks)
    double Revenue = -1;           // in US dollars; negative when unknown
};

struct ErrorInfo {
    int Code = 0;
    std::string Message;
};

struct Reward {
    std::string Label;
    int Amount = 0;
};

// The service's answer to initialisation.
enum class ConsentDialogState { Unknown = 0, Applies = 1, DoesNotApply = 2 };
struct SdkConfiguration {
    ConsentDialogState ConsentDialog = ConsentDialogState::Unknown;
    std::string CountryCode;
};

// The callbacks of one format. Every format raises what it can: banners are never displayed,
// hidden or rewarded; only rewarded videos grant rewards.
struct FormatEvents {
    Event<const std::string&, const AdInfo&> Loaded;
    Event<const std::string&, const ErrorInfo&> LoadFailed;
    Event<const std::string&, const AdInfo&> Displayed;
    Event<const std::string&, const ErrorInfo&, const AdInfo&> DisplayFailed;
    Event<const std::string&, const AdInfo&> Clicked;
    Event<const std::string&, const AdInfo&> Hidden;
    Event<const std::string&, const Reward&, const AdInfo&> RewardReceived;
    // Raised off the main thread by real services; see the header comment.
    Event<const std::string&, const AdInfo&> RevenuePaid;
};

enum class BannerPosition { BottomCenter, TopCenter };

class MediationService {
public:
    virtual ~MediationService() = default;

    // The name reported as "ad_platform" with every impression.
    virtual std::string PlatformName() const = 0;

    virtual void SetSdkKey(std::string key) = 0;
    // Starts the service; SdkInitialized follows (at once or on a later frame).
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;

    // Consent as the service keeps it (it may have asked the player itself).
    virtual bool HasUserConsent() const = 0;
    virtual bool IsUserConsentSet() const = 0;
    virtual void SetHasUserConsent(bool consent) = 0;
    // Whether the player lets ads be chosen from what they do (the consent window's option);
    // without it a network shows only ads that are not.
    virtual void SetPersonalisedAds(bool personalised) { (void)personalised; }

    virtual void CreateBanner(const std::string& adUnit, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnit, float r, float g, float b, float a) = 0;
    virtual void ShowBanner(const std::string& adUnit) = 0;
    virtual void HideBanner(const std::string& adUnit) = 0;
    virtual void DestroyBanner(const std::string& adUnit) = 0;
    // The adaptive banner's height in density-independent units for a width (-1: the screen's).
    virtual float GetAdaptiveBannerHeight(float width) const = 0;

    virtual void LoadInterstitial(const std::string& adUnit) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnit) const = 0;
    virtual void ShowInterstitial(const std::string& adUnit, const std::string& placement) = 0;

    virtual void LoadRewardedAd(const std::string& adUnit) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnit) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnit, const std::string& placement) = 0;

    Event<const SdkConfiguration&> SdkInitialized;
    FormatEvents Banner;
    FormatEvents Interstitial;
    FormatEvents Rewarded;
};

} // namespace pg::ads
