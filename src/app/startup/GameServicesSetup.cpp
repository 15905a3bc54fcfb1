#include "app/startup/GameServicesSetup.h"

#include "app/AppServices.h"
#include "data/notifications/GameNotifications.h"
#include "data/progress/ProgressManager.h"
#include "engine/World.h"
#include "platform/notifications/FreedesktopPresenter.h"
#include "services/audio/GameAudio.h"

namespace pg {
namespace {

class Host final : public GameServicesHost {
public:
    notifications::DesktopNotifications Notifications{
        notifications::DesktopNotifications::DefaultFile(),
        std::make_unique<notifications::FreedesktopPresenter>("pixelgem")};
};

} // namespace

std::unique_ptr<GameServicesHost> InstallGameServices(World& world, AppServices& services, GameDevices devices) {
    auto host = std::make_unique<Host>();
    services.SetAudio(std::make_unique<GameAudio>(world, services.AppData(), devices.Vibrator));

    services.SetNotifications(std::make_unique<GameNotifications>(
        host->Notifications, services.AppData(), services.Clock(), [&services] {
            ProgressManager* progress = services.Progress();
            return progress && progress->Ready() ? int(progress->GetInProgressImages().Count()) : 0;
        }));
    auto& poller = world.CreateObject("Notifications").AddComponent<NotificationPoller>();
    poller.Desktop = &host->Notifications;
    poller.Clock = &services.Clock();
    return host;
}

} // namespace pg
