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
    explicit FreedesktopPresenter(std::string appName) : appName_(std::move(appName)) {}
    ~FreedesktopPresenter() override;
    void Show(const Scheduled& notification) override;
    // Whether a session bus was reached (after the first Show).
    bool Connected() const { return connection_ != nullptr; }

private:
    bool Connect();

    std::string appName_;
    DBusConnection* connection_ = nullptr;
    bool tried_ = false;
    LogPresenter fallback_;
};

} // namespace pg::notifications
