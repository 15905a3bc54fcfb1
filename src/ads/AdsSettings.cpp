/*
 * Fills the settings from a JSON file field by field, and answers a missing or malformed file with
 * a warning and empty strings instead of an error.
 */
#include "ads/AdsSettings.h"

#include "base/Log.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <nlohmann/json.hpp>

namespace pg {

AdsSettings AdsSettings::Load(const std::filesystem::path& file) {
    AdsSettings settings;
    auto text = files::ReadText(file);
    if (!text) {
        Log::Warning("[ads] no advertising settings, using empty ones: " + text.Message());
        return settings;
    }
    // With exceptions off, a syntax error yields a discarded value, which the object test below
    // rejects just like an array.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) {
        Log::Warning("[ads] advertising settings are not a JSON object, using empty ones");
        return settings;
    }
    auto read = [&](const char* name, std::string& into) {
        // A missing key, or a value that is not a string, leaves its field empty without a
        // warning.
        if (auto it = json.find(name); it != json.end() && it->is_string()) into = it->get<std::string>();
    };
    read("SdkKey", settings.SdkKey);
    read("BannerAdUnitId", settings.BannerAdUnitId);
    read("InterstitialAdUnitId", settings.InterstitialAdUnitId);
    read("RewardedAdUnitId", settings.RewardedAdUnitId);
    read("AttributionSdkKey", settings.AttributionSdkKey);
    return settings;
}

AdsSettings AdsSettings::LoadDefault() { return Load(paths::AssetsFolder() / "config" / "ads_settings.json"); }

} // namespace pg
