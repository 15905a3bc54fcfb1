/*
 * Decides whether the rating dialog is due: the player has not rated, and the number of completed
 * images is in a comma-separated list from the remote configuration. It only reads its inputs, so
 * recording that the dialog was shown is up to the caller.
 */
#include "services/windows/RateDialog.h"

#include "services/ApplicationData.h"
#include "services/config/RemoteConfigService.h"

#include <charconv>
#include <string_view>

namespace pg {

bool IsTimeForRateDialog(ApplicationData& app, const RemoteConfigService& remote) {
    if (app.Rated.Value()) return false;
    std::int32_t completed = app.CompletedImages.Value();
    // Stops a repeat at the same count: if it was last shown at 5, it stays away until more than 5
    // images are completed.
    if (app.LastLevelRateShown.Value() >= completed) return false;
    std::string list = remote.GetValueString(RemoteConfigs::rate_us_levels_count);
    if (list.empty()) return false;
    bool found = false;
    std::string_view rest = list;
    while (true) {
        std::size_t comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        std::int32_t value = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // One bad entry rejects the whole list: "5,x" and "5," both give false, even at 5
        // completed images. Requiring the parse to reach the end also refuses "5a".
        if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return false;
        // The loop goes on after a match, so that later entries are still checked.
        if (value == completed) found = true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return found;
}

} // namespace pg
