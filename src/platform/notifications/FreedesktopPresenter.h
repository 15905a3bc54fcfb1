#pragma once
// Shows notifications through the freedesktop notification service on the session bus
// (org.freedesktop.Notifications.Notify). Without a session bus, or when the call cannot be sent,
// the notification becomes a log line instead.
#include "platform/notifications/DesktopNotifications.h"

#include <cstdint>
#include <map>
#include <string>

struct DBusConnection;

namespace pg::notifications {

class FreedesktopPresenter final : public Presenter {
public:
    // appId: the desktop entry's id, sent as the icon's name and the "desktop-entry" hint so the
    // notification wears the game's icon and groups with it.
    FreedesktopPresenter(std::string appName, std::string appId) : appName_(std::move(appName)), appId_(std::move(appId)) {}
    ~FreedesktopPresenter() override;
    void Show(const Scheduled& notification) override;
    // Reads the service's answers: the id each notification was shown under, and the action the
    // player chose on one of ours ("default": the notification itself, which opens the game).
    void Pump() override;
    // Whether a session bus was reached (after the first Show).
    bool Connected() const { return connection_ != nullptr; }

private:
    bool Connect();

    std::string appName_;
    std::string appId_;
    std::map<std::uint32_t, std::string> asked_; // serial of a Notify call → its intent data
    std::map<std::uint32_t, std::string> shown_; // the service's id of a shown one → its intent data
    DBusConnection* connection_ = nullptr;
    bool tried_ = false;
    LogPresenter fallback_;
};

} // namespace pg::notifications
