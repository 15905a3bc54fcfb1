#pragma once
// The splash: a full-screen cover that fades in (0.3 s) over everything and out again. It is
// shown and hidden by its own routines, so its state turns Active only once it covers the screen.
#include "services/windows/WindowManager.h"

namespace pg::ui {
class CanvasGroup;
}

namespace pg {

class SplashWindow : public SplashWindowBase {
public:
    static constexpr double FadeTime = 0.3;

    SplashWindow() { Style = ActivateStyle::Custom; }
    // Its opacity; the window's own group when not set.
    ui::CanvasGroup* Group = nullptr;

    // Builds a plain splash (background colour and a title) under `parent`.
    static SplashWindow& Create(GameObject& parent, const std::string& title);

protected:
    void Awake() override;
    Task<> CustomShow() override;
    Task<> CustomHide() override;
};

} // namespace pg
