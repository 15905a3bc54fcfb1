/*
 * Sets up the window factories and builds the object tree the game starts with. RegisterAppWindows
 * hands WindowManager a callback that fills a manager with settings and factories; BuildGame
 * registers a builder for each scene, creates the splash and builds the initializing scene,
 * leaving the menu scene for later. Both builders find the splash through a file-level pointer, so
 * it has to exist before a scene is built. The canvas orders put the menu at 0, the splash at 100
 * and the initializing scene at 200.
 */
#include "app/startup/AppScenes.h"

#include "app/AppServices.h"
#include "app/startup/MainManager.h"
#include "app/startup/MenuSceneController.h"
#include "app/startup/ServicesInitializer.h"
#include "app/windows/GdprWindow.h"
#include "app/windows/RateWindow.h"
#include "app/windows/SettingsWindow.h"
#include "menu/MenuWindow.h"
#include "app/windows/SplashWindow.h"
#include "app/windows/ToastView.h"
#include "data/progress/ProgressManager.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "services/windows/WindowManager.h"
#include "services/ui/Widgets.h"

namespace pg {
namespace {

GameObject& MakeCanvas(World& world, std::string name, int sortingOrder) {
    GameObject& o = world.CreateUiObject(std::move(name));
    auto& canvas = o.AddComponent<ui::Canvas>();
    widgets::ScreenCanvas(canvas, sortingOrder);
    return o;
}

// Set by BuildGame and read whenever a scene adds its window manager, which for the menu is after
// BuildGame has returned. It does not own the window.
SplashWindow* splashWindow = nullptr;

WindowManager& AddWindowManager(GameObject& sceneRoot) {
    auto& windows = sceneRoot.AddComponent<WindowManager>();
    windows.WindowParent = &sceneRoot;
    if (splashWindow) windows.SetSplashWindow(splashWindow);
    return windows;
}

} // namespace

void RegisterAppWindows(AppServices& services) {
    // The callbacks keep a reference to services, so it has to outlive each window manager that
    // uses them.
    WindowManager::AddTemplateSource([&services](WindowManager& windows) {
        windows.StartingFromMyWorks = [&services] {
            return services.RemoteConfig().GetValueInt(RemoteConfigs::starting_from_my_works) == 1;
        };
        windows.InProgressCount = [&services] {
            ProgressManager* progress = services.Progress();
            // The count is 0 while progress is absent or not ready, so a caller cannot tell that
            // apart from having no pictures in progress.
            return progress && progress->Ready() ? int(progress->GetInProgressImages().Count()) : 0;
        };
        windows.RegisterTemplate(WindowManager::Templates::Gdpr, [&services](GameObject& parent) -> BaseWindow& {
            return GdprWindow::Create(parent, services);
        });
        windows.RegisterTemplate(WindowManager::Templates::Settings, [&services](GameObject& parent) -> BaseWindow& {
            return SettingsWindow::Create(parent, services);
        });
        windows.RegisterTemplate(WindowManager::Templates::GameSettings, [&services](GameObject& parent) -> BaseWindow& {
            return SettingsWindow::Create(parent, services);
        });
        windows.RegisterTemplate(WindowManager::Templates::Rate, [&services](GameObject& parent) -> BaseWindow& {
            return RateWindow::Create(parent, services);
        });
        windows.RegisterTemplate(WindowManager::Templates::Menu, [&services](GameObject& parent) -> BaseWindow& {
            // Filled anew on each call, so the menu gets the services as they are when the window
            // is created. Progress is passed on as it stands and can be null.
            MenuContext context;
            context.Progress = services.Progress();
            context.Library = services.Library();
            context.Data = services.Data();
            context.App = &services.AppData();
            context.Analytics = &services.Analytics();
            context.Remote = &services.RemoteConfig();
            context.Opener = &services.PictureOpener();
            context.CreatePicture = &services.CreatePicture();
            context.Audio = &services.Audio();
            context.Ads = &services.Ads();
            context.Notifications = &services.Notifications();
            context.Clock = &services.Clock();
            return MenuWindow::Create(parent, context);
        });
    });
}

GameRoot BuildGame(World& world, AppServices& services) {
    SceneManager::RegisterScene(SceneType::Initializing, [](World& w) -> GameObject& {
        // Above the splash: the consent window opens over it during start-up.
        GameObject& root = MakeCanvas(w, "Initializing", 200);
        AddWindowManager(root);
        root.AddComponent<InitializingSceneController>();
        return root;
    });
    SceneManager::RegisterScene(SceneType::Menu, [](World& w) -> GameObject& {
        GameObject& root = MakeCanvas(w, "Menu", 0);
        auto& group = root.AddComponent<ui::CanvasGroup>();
        WindowManager& windows = AddWindowManager(root);
        // The builder captures nothing and so goes through AppServices::Get; the banner is fetched
        // when the menu scene is built, not when it is registered.
        windows.Banner = AppServices::Get().Ads().Banner();
        auto& controller = root.AddComponent<MenuSceneController>();
        controller.uiCanvasGroup = &group;
        controller.windowManager = &windows;
        return root;
    });

    GameObject& splashCanvas = MakeCanvas(world, "Splash", 100);
    SplashWindow& splash = SplashWindow::Create(splashCanvas, "pixelgem");
    splash.Object().SetActive(false);
    // Has to come before BuildScene: AddWindowManager reads the pointer while the scene is built
    // and leaves the splash out if it is still null.
    splashWindow = &splash;

    SceneManager::BuildScene(world, SceneType::Initializing);
    ToastView::Create(world);

    GameObject& mainObject = world.CreateObject("MainManager");
    auto& main = mainObject.AddComponent<MainManager>();
    main.splashWindow = &splash;
    mainObject.AddComponent<ServicesInitializer>();
    (void)services;
    return {&main, &splash};
}

} // namespace pg
