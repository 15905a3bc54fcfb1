/*
 * Wires the reminder manager to the platform, clock and localisation table, and polls desktop
 * notifications from the frame update.
 */
#include "data/notifications/GameNotifications.h"

#include "data/localization/LocalizationManager.h"

namespace pg {

GameNotifications::GameNotifications(notifications::NotificationPlatform& platform, ApplicationData& appData,
                                     const WallClock& clock, std::function<int()> inProgressCount)
    : push_(platform),
      manager_({push_, appData, clock,
                [](std::string_view key) -> std::optional<std::string> {
                    // Looked up at each call, so a table created after this object is still found.
                    LocalizationManager* table = LocalizationManager::Instance();
                    if (!table) return std::nullopt;
                    return table->GetString(key);
                },
                std::move(inProgressCount)}) {}

void NotificationPoller::Update(float dt) {
    if (Desktop) Desktop->Pump();
    sinceLast_ += dt;
    if (sinceLast_ < 1 || !Desktop || !Clock) return;
    // Resetting to zero drops the excess: a 2.5 second frame causes one poll, not two.
    sinceLast_ = 0;
    Desktop->Poll(Clock->Now());
}

} // namespace pg
