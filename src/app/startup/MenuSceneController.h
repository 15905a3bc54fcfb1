#pragma once
// The menu scene's controller: on Init it hides the scene's interface, waits for consent when it
// was not given yet, then opens the tutorial picture on the first session (when the progress
// store knows it and the game can open it) or the menu window on the requested tab, and fades
// the interface in 0.1 s later.
#include "app/startup/SceneManager.h"
#include "engine/time/Lifetime.h"

namespace pg {

class WindowManager;
namespace ui {
class CanvasGroup;
}

class MenuSceneController final : public SceneController {
public:
    ui::CanvasGroup* uiCanvasGroup = nullptr;
    WindowManager* windowManager = nullptr;

    SceneType Type() const override { return SceneType::Menu; }
    void Init(const SceneArgs& args) override;
    Task<> InitMenu(MenuWindowTabType tab);
    void EnableCanvasGroup();

private:
    Task<> EnableLater();
    Lifetime life_;
};

} // namespace pg
