#pragma once
// Plugs the game's own services into the start-up seams of AppServices: sound and vibration (the
// "AudioManager" object is made at the start-up step "init audio").
namespace pg {

class AppServices;
class World;
namespace haptics {
class Vibrator;
}

struct GameDevices {
    haptics::Vibrator& Vibrator;
};

void InstallGameServices(World& world, AppServices& services, GameDevices devices);

} // namespace pg
