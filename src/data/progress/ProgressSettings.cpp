/*
 * Binds the progress store's settings to the running application. The fields assigned here are
 * small lambdas, so a value is read when the store asks for it and not when the settings are
 * built.
 */
#include "data/progress/ProgressSettings.h"

#include "services/ApplicationData.h"
#include "services/config/RemoteConfigService.h"

namespace pg {

ProgressSettings ProgressSettings::FromApplication(ApplicationData& appData, const RemoteConfigService& remoteConfig,
                                                   const WallClock& clock) {
    ProgressSettings settings;
    // The lambdas copy these plain pointers, so the settings can be returned and copied freely
    // while the sources stay where they are.
    const RemoteConfigService* remote = &remoteConfig;
    ApplicationData* app = &appData;
    settings.Preorder.PictureOrder = [remote] { return remote->GetValueString(RemoteConfigs::picture_order); };
    // Both arguments are looked up on each call, so a later change of either one reaches the next
    // call.
    settings.Preorder.PreorderedImages = [remote, app] {
        return remote->Config().PreorderedImages(app->UserVersion_1_7.Value(),
                                                 remote->GetValueInt(RemoteConfigs::tutorial_picture));
    };
    settings.Preorder.FirstImageAfterGdpr = [remote] { return remote->FirstImageAfterGdpr(); };
    settings.OldUser = [app] { return app->OldUser.Value(); };
    settings.FirstLibraryReorderDate = [app] { return app->FirstLibraryReorderDate.Value(); };
    settings.LastLibraryReorderDate = [app] { return app->LastLibraryReorderDate.Value(); };
    settings.StoreLastLibraryReorderDate = [app](DateTime date) { app->LastLibraryReorderDate.Set(date); };
    const WallClock* wall = &clock;
    settings.Now = [wall] { return wall->Now(); };
    return settings;
}

} // namespace pg
