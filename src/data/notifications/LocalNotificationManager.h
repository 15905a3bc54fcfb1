#pragma once
// Reminders to come back: at each new session a fixed 30-day plan plus the daily-picture reminder
// replaces whatever was scheduled; going to the background adds a reminder one hour later (id
// 532, replaced each time). Texts are localisation keys resolved when scheduling. Nothing is
// scheduled before a session has started, without consent, or before the localisation table is in.
#include "services/notifications/PushManager.h"

#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace pg {

class ApplicationData;

class LocalNotificationManager {
public:
    static constexpr int PauseNotificationId = 532;

    struct Dependencies {
        PushManager& Push;
        ApplicationData& AppData;
        const WallClock& Clock;
        // The localisation table's text for a key; none while the table is not loaded.
        std::function<std::optional<std::string>(std::string_view key)> Text;
        // Pictures in progress (0 when the progress store does not exist yet).
        std::function<int()> InProgressCount;
        std::uint64_t Seed = std::random_device{}();
    };

    // Cancels every pending notification.
    explicit LocalNotificationManager(Dependencies deps);

    void CreateNotificationsOnNewSession();
    void CreateNotificationsOnInited() { CreateNotificationsOnNewSession(); }
    void CreateNotificationsOnPause();

    // The plan of a new session that started at `sessionStart` (local), scheduled at `now`.
    // `text` resolves keys; `pick(n)` returns a random index below n.
    using TextFn = std::function<std::string(const std::string& key)>;
    static std::vector<Notification> NewSessionPlan(DateTime sessionStart, DateTime now, const TextFn& text,
                                                    const std::function<int(int)>& pick);

private:
    bool Ready() const;
    std::string TextOf(const std::string& key) const;
    int Pick(int n);

    PushManager& push_;
    ApplicationData& app_;
    const WallClock& clock_;
    std::function<std::optional<std::string>(std::string_view)> text_;
    std::function<int()> inProgress_;
    std::mt19937_64 rng_;
};

} // namespace pg
