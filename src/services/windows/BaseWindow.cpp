/*
 * Runs a window's show and hide as a small state machine. Activate and Deactivate first end
 * whatever animation is running, then take the path of the window's Style: a slide, a custom
 * routine or an immediate switch. The state becomes Active when a show starts but Inactive only
 * when an animated hide ends, so a window sliding out still reports Active. Close and home
 * requests do not hide the window here; they go to the manager.
 */
#include "services/windows/BaseWindow.h"

#include "services/windows/WindowManager.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routines.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace pg {

// May be null when no manager was set and there is no current one, so callers test the result.
WindowManager* BaseWindow::Manager() const { return manager_ ? manager_ : WindowManager::Instance(); }

GameObject& BaseWindow::ContentObject() const { return Content ? *Content : Object(); }

// The flag is cleared here and not left to the ended animation, whose own finishing code may not
// run.
void BaseWindow::EndAnimation() {
    animation_.Reset();
    animating_ = false;
}

void BaseWindow::Activate() {
    EndAnimation();
    state_ = WindowState::Active;
    // The object is switched on before OnActivate, and the content is measured after it, so a size
    // set in OnActivate counts for the slide.
    Object().SetActive(true);
    OnActivate(false);
    RectTransform* rect = ContentObject().Rect();
    switch (Style) {
    case ActivateStyle::Bottom:
        // Content 1200 units high starts at y = -1200 and rises to 0. Without a rectangle there is
        // nothing to move, so the show finishes at once.
        if (rect) Slide({0, -rect->Size().y}, {0, 0}, BottomTime, true);
        else OnActivated();
        break;
    case ActivateStyle::Right:
        if (rect) Slide({rect->Size().x, 0}, {0, 0}, RightTime, true);
        else OnActivated();
        break;
    case ActivateStyle::Custom:
        animating_ = true;
        StartRoutine(animation_, RunCustomShow());
        break;
    case ActivateStyle::SetActive: OnActivated(); break;
    case ActivateStyle::Unknown: break;
    }
}

// Wraps CustomShow so that overrides need not clear the flag or call OnActivated themselves.
Task<> BaseWindow::RunCustomShow() {
    co_await CustomShow();
    animating_ = false;
    OnActivated();
}

void BaseWindow::Deactivate() {
    // A window that is already hidden does not get OnDeactivate again.
    if (state_ == WindowState::Inactive) return;
    EndAnimation();
    RectTransform* rect = ContentObject().Rect();
    switch (Style) {
    case ActivateStyle::Bottom:
        if (rect) Slide({0, 0}, {0, -rect->Size().y}, BottomTime, false);
        else DeactivateFull();
        // Runs as soon as the slide has started, not when it ends, so the content is still visible
        // during OnDeactivate.
        OnDeactivate();
        break;
    case ActivateStyle::Right:
        if (rect) Slide({0, 0}, {rect->Size().x, 0}, RightTime, false);
        else DeactivateFull();
        OnDeactivate();
        break;
    case ActivateStyle::Custom:
        // Set before the routine starts, because a routine that finishes at once clears the flag
        // through DeactivateFull and must not have it set again afterwards.
        animating_ = true;
        StartRoutine(animation_, CustomHide());
        OnDeactivate();
        break;
    case ActivateStyle::SetActive:
        state_ = WindowState::Inactive;
        Object().SetActive(false);
        OnDeactivate();
        break;
    case ActivateStyle::Unknown: OnDeactivate(); break;
    }
}

// The interpolation parameter is the tween's; showing eases out (1 − (1 − t)²), hiding eases in
// (t²), sliding right is linear.
void BaseWindow::Slide(Vec2 from, Vec2 to, double seconds, bool show) {
    // Both callers check that the rectangle exists before they slide it.
    RectTransform* rect = ContentObject().Rect();
    rect->SetAnchoredPosition(from);
    animating_ = true;
    // Halfway through a show from -1200, OutQuad has covered 0.75 of the way and the content is at
    // -300. Halfway through the hide, InQuad has covered 0.25, which is also -300.
    Ease ease = Style == ActivateStyle::Right ? Ease::Linear : show ? Ease::OutQuad : Ease::InQuad;
    // Owned by the token of animation_, so EndAnimation stops the tween before another show or
    // hide moves the same rectangle.
    GetWorld().Tweens().FromTo<Vec2>([rect](const Vec2& v) { rect->SetAnchoredPosition(v); }, from, to,
                                     TweenOptions(seconds).Ease(ease).Target(rect).Owner(animation_.Token())
                                         .OnComplete([this, show, rect, to] {
                                             rect->SetAnchoredPosition(to);
                                             // Cleared before the callbacks, so OnActivated
                                             // already sees Animating() as false.
                                             animating_ = false;
                                             if (show) OnActivated();
                                             else DeactivateFull();
                                         }));
}

Task<> BaseWindow::CustomShow() { co_return; }

Task<> BaseWindow::CustomHide() {
    DeactivateFull();
    co_return;
}

void BaseWindow::DeactivateFull() {
    animating_ = false;
    state_ = WindowState::Inactive;
    Object().SetActive(false);
}

bool BaseWindow::BackButtonClick() {
    CloseMe();
    return true;
}

void BaseWindow::CloseMe() {
    if (WindowManager* m = Manager()) m->CloseWindow(this, true);
}

void BaseWindow::CloseSilent() {
    if (WindowManager* m = Manager()) m->CloseWindow(this, false);
}

void BaseWindow::GoHome() {
    if (WindowManager* m = Manager()) m->GoHome();
}

// typeid on a polymorphic object gives the derived class, so each window gets its own name without
// an override.
std::string BaseWindow::GetName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangled text is allocated with malloc, so it is released with std::free. If demangling
    // fails, the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && plain ? plain.get() : mangled;
    // Keeps the part after the last "::", so pg::BaseWindow becomes BaseWindow.
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

} // namespace pg
