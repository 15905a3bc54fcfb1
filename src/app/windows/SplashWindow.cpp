/*
 * Fades a full-screen cover in and out by driving the opacity of one CanvasGroup frame by frame.
 * Awake settles which group that is, so it has to run before either routine touches Group.
 * CustomShow blocks touches from its start, CustomHide lets them through again and switches the
 * window off once the fade is over. Create builds the background and title that the window sits
 * on.
 */
#include "app/windows/SplashWindow.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routines.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace pg {

void SplashWindow::Awake() {
    if (!Group) Group = Object().GetComponent<ui::CanvasGroup>();
    if (!Group) Group = &Object().AddComponent<ui::CanvasGroup>();
}

Task<> SplashWindow::CustomShow() {
    Group->Alpha = 0;
    Group->BlocksRaycasts = true;
    double timer = 0;
    while (timer <= FadeTime) {
        co_await NextFrame();
        timer += GetWorld().DeltaTime();
        Group->Alpha = float(std::clamp(timer / FadeTime, 0.0, 1.0));
    }
    Group->Alpha = 1;
}

Task<> SplashWindow::CustomHide() {
    // What lies under the fading splash takes touches from the fade's first frame.
    // A fade-in cut short goes back from the opacity it had reached, at the same pace.
    Group->BlocksRaycasts = false;
    // The timer starts where the opacity stands: at Alpha 0.4 it begins at 0.6 * 0.3 = 0.18 s,
    // which leaves 0.12 s of fading.
    double timer = (1 - std::clamp(double(Group->Alpha), 0.0, 1.0)) * FadeTime;
    while (timer <= FadeTime) {
        co_await NextFrame();
        timer += GetWorld().DeltaTime();
        Group->Alpha = float(1 - std::clamp(timer / FadeTime, 0.0, 1.0));
    }
    DeactivateFull();
}

SplashWindow& SplashWindow::Create(GameObject& parent, const std::string& title) {
    World& world = parent.GetWorld();
    GameObject& root = world.CreateUiObject("splash_window", &parent);
    root.Rect()->Stretch();
    auto& background = root.AddComponent<ui::Image>();
    background.Tint = Color(0.16f, 0.11f, 0.31f, 1);
    GameObject& label = world.CreateUiObject("title", &root);
    label.Rect()->Stretch({60, 0}, {60, 0});
    auto& text = label.AddComponent<ui::Text>();
    text.Content = title;
    text.FontSize = 96;
    text.Tint = colors::White;
    text.Horizontal = ui::HAlign::Center;
    text.Vertical = ui::VAlign::Middle;
    text.RaycastTarget = false;
    return root.AddComponent<SplashWindow>();
}

} // namespace pg
