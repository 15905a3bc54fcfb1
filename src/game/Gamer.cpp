/*
 * Opens pictures through whichever WindowManager is current and supplies the recipes that build
 * the windows it opens. Starting a level checks its inputs, opens the game window, hands it the
 * picture and only then records the player's first picture. The registration step has to run for
 * the open calls to find these templates.
 */
#include "game/Gamer.h"

#include "base/Log.h"
#include "game/windows/GameWindow.h"
#include "game/windows/WinWindow.h"
#include "services/ApplicationData.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/seams/AdsService.h"
#include "services/windows/WindowManager.h"

namespace pg {

bool Gamer::StartLevel(const ImageInfoPtr& image, LevelStartSource source) {
    WindowManager* windows = WindowManager::Instance();
    if (!image || !windows) {
        Log::Error("[game] no picture or no window stack to open it on");
        return false;
    }
    // A picture opens to the picture: no interstitial comes with it, nor in its first seconds (the
    // game window holds them), so the breaks between pictures are where ads show.
    auto* game = dynamic_cast<GameWindow*>(windows->OpenGameWindow());
    // The cast is null both when nothing opened and when the window is of another type; returning
    // here leaves the first-picture flag untouched.
    if (!game) {
        Log::Error("[game] the game window could not be opened");
        return false;
    }
    game->Init(image, source);
    ApplicationData* app = services_.AppData;
    // Only the first session counts: a first picture opened in session 2 sends no event and leaves
    // the flag unset. In session 1 the flag is set even without analytics.
    if (app && !app->FirstImageClicked.Value() && app->SessionIndex.Value() == 1) {
        app->FirstImageClicked.Set(true);
        if (services_.Analytics)
            services_.Analytics->SendEvent("app_first_image_clicked", analytics::Params{{"picture_id", image->Key}});
    }
    return true;
}

void Gamer::OpenRestartDialog(const ImageInfoPtr& image) {
    WindowManager* windows = WindowManager::Instance();
    if (!windows) return;
    if (auto* dialog = dynamic_cast<RestartWindow*>(windows->OpenRestartWindow())) dialog->Init(image);
}

void Gamer::RegisterWindows(std::function<GameServices()> services, IPictureOpener* opener) {
    // The lambdas capture by value because they run after this call has returned.
    WindowManager::AddTemplateSource([services, opener](WindowManager& windows) {
        windows.RegisterTemplate(WindowManager::Templates::Game, [services](GameObject& parent) -> BaseWindow& {
            return GameWindow::Create(parent, services());
        });
        windows.RegisterTemplate(WindowManager::Templates::Win, [services, opener](GameObject& parent) -> BaseWindow& {
            return WinWindow::Create(parent, services(), opener);
        });
        windows.RegisterTemplate(WindowManager::Templates::Restart, [services, opener](GameObject& parent) -> BaseWindow& {
            return RestartWindow::Create(parent, services(), opener);
        });
    });
}

} // namespace pg
