#pragma once
// The notification service of the running game: the channel, the reminder plan at each new
// session and the reminder on leaving, over the device's notifications, with texts from the
// current localisation table.
#include "data/notifications/LocalNotificationManager.h"
#include "engine/scene/Component.h"
#include "platform/notifications/DesktopNotifications.h"
#include "services/seams/NotificationService.h"

#include <memory>

namespace pg {

class GameNotifications final : public INotificationService {
public:
    GameNotifications(notifications::NotificationPlatform& platform, ApplicationData& appData, const WallClock& clock,
                      std::function<int()> inProgressCount);

    void RegisterChannel() override { push_.RegisterChannel(); }
    void ScheduleNewSessionNotifications() override { manager_.CreateNotificationsOnNewSession(); }
    void SchedulePauseNotifications() override { manager_.CreateNotificationsOnPause(); }
    // The desktop asks nobody: notifications are always allowed.
    void RequestPermission() override {}

    LocalNotificationManager& Manager() { return manager_; }

private:
    PushManager push_;
    LocalNotificationManager manager_;
};

// Shows the desktop reminders that fall due while the game runs (looked at once a second).
class NotificationPoller final : public Component {
public:
    notifications::DesktopNotifications* Desktop = nullptr;
    const WallClock* Clock = nullptr;

protected:
    void Update(float dt) override;

private:
    float sinceLast_ = 1;
};

} // namespace pg
