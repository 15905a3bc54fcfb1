#pragma once
// Plugs the game's own services into the start-up seams of AppServices: sound and vibration (the
// "AudioManager" object is made at the start-up step "init audio") and the reminders (kept in the
// private folder, shown through the desktop's notification service while the game runs), the
// skin preference, and advertising with the desktop's house ads (state member "ads" of scripted
// play).
#include <memory>
#include <functional>
#include <string>

namespace pg {

class AppServices;
class World;
namespace haptics {
class Vibrator;
}

struct GameDevices {
    haptics::Vibrator& Vibrator;
    // How the house ads fill their loads: "always", "never" or "flaky".
    std::string AdsFill = "always";
    // Brings the game's window to the front (a chosen reminder); may be empty.
    std::function<void()> RaiseWindow = {};
};

// What the installed services run on; it must outlive the services (AppServices::Stop first).
class GameServicesHost {
public:
    virtual ~GameServicesHost() = default;
};

std::unique_ptr<GameServicesHost> InstallGameServices(World& world, AppServices& services, GameDevices devices);

} // namespace pg
