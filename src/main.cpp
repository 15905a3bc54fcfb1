// pixelgem: the game's window. See README.md for the flags and keys.
#include "app/AppServices.h"
#include "app/LaunchOptions.h"
#include "app/windows/PlaceholderWindows.h"
#include "app/windows/SplashWindow.h"
#include "backend/SdlApp.h"
#include "data/localization/DeviceLocale.h"
#include "data/net/InternetManager.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routines.h"
#include "engine/ui/Canvas.h"
#include "platform/Paths.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Start-up behind the splash: fade it in, open the menu under it, fade it out.
pg::Task<> StartUp(pg::WindowManager& windows, pg::SplashWindow& splash) {
    splash.Activate();
    co_await pg::WaitUntil([&splash] { return !splash.Animating(); });
    co_await pg::Delay(0.5);
    windows.OpenMenuWindow();
    splash.Deactivate();
    co_await pg::WaitUntil([&splash] { return splash.State() == pg::WindowState::Inactive; });
    windows.UpdateBanner();
}

} // namespace

int main(int argc, char** argv) {
    auto parsed = pg::LaunchOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        std::fprintf(stderr, "pixelgem: %s\n%s", parsed.Message().c_str(), pg::LaunchOptions::Usage().c_str());
        return 2;
    }
    if (parsed->Help) {
        std::fputs(pg::LaunchOptions::Usage().c_str(), stdout);
        return 0;
    }
    pg::LaunchOptions options = std::move(*parsed);
    pg::LaunchOptions::SetCurrent(options);
    if (options.DataDir) pg::paths::SetPrivateFolder(*options.DataDir);
    if (options.Offline) pg::InternetManager::SetForcedOffline(true);
    if (!options.Locale.empty() && !pg::SetDeviceLocaleOverride(options.Locale)) {
        std::fprintf(stderr, "pixelgem: --locale %s is not a language tag (a language of 2 or 3 letters and an optional region: de, de-DE, de_DE)\n",
                     options.Locale.c_str());
        return 2;
    }
    pg::AppServices::Start();

    pg::World world;
    pg::backend::AppOptions appOptions;
    appOptions.ScreenshotAfter = options.ScreenshotAfter;
    appOptions.ScreenshotFile = options.ScreenshotFile;
    auto app = pg::backend::SdlApp::Create(world, appOptions);
    if (!app) {
        std::fprintf(stderr, "pixelgem: %s\n", app.Message().c_str());
        return 1;
    }

    pg::GameObject& canvasObject = world.CreateUiObject("canvas");
    auto& canvas = canvasObject.AddComponent<pg::ui::Canvas>();
    canvas.ReferenceResolution = {1080, 1920};
    canvas.Match = 0.5f;
    auto& windows = canvasObject.AddComponent<pg::WindowManager>();
    windows.WindowParent = &canvasObject;
    pg::RegisterPlaceholderWindows(windows);
    pg::SplashWindow& splash = pg::SplashWindow::Create(canvasObject, "pixelgem");
    splash.Object().SetActive(false);
    windows.SetSplashWindow(&splash);
    pg::StartRoutine(world.Root().Life(), StartUp(windows, splash));

    int code = (*app)->Run();
    app.Value().reset();
    pg::AppServices::Stop();
    return code;
}
