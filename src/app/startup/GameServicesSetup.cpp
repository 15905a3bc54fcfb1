#include "app/startup/GameServicesSetup.h"

#include "app/AppServices.h"
#include "services/audio/GameAudio.h"

namespace pg {

void InstallGameServices(World& world, AppServices& services, GameDevices devices) {
    services.SetAudio(std::make_unique<GameAudio>(world, services.AppData(), devices.Vibrator));
}

} // namespace pg
