/*
 * Shows notifications through the desktop's D-Bus notification service, or through the log when
 * the bus cannot be used. Show sends a request and files its intent data in asked_ under the
 * message serial. Pump later reads the reply, which carries the service's id, and moves the data
 * to shown_ under that id. When a signal says the default action of such an id was chosen, the
 * data goes to Activated. Pump must therefore be called regularly, or no choice is ever reported.
 * Built without D-Bus, everything goes to the log.
 */
#include "platform/notifications/FreedesktopPresenter.h"

#include "base/Log.h"

#ifdef PIXELGEM_HAVE_DBUS
#include <dbus/dbus.h>
#endif

#include <cstdint>
#include <string_view>

namespace pg::notifications {

#ifdef PIXELGEM_HAVE_DBUS

FreedesktopPresenter::~FreedesktopPresenter() {
    // A private connection belongs to this object alone, and libdbus requires it to be closed
    // before the last reference is dropped.
    if (connection_) {
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
    }
}

// Connects on first use. tried_ is set before the attempt, so after one failure every later Show
// goes straight to the log without trying the bus again.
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
    // Connections obtained from dbus_bus_get_private end the process when the bus goes away unless
    // this is turned off.
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    // The service tells every client which action was chosen; only our ids are ours. Added
    // without waiting for the bus's answer.
    dbus_bus_add_match(connection_, "type='signal',interface='org.freedesktop.Notifications'", nullptr);
    return true;
}

// Any failure up to and including the send falls back to the log, so the reminder still leaves a
// trace. An error reply from the service arrives later, in Pump, and does not.
void FreedesktopPresenter::Show(const Scheduled& n) {
    if (!Connect()) return fallback_.Show(n);
    DBusMessage* message = dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                        "org.freedesktop.Notifications", "Notify");
    if (!message) return fallback_.Show(n);
    const char* app = appName_.c_str();
    // The application id serves both as the icon and as the desktop-entry hint below; the
    // notification's own SmallIcon is not sent.
    const char* icon = appId_.c_str();
    const char* entryKey = "desktop-entry";
    const char* title = n.Title.c_str();
    const char* body = n.Message.c_str();
    // Replacing id 0 means a new notification each time, and the timeout of -1 leaves the display
    // time to the service.
    dbus_uint32_t replaces = 0;
    dbus_int32_t timeout = -1;
    DBusMessageIter args, actions, hints, entry, variant;
    dbus_message_iter_init_append(message, &args);
    // The arguments must be appended in the order the Notify signature fixes. The && chain stops
    // at the first append that fails, and ok carries that down to the send.
    bool ok = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app) &&
              dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
              dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon) &&
              dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &title) &&
              dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body);
    // One action, "default": choosing the notification opens the game.
    const std::string label = OpenLabel ? OpenLabel() : std::string();
    const char* actionKey = "default";
    const char* actionLabel = label.c_str();
    ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions) &&
         dbus_message_iter_append_basic(&actions, DBUS_TYPE_STRING, &actionKey) &&
         dbus_message_iter_append_basic(&actions, DBUS_TYPE_STRING, &actionLabel) &&
         dbus_message_iter_close_container(&args, &actions);
    ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
         dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
         dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &entryKey) &&
         dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant) &&
         dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &icon) &&
         dbus_message_iter_close_container(&entry, &variant) && dbus_message_iter_close_container(&hints, &entry) &&
         dbus_message_iter_close_container(&args, &hints);
    ok = ok && dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);
    // Sent without waiting for the answer (Pump reads it): the frame loop never blocks on the bus.
    dbus_uint32_t serial = 0;
    // Fills in serial, the number the service's reply will refer to.
    ok = ok && dbus_connection_send(connection_, message, &serial);
    // Our reference is released whether or not the send worked; a queued message is held by the
    // connection itself.
    dbus_message_unref(message);
    if (!ok) return fallback_.Show(n);
    dbus_connection_flush(connection_);
    // Storing this after the send is in time, since replies are only taken off the queue in Pump.
    asked_[serial] = n.IntentData;
    Log::Info("[notifications] shown: " + n.Title);
}

void FreedesktopPresenter::Pump() {
    // A timeout of 0 reads what has already arrived and returns at once. Nothing happens before
    // the first successful Show, as that is what opens the connection.
    if (!connection_ || !dbus_connection_read_write(connection_, 0)) return;
    while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
        const int type = dbus_message_get_type(message);
        dbus_uint32_t id = 0;
        if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) {
            // The reply serial leads back to the request. With a request sent as serial 5 and
            // answered with id 42, asked_[5] becomes shown_[42]; an error reply just drops the
            // entry.
            auto asked = asked_.find(dbus_message_get_reply_serial(message));
            if (asked != asked_.end()) {
                if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
                    dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID))
                    shown_[id] = asked->second;
                asked_.erase(asked);
            }
        } else if (dbus_message_is_signal(message, "org.freedesktop.Notifications", "ActionInvoked")) {
            const char* key = nullptr;
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID)) {
                auto shown = shown_.find(id);
                // Signals about other programs' notifications arrive too; their ids are not in
                // shown_ and are passed over.
                if (shown != shown_.end() && std::string_view(key) == "default") {
                    // Copied so that the callback's argument does not depend on the entry staying
                    // in shown_.
                    std::string data = shown->second;
                    Log::Info("[notifications] chosen: data " + data);
                    if (Activated) Activated(data);
                }
            }
        } else if (dbus_message_is_signal(message, "org.freedesktop.Notifications", "NotificationClosed")) {
            dbus_uint32_t reason = 0;
            // A closed notification can no longer be chosen, so its data is forgotten whatever the
            // reason.
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_UINT32, &reason, DBUS_TYPE_INVALID))
                shown_.erase(id);
        }
        // Each popped message is owned by this loop and must be released on every path, so the
        // branches above do not return or continue early.
        dbus_message_unref(message);
    }
}

#else

FreedesktopPresenter::~FreedesktopPresenter() = default;
bool FreedesktopPresenter::Connect() { return false; }
void FreedesktopPresenter::Show(const Scheduled& n) { fallback_.Show(n); }
// With no bus there are no answers to read, so Activated is never called from here.
void FreedesktopPresenter::Pump() {}

#endif

} // namespace pg::notifications
