/*
 * Gives each placement its text name and finds a placement again from its name. The lookups try
 * the enum numbers from 0 upward against PlacementName, so the switches are the only name tables
 * and both directions agree. A new placement needs a case in its switch and a higher bound in its
 * lookup loop.
 */
#pragma once
// Where an advertisement is shown from; the names are sent to analytics and the ad service.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pg {

enum class InterstitialPlacement : std::int32_t {
    game_screen_left = 0,
    game_screen_shown_main = 1,
    win_screen_shown = 2,
    number_finished = 3,
    settings_closed = 4,
};

enum class RewardedPlacement : std::int32_t {
    game_tools = 0,
    remove_ads_popup = 1,
    get_rid_ads_popup = 2,
};

constexpr std::string_view PlacementName(InterstitialPlacement p) {
    switch (p) {
    case InterstitialPlacement::game_screen_left: return "game_screen_left";
    case InterstitialPlacement::game_screen_shown_main: return "game_screen_shown_main";
    case InterstitialPlacement::win_screen_shown: return "win_screen_shown";
    case InterstitialPlacement::number_finished: return "number_finished";
    case InterstitialPlacement::settings_closed: return "settings_closed";
    }
    // Reached only by a number that is not an enumerator.
    return "";
}

constexpr std::string_view PlacementName(RewardedPlacement p) {
    switch (p) {
    case RewardedPlacement::game_tools: return "game_tools";
    case RewardedPlacement::remove_ads_popup: return "remove_ads_popup";
    case RewardedPlacement::get_rid_ads_popup: return "get_rid_ads_popup";
    }
    return "";
}

constexpr std::optional<InterstitialPlacement> InterstitialPlacementFromName(std::string_view name) {
    // The bound is the highest enumerator's number: "number_finished" matches at i = 3. Unknown
    // and empty names match nothing and give nullopt.
    for (int i = 0; i <= 4; ++i)
        if (PlacementName(InterstitialPlacement(i)) == name) return InterstitialPlacement(i);
    return std::nullopt;
}

constexpr std::optional<RewardedPlacement> RewardedPlacementFromName(std::string_view name) {
    // Searches the rewarded names alone, so "win_screen_shown" is not found here.
    for (int i = 0; i <= 2; ++i)
        if (PlacementName(RewardedPlacement(i)) == name) return RewardedPlacement(i);
    return std::nullopt;
}

} // namespace pg
