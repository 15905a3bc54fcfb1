/*
 * Checks whether the completed-picture count is on a comma-separated list from the remote
 * configuration.
 */
#include "services/windows/RateDialog.h"

#include "base/Text.h"
#include "services/ApplicationData.h"
#include "services/config/RemoteConfigService.h"

#include <string_view>

namespace pg {

bool IsTimeForRateDialog(ApplicationData& app, const RemoteConfigService& remote) {
    if (app.Rated.Value()) return false;
    std::int32_t completed = app.CompletedImages.Value();
    if (app.LastLevelRateShown.Value() >= completed) return false;
    std::string list = remote.GetValueString(RemoteConfigs::rate_us_levels_count);
    if (list.empty()) return false;
    bool found = false;
    std::string_view rest = list;
    while (true) {
        std::size_t comma = rest.find(',');
        auto value = text::ParseInt<std::int32_t>(text::Trim(rest.substr(0, comma)));
        // The scan goes on after a match, since a bad part anywhere spoils the whole list: with 5
        // completed, "5,10" gives true but "5,x" gives false.
        if (!value) return false;
        if (*value == completed) found = true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return found;
}

} // namespace pg
