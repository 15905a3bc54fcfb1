#pragma once
// Every tunable value by key. The enumerator's name is the key text used by the remote
// configuration service; the numbers are fixed (9 and 19 are unused).
#include "model/PictureBounds.h"

#include <array>
#include <optional>
#include <string_view>

namespace pg {

// Because of the two gaps, a value is not an index into kRemoteConfigKeys. The two agree up to 8,
// then app_thems with value 10 sits at index 9, library_after_winscreen with value 20 at index 18,
// and the last key with value 43 at index 41.
enum class RemoteConfigs {
    rate_us_levels_count = 0,
    inter_time_delay = 1,
    inter_number_time_delay_2 = 2,
    min_images_count_for_inter = 3,
    ab_test_name = 4,
    ab_test_group_name = 5,
    diamond_rotate = 6,
    diamond_size_min = 7,
    diamond_size_max = 8,
    app_thems = 10,
    one_button_mode = 11,
    inter_number_time_delay_after_4_day = 12,
    game_tool_horizontal_default = 13,
    game_tool_vertical_default = 14,
    game_tool_horizontal_reward = 15,
    game_tool_vertical_reward = 16,
    select_next_color_mode = 17,
    app_winscreen = 18,
    library_after_winscreen = 20,
    picture_order = 21,
    ads_impression_revenue_threshold = 22,
    ads_impression_revenue_event_enable = 23,
    anr_catcher_enable = 24,
    camera_default_size = 25,
    camera_min_size = 26,
    camera_max_size = 27,
    camera_min_colors = 28,
    camera_max_colors = 29,
    hide_signals = 30,
    hide_signals_enable = 31,
    camera_step_size = 32,
    save_diamonds_count = 33,
    save_diamonds_step_count = 34,
    starting_from_my_works = 35,
    color_numbers = 36,
    tutorial_picture = 37,
    delay_on_picture = 38,
    delay_on_second_picture = 39,
    colors_and_tools_swap = 40,
    unlim_tools = 41,
    color_end_animation = 42,
    app_new_session_start = 43,
};

// Name views a string literal, so it stays valid for the whole run and can be handed out without
// copying.
struct RemoteConfigKeyInfo {
    RemoteConfigs Key;
    std::string_view Name;
};

// Every key in enumeration order.
inline constexpr std::array<RemoteConfigKeyInfo, 42> kRemoteConfigKeys{{
#define PG_KEY(k) {RemoteConfigs::k, #k}
    PG_KEY(rate_us_levels_count), PG_KEY(inter_time_delay), PG_KEY(inter_number_time_delay_2),
    PG_KEY(min_images_count_for_inter), PG_KEY(ab_test_name), PG_KEY(ab_test_group_name),
    PG_KEY(diamond_rotate), PG_KEY(diamond_size_min), PG_KEY(diamond_size_max), PG_KEY(app_thems),
    PG_KEY(one_button_mode), PG_KEY(inter_number_time_delay_after_4_day), PG_KEY(game_tool_horizontal_default),
    PG_KEY(game_tool_vertical_default), PG_KEY(game_tool_horizontal_reward), PG_KEY(game_tool_vertical_reward),
    PG_KEY(select_next_color_mode), PG_KEY(app_winscreen), PG_KEY(library_after_winscreen), PG_KEY(picture_order),
    PG_KEY(ads_impression_revenue_threshold), PG_KEY(ads_impression_revenue_event_enable),
    PG_KEY(anr_catcher_enable), PG_KEY(camera_default_size), PG_KEY(camera_min_size), PG_KEY(camera_max_size),
    PG_KEY(camera_min_colors), PG_KEY(camera_max_colors), PG_KEY(hide_signals), PG_KEY(hide_signals_enable),
    PG_KEY(camera_step_size), PG_KEY(save_diamonds_count), PG_KEY(save_diamonds_step_count),
    PG_KEY(starting_from_my_works), PG_KEY(color_numbers), PG_KEY(tutorial_picture), PG_KEY(delay_on_picture),
    PG_KEY(delay_on_second_picture), PG_KEY(colors_and_tools_swap), PG_KEY(unlim_tools),
    PG_KEY(color_end_animation), PG_KEY(app_new_session_start),
#undef PG_KEY
}};

// With too few entries the array would still compile, its tail filled with empty names, and this
// check on the last element catches that. Too many entries already fail against the fixed size.
static_assert(kRemoteConfigKeys.back().Name == "app_new_session_start", "one entry per key");

// What each value may be. Integer and decimal values outside Lowest..Highest, or that do not read
// as their type, are replaced by the default (the configuration asset's, or Default here when the
// asset's is no better); text, flag and reserved values are taken as they are.
enum class RemoteValueType { Text, Integer, Decimal, Flag, Reserved };

struct RemoteConfigRange {
    RemoteConfigs Key;
    RemoteValueType Type;
    double Lowest;
    double Highest;
    std::string_view Default;
};

// Photo pictures are playable pictures, so their side stays within what the game paints; the
// quantiser takes 1..256 colours.
inline constexpr double kRemoteCameraMaxSide = PictureBounds::MaxSide;

inline constexpr std::array<RemoteConfigRange, 42> kRemoteConfigRanges{{
#define PG_TEXT(k, d) {RemoteConfigs::k, RemoteValueType::Text, 0, 0, d}
#define PG_INT(k, lo, hi, d) {RemoteConfigs::k, RemoteValueType::Integer, lo, hi, d}
    PG_TEXT(rate_us_levels_count, "3,10,25"),
    PG_INT(inter_time_delay, 0, 86400, "60"),
    PG_TEXT(inter_number_time_delay_2, ""),
    PG_INT(min_images_count_for_inter, 0, 1000000, "1"),
    PG_TEXT(ab_test_name, ""),
    PG_TEXT(ab_test_group_name, ""),
    {RemoteConfigs::diamond_rotate, RemoteValueType::Reserved, 0, 0, "0"},
    {RemoteConfigs::diamond_size_min, RemoteValueType::Reserved, 0, 0, "0"},
    {RemoteConfigs::diamond_size_max, RemoteValueType::Reserved, 0, 0, "0"},
    PG_INT(app_thems, -2147483648.0, 2147483647.0, "0"),
    {RemoteConfigs::one_button_mode, RemoteValueType::Reserved, 0, 0, "0"},
    PG_TEXT(inter_number_time_delay_after_4_day, ""),
    PG_INT(game_tool_horizontal_default, 0, 1000000, "5"),
    PG_INT(game_tool_vertical_default, 0, 1000000, "5"),
    PG_INT(game_tool_horizontal_reward, 0, 1000000, "3"),
    PG_INT(game_tool_vertical_reward, 0, 1000000, "3"),
    PG_INT(select_next_color_mode, -2147483648.0, 2147483647.0, "0"),
    PG_INT(app_winscreen, -2147483648.0, 2147483647.0, "0"),
    PG_INT(library_after_winscreen, -2147483648.0, 2147483647.0, "0"),
    PG_TEXT(picture_order, ""),
    {RemoteConfigs::ads_impression_revenue_threshold, RemoteValueType::Decimal, 0, 1000000, "0.05"},
    PG_INT(ads_impression_revenue_event_enable, -2147483648.0, 2147483647.0, "0"),
    PG_INT(anr_catcher_enable, -2147483648.0, 2147483647.0, "0"),
    PG_INT(camera_default_size, 1, kRemoteCameraMaxSide, "40"),
    PG_INT(camera_min_size, 1, kRemoteCameraMaxSide, "20"),
    PG_INT(camera_max_size, 1, kRemoteCameraMaxSide, "80"),
    PG_INT(camera_min_colors, 1, 256, "8"),
    PG_INT(camera_max_colors, 1, 256, "40"),
    PG_TEXT(hide_signals, ""),
    PG_INT(hide_signals_enable, -2147483648.0, 2147483647.0, "0"),
    PG_INT(camera_step_size, 1, kRemoteCameraMaxSide, "10"),
    PG_INT(save_diamonds_count, 1, 1000000, "20"),
    PG_INT(save_diamonds_step_count, 0, 1000000, "10"),
    PG_INT(starting_from_my_works, -2147483648.0, 2147483647.0, "1"),
    PG_INT(color_numbers, 0, 255, "255"),
    PG_INT(tutorial_picture, -2147483648.0, 2147483647.0, "1"),
    PG_TEXT(delay_on_picture, ""),
    PG_TEXT(delay_on_second_picture, ""),
    {RemoteConfigs::colors_and_tools_swap, RemoteValueType::Flag, 0, 0, "0"},
    {RemoteConfigs::unlim_tools, RemoteValueType::Flag, 0, 0, "0"},
    PG_INT(color_end_animation, -2147483648.0, 2147483647.0, "1"),
    PG_INT(app_new_session_start, 0, 2592000, "1800"),
#undef PG_INT
#undef PG_TEXT
}};

constexpr const RemoteConfigRange& RemoteConfigRangeOf(RemoteConfigs key) {
    for (const auto& range : kRemoteConfigRanges)
        if (range.Key == key) return range;
    return kRemoteConfigRanges.front();
}

constexpr bool RangesFollowTheKeys() {
    for (std::size_t i = 0; i < kRemoteConfigKeys.size(); ++i)
        if (kRemoteConfigRanges[i].Key != kRemoteConfigKeys[i].Key) return false;
    return true;
}
static_assert(RangesFollowTheKeys(), "one range per key, in key order");

constexpr std::string_view RemoteConfigName(RemoteConfigs key) {
    for (const auto& info : kRemoteConfigKeys)
        if (info.Key == key) return info.Name;
    // Reached for a number with no table entry, such as 9 cast to the enum. The result is then an
    // empty text.
    return {};
}

// The match is exact, case included. An unknown name gives no value instead of a default key,
// since 0 is itself a real key, rate_us_levels_count.
constexpr std::optional<RemoteConfigs> RemoteConfigFromName(std::string_view name) {
    for (const auto& info : kRemoteConfigKeys)
        if (info.Name == name) return info.Key;
    return std::nullopt;
}

} // namespace pg
