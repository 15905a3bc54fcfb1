/*
 * Runs the service start-up as one coroutine bound to the component's lifetime. The signal handler
 * comes last because its switch and its list are read from the remote configuration awaited just
 * before.
 */
#include "app/startup/ServicesInitializer.h"

#include "app/AppServices.h"
#include "app/startup/SignalCatcher.h"
#include "base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routines.h"

namespace pg {

void ServicesInitializer::Start() { StartRoutine(life_, Run()); }

void ServicesInitializer::SetCustomInstallDateOnce(AppServices& services) {
    ApplicationData& app = services.AppData();
    std::string date = app.CustomInstallDate.Value();
    // A 13-digit text such as "1712345678901" becomes "1712345678"; the short form is written
    // back, so the stored text no longer needs cutting.
    if (date.size() > 10) {
        date.resize(10);
        app.CustomInstallDate.Set(date);
        services.MainAnalytics().SetUserProperty("custom_install_date", date);
        return;
    }
    prefs::PreferenceStore& store = services.Store();
    if (!store.HasKey("install_date_set")) {
        services.MainAnalytics().SetUserProperty("custom_install_date", date);
        (void)store.SetInt("install_date_set", 1);
    }
}

Task<> ServicesInitializer::Run() {
    AppServices& services = AppServices::Get();
    // The desktop services have no dependencies to check: they are available at once.
    co_await NextFrame();
    services.MainAnalytics().SetServiceInitialized(true);
    SetCustomInstallDateOnce(services);
    RemoteConfigService& remote = services.RemoteConfig();
    co_await remote.Initialize();
    // Only the value 1 switches the handler on; any other number leaves the signals as they are.
    SignalCatcher::Configure(remote.GetValueInt(RemoteConfigs::hide_signals_enable) == 1,
                             remote.GetValueString(RemoteConfigs::hide_signals));
    finished_ = true;
    Destroy();
}

} // namespace pg
