// `notifications [--data-dir DIR]`: what the game has scheduled as reminders, one line each,
// earliest first: local time, title, message, the intent data a tap hands to the game, and the
// repeat period.
#include "Command.h"

#include "platform/Paths.h"
#include "platform/notifications/DesktopNotifications.h"

#include <cstdio>

namespace pg::tool {
namespace {

int Notifications(const Args& args) {
    std::filesystem::path folder = paths::StateFolder();
    if (args.size() == 2 && args[0] == "--data-dir") {
        folder = args[1];
    } else if (!args.empty()) {
        std::fprintf(stderr, "usage: pixelgem-tool notifications [--data-dir DIR]\n");
        return 2;
    }
    for (const auto& n : notifications::DesktopNotifications::ReadFile(folder / "notifications.json"))
        std::printf("%s\n", notifications::DesktopNotifications::Describe(n).c_str());
    return 0;
}

Registration reg{"notifications", "[--data-dir DIR]  print the scheduled reminders, one line each", &Notifications};

} // namespace
} // namespace pg::tool
