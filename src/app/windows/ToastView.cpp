/*
 * Shows the queued toast texts one after another on a panel under a canvas of its own. Update is a
 * small state machine on shown_: below zero it polls the queue and takes the next text, from zero
 * on it counts seconds, sets the opacity and hides the panel when the time is up.
 */
#include "app/windows/ToastView.h"

#include "data/localization/LocalizationManager.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/ui/Toasts.h"
#include "services/ui/Widgets.h"

#include <algorithm>

namespace pg {

void ToastView::Update(float dt) {
    if (shown_ < 0) {
        if (!Toasts::HasPending()) return;
        text_->Content = LocalizationManager::Text(Toasts::TakeNext());
        panel_->SetActive(true);
        shown_ = 0;
        Toasts::SetOnScreen({text_->Content});
    }
    shown_ += dt;
    float total = float(Toasts::ShowTime) + 2 * FadeTime;
    // The nearer end of the toast's life sets the opacity: 0.05 s after the start or before the
    // end gives 0.05 / 0.2 = 0.25, and in between the clamp holds it at 1.
    group_->Alpha = std::clamp(std::min(shown_, total - shown_) / FadeTime, 0.0f, 1.0f);
    if (shown_ >= total) {
        shown_ = -1;
        panel_->SetActive(false);
        Toasts::SetOnScreen({});
    }
}

ToastView& ToastView::Create(World& world) {
    using namespace widgets;
    GameObject& root = world.CreateUiObject("Toasts");
    auto& canvas = root.AddComponent<ui::Canvas>();
    widgets::ScreenCanvas(canvas, 300);
    GameObject& panel = Child(root, "toast");
    panel.Rect()->SetAnchors({0.5f, 0}, {0.5f, 0});
    panel.Rect()->SetPivot({0.5f, 0});
    panel.Rect()->SetSizeDelta({900, 150});
    panel.Rect()->SetAnchoredPosition({0, 260});
    AddPanel(panel, Color(0.12f, 0.14f, 0.2f, 0.92f), 40).RaycastTarget = false;
    auto& group = panel.AddComponent<ui::CanvasGroup>();
    group.BlocksRaycasts = false;
    ui::Text& text = AddLabel(panel, "text", "", 42, colors::White);
    text.Object().Rect()->Stretch({30, 0}, {30, 0});
    // The view goes on the root, not on this panel, so hiding the panel leaves the object that
    // runs Update active.
    panel.SetActive(false);
    auto& view = root.AddComponent<ToastView>();
    view.panel_ = &panel;
    view.group_ = &group;
    view.text_ = &text;
    return view;
}

} // namespace pg
