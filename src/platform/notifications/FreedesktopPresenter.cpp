#include "platform/notifications/FreedesktopPresenter.h"

#include "base/Log.h"

#ifdef PIXELGEM_HAVE_DBUS
#include <dbus/dbus.h>
#endif

#include <cstdint>

namespace pg::notifications {

#ifdef PIXELGEM_HAVE_DBUS

FreedesktopPresenter::~FreedesktopPresenter() {
    if (connection_) {
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
    }
}

bool FreedesktopPresenter::Connect() {
    if (connection_) return true;
    if (tried_) return false;
    tried_ = true;
    DBusError error;
    dbus_error_init(&error);
    connection_ = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!connection_) {
        Log::Info(std::string("[notifications] no session bus, reminders go to the log: ") +
                  (dbus_error_is_set(&error) ? error.message : "unknown error"));
        dbus_error_free(&error);
        return false;
    }
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    return true;
}

void FreedesktopPresenter::Show(const Scheduled& n) {
    if (!Connect()) return fallback_.Show(n);
    DBusMessage* message = dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                        "org.freedesktop.Notifications", "Notify");
    if (!message) return fallback_.Show(n);
    const char* app = appName_.c_str();
    const char* icon = appId_.c_str();
    const char* entryKey = "desktop-entry";
    const char* title = n.Title.c_str();
    const char* body = n.Message.c_str();
    dbus_uint32_t replaces = 0;
    dbus_int32_t timeout = -1;
    DBusMessageIter args, actions, hints, entry, variant;
    dbus_message_iter_init_append(message, &args);
    bool ok = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app) &&
              dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
              dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon) &&
              dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &title) &&
              dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body);
    ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions) &&
         dbus_message_iter_close_container(&args, &actions);
    ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
         dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
         dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &entryKey) &&
         dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant) &&
         dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &icon) &&
         dbus_message_iter_close_container(&entry, &variant) && dbus_message_iter_close_container(&hints, &entry) &&
         dbus_message_iter_close_container(&args, &hints);
    ok = ok && dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);
    // Sent without waiting for the answer: the frame loop never blocks on the bus.
    ok = ok && dbus_connection_send(connection_, message, nullptr);
    dbus_message_unref(message);
    if (!ok) return fallback_.Show(n);
    dbus_connection_flush(connection_);
    Log::Info("[notifications] shown: " + n.Title);
}

#else

FreedesktopPresenter::~FreedesktopPresenter() = default;
bool FreedesktopPresenter::Connect() { return false; }
void FreedesktopPresenter::Show(const Scheduled& n) { fallback_.Show(n); }

#endif

} // namespace pg::notifications
