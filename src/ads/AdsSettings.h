#pragma once
// The advertising settings asset: the mediation service's SDK key, the ad unit ids of the three
// formats and the install-attribution key. Missing or unreadable: all empty.
#include <filesystem>
#include <string>

namespace pg {

struct AdsSettings {
    std::string SdkKey;
    std::string BannerAdUnitId;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string AttributionSdkKey;

    // {"SdkKey": "...", "BannerAdUnitId": "...", ...}; the asset lives at config/ads_settings.json.
    static AdsSettings Load(const std::filesystem::path& file);
    static AdsSettings LoadDefault();
};

} // namespace pg
