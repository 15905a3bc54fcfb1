#pragma once
// Local notifications as start-up and the session rule use them. The notification manager
// implements it and start-up plugs it in (AppServices::SetNotifications); until then
// NoNotificationService schedules nothing. The notification that opened the application comes
// from the command line (`--notification 0|1`) through OpenedIntent.
#include <optional>
#include <string>

namespace pg {

class INotificationService {
public:
    virtual ~INotificationService() = default;
    virtual void RegisterChannel() {}
    // The intent data ("0" library, "1" daily) of the notification that opened the application.
    virtual std::optional<std::string> OpenedIntent() const { return opened_; }
    void SetOpenedIntent(std::optional<std::string> intent) { opened_ = std::move(intent); }
    virtual void ScheduleNewSessionNotifications() {}
    virtual void SchedulePauseNotifications() {}
    // Once per installation, from the menu.
    virtual void RequestPermission() {}

private:
    std::optional<std::string> opened_;
};

class NoNotificationService final : public INotificationService {};

} // namespace pg
