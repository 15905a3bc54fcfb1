#pragma once
// Shows notifications through the freedesktop notification service on the session bus
// (org.freedesktop.Notifications.Notify). Without a session bus, or when the call cannot be sent,
// the notification becomes a log line instead.
#include "platform/notifications/DesktopNotifications.h"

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
    // Whether a session bus was reached (after the first Show).
    bool Connected() const { return connection_ != nullptr; }

private:
    bool Connect();

    std::string appName_;
    std::string appId_;
    DBusConnection* connection_ = nullptr;
    bool tried_ = false;
    LogPresenter fallback_;
};

} // namespace pg::notifications
