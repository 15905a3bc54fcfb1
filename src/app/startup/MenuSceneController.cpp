#include "app/startup/MenuSceneController.h"

#include "app/AppServices.h"
#include "app/windows/GdprWindow.h"
#include "data/progress/ProgressManager.h"
#include "base/Log.h"
#include "engine/time/Routines.h"
#include "engine/ui/Canvas.h"
#include "services/windows/WindowManager.h"

#include <chrono>

namespace pg {

void MenuSceneController::Init(const SceneArgs& args) {
    if (uiCanvasGroup) uiCanvasGroup->Alpha = 0;
    MenuWindowTabType tab = MenuWindowTabType::Library;
    if (auto* menu = dynamic_cast<const MenuSceneArgs*>(&args)) tab = menu->Tab;
    StartRoutine(life_, InitMenu(tab));
}

void MenuSceneController::EnableCanvasGroup() {
    if (uiCanvasGroup) uiCanvasGroup->Alpha = 1;
}

Task<> MenuSceneController::EnableLater() {
    co_await Delay(0.1);
    EnableCanvasGroup();
}

Task<> MenuSceneController::InitMenu(MenuWindowTabType tab) {
    AppServices& s = AppServices::Get();
    WindowManager* windows = windowManager ? windowManager : WindowManager::Instance();
    if (!windows) co_return;
    ApplicationData* app = &s.AppData();
    if (!app->GdprAccepted.Value()) {
        IAdsService* ads = &s.Ads();
        auto adsReady = [ads] { return ads->InitializedSDK(); };
        co_await WaitUntil(adsReady);
        if (!app->GdprAccepted.Value()) {
            auto* gdpr = dynamic_cast<GdprWindow*>(windows->OpenGdprWindow());
            if (gdpr) gdpr->Init();
            StartRoutine(life_, EnableLater());
            auto waiting = [app, gdpr] { return !app->GdprAccepted.Value() || (gdpr && gdpr->State() == WindowState::Active); };
            co_await WaitWhile(waiting);
        }
    }
    bool opened = false;
    const std::string firstKey = s.RemoteConfig().FirstImageAfterGdpr();
    // "000" is no picture: the first start without a tutorial picture stays on the menu (the
    // progress store keeps a placeholder for it, which has no image). Start-up has counted this
    // start's session before the menu scene loads.
    if (app->SessionIndex.Value() <= 1 && firstKey != GameConfig::kNoTutorialPictureKey && s.Progress() &&
        s.Progress()->Ready()) {
        // The device's library reaches the progress store from a background read: give it some
        // seconds (of real time, whatever the frame clock does) before deciding without it.
        ProgressManager* progress = s.Progress();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto libraryKnown = [progress, until] {
            return !progress->GetAllImages().Empty() || std::chrono::steady_clock::now() > until;
        };
        co_await WaitUntil(libraryKnown);
        if (ImageInfoPtr first = s.Progress()->GetImageInfo(firstKey))
            opened = s.PictureOpener().StartLevel(first, LevelStartSource::gdpr);
    }
    if (!opened) {
        if (MenuWindowBase* menu = windows->OpenMenuWindow()) menu->Init(tab);
        else Log::Error("[initialization] the menu window could not be opened");
    }
    StartRoutine(life_, EnableLater());
}

} // namespace pg
