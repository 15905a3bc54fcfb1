// The desktop notifications against a notification service of the test's own on a private session
// bus: what a shown reminder carries, and that choosing it (its "default" action) hands its data to
// the game, while an action on another program's notification does not.
#include "platform/notifications/FreedesktopPresenter.h"

#include <gtest/gtest.h>

#if __has_include(<dbus/dbus.h>)
#include <dbus/dbus.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace pg::notifications {
namespace {

// A dbus-daemon of the test's own, and a connection that owns the notification service's name.
class PrivateBus {
public:
    // Each early return leaves owned_ false, so Ready reports any failed step and the test can be
    // skipped. The constructor must run before the presenter is used, because it points the
    // session bus variable of this process at the private daemon.
    PrivateBus() {
        if (!std::filesystem::exists("/usr/bin/dbus-daemon")) return;
        // With --fork the started process ends once the daemon is in the background, so pclose
        // does not wait for the daemon itself. The address is printed first and the process id
        // second, and they are read in that order.
        std::FILE* out = ::popen("/usr/bin/dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (!out) return;
        char line[512] = {};
        if (std::fgets(line, sizeof line, out)) address_ = line;
        if (std::fgets(line, sizeof line, out)) pid_ = std::atoi(line);
        ::pclose(out);
        while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
        if (address_.empty()) return;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        // A private connection belongs to this object alone, which is what allows the destructor
        // to close it. libdbus requires that close before the last reference is given up.
        service_ = dbus_connection_open_private(address_.c_str(), nullptr);
        if (!service_ || !dbus_bus_register(service_, nullptr)) return;
        // Without queueing, the request fails at once if the name has another owner. Only the
        // primary owner receives the calls sent to that name.
        owned_ = dbus_bus_request_name(service_, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr) ==
                 DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    }
    ~PrivateBus() {
        if (service_) {
            dbus_connection_close(service_);
            dbus_connection_unref(service_);
        }
        // The daemon has detached from the process that started it, so it would go on running
        // after the test unless it is stopped by its id. The check matters because kill with 0
        // would signal the test's own process group.
        if (pid_ > 0) ::kill(pid_, SIGTERM);
    }
    bool Ready() const { return owned_; }

    // The next call to the service, within a few seconds (the caller unrefs it).
    DBusMessage* NextCall() {
        // Up to 500 rounds of 10 milliseconds give about five seconds before null is returned.
        // Signals and replies that arrive meanwhile, such as the bus's notice of the acquired
        // name, are released and passed over.
        for (int i = 0; i < 500; ++i) {
            dbus_connection_read_write(service_, 10);
            while (DBusMessage* m = dbus_connection_pop_message(service_)) {
                if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_CALL) return m;
                dbus_message_unref(m);
            }
        }
        return nullptr;
    }
    // The number sent back is the notification's id, by which a later ActionInvoked signal refers
    // to it. Sending only queues a message, so the flush is needed to get it on its way before the
    // test goes on.
    void Reply(DBusMessage* call, dbus_uint32_t id) {
        DBusMessage* reply = dbus_message_new_method_return(call);
        dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
        dbus_connection_send(service_, reply, nullptr);
        dbus_connection_flush(service_);
        dbus_message_unref(reply);
    }
    void ActionInvoked(dbus_uint32_t id, const char* key) {
        DBusMessage* signal =
            dbus_message_new_signal("/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
        // libdbus takes the address of each value, which for a string means a pointer to the char
        // pointer, not the pointer itself.
        dbus_message_append_args(signal, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID);
        dbus_connection_send(service_, signal, nullptr);
        dbus_connection_flush(service_);
        dbus_message_unref(signal);
    }

private:
    std::string address_;
    int pid_ = 0;
    DBusConnection* service_ = nullptr;
    bool owned_ = false;
};

// Reads a Notify call's texts: app name, icon, title, body, then the action list.
std::vector<std::string> NotifyTexts(DBusMessage* call) {
    std::vector<std::string> texts;
    DBusMessageIter args;
    if (!dbus_message_iter_init(call, &args)) return texts;
    do {
        const int type = dbus_message_iter_get_arg_type(&args);
        // Arguments of other types are passed over, among them the numeric id and timeout and the
        // hints, which are an array of dictionary entries rather than of strings. The order of the
        // texts is kept.
        if (type == DBUS_TYPE_STRING) {
            const char* text = nullptr;
            dbus_message_iter_get_basic(&args, &text);
            texts.emplace_back(text);
        } else if (type == DBUS_TYPE_ARRAY && dbus_message_iter_get_element_type(&args) == DBUS_TYPE_STRING) {
            DBusMessageIter actions;
            dbus_message_iter_recurse(&args, &actions);
            while (dbus_message_iter_get_arg_type(&actions) == DBUS_TYPE_STRING) {
                const char* text = nullptr;
                dbus_message_iter_get_basic(&actions, &text);
                // The prefix sets action texts apart from the plain ones. Actions come in pairs of
                // key and label, so one action adds two entries. The text is copied, as the
                // original belongs to the message.
                texts.push_back(std::string("action:") + text);
                dbus_message_iter_next(&actions);
            }
        }
    } while (dbus_message_iter_next(&args));
    return texts;
}

TEST(FreedesktopPresenter, AChosenReminderHandsItsDataToTheGameAndOthersDoNot) {
    PrivateBus bus;
    if (!bus.Ready()) GTEST_SKIP() << "no dbus-daemon to run a private session bus";
    FreedesktopPresenter presenter("pixelgem", "org.pixelgem.pixelgem");
    presenter.OpenLabel = [] { return std::string("Öffnen"); };
    std::vector<std::string> chosen;
    presenter.Activated = [&chosen](const std::string& data) { chosen.push_back(data); };
    // The presenter handles its messages when Pump is called, so waiting means pumping again and
    // again with short sleeps. The length is divided into steps of 10 milliseconds, and anything
    // below 10 would do nothing.
    auto pumpFor = [&presenter](int milliseconds) {
        for (int i = 0; i < milliseconds / 10; ++i) {
            presenter.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };

    Scheduled daily;
    daily.Title = "Today's picture";
    daily.Message = "A new one is waiting";
    daily.IntentData = "1";
    presenter.Show(daily);
    ASSERT_TRUE(presenter.Connected());
    DBusMessage* call = bus.NextCall();
    ASSERT_NE(call, nullptr);
    EXPECT_TRUE(dbus_message_is_method_call(call, "org.freedesktop.Notifications", "Notify"));
    EXPECT_EQ(NotifyTexts(call), (std::vector<std::string>{"pixelgem", "org.pixelgem.pixelgem", "Today's picture",
                                                           "A new one is waiting", "action:default", "action:Öffnen"}));
    bus.Reply(call, 7);
    dbus_message_unref(call);
    // The presenter has to read the reply and learn that its notification is number 7 before any
    // action signal can be matched to it.
    pumpFor(200);

    // Another program's notification, and another action on ours, open nothing.
    bus.ActionInvoked(8, "default");
    bus.ActionInvoked(7, "settings");
    // Proving that nothing happens needs a fixed wait, during which both signals have time to
    // arrive and be turned down.
    pumpFor(200);
    EXPECT_TRUE(chosen.empty());
    bus.ActionInvoked(7, "default");
    // The expected signal ends the wait as soon as it has been handled; the 300 rounds of 10
    // milliseconds, about three seconds, are only the upper bound. The comparison also demands
    // that the data was handed over exactly once up to then.
    for (int i = 0; i < 300 && chosen.empty(); ++i) pumpFor(10);
    EXPECT_EQ(chosen, (std::vector<std::string>{"1"}));
}

} // namespace
} // namespace pg::notifications

#endif
