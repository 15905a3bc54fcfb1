#pragma once
// Every screen and dialog is a window: a component on the window's root object. The manager
// opens and closes it; the window shows and hides itself by its style:
//   Bottom    content slides up from below its own height (0.3 s, ease out) and back (ease in)
//   Right     content slides in from its own width to the right (0.2 s, linear) and back
//   Custom    the window's CustomShow / CustomHide routines
//   SetActive the object is switched on and off at once
// A window keeps at most one show or hide animation: starting one ends the other.
#include "services/windows/WindowTypes.h"
#include "engine/scene/Component.h"
#include "base/Math.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Task.h"

#include <string>

namespace pg {

class GameObject;
class WindowManager;

class BaseWindow : public Component {
public:
    static constexpr double BottomTime = 0.3;
    static constexpr double RightTime = 0.2;

    // The rectangle the built-in animations move; the window's own object when not set.
    GameObject* Content = nullptr;
    ActivateStyle Style = ActivateStyle::Unknown;

    WindowState State() const { return state_; }

    virtual BannerState BannerEnabled() const { return BannerState::Disabled; }
    virtual bool UpdatePreviousOnExit() const { return true; }
    virtual void Activate();
    virtual void OnActivate(bool silent) { (void)silent; }
    virtual void OnActivated() {}
    virtual void Deactivate();
    virtual void OnDeactivate() {}
    // The back key while this window is on top; true when it was handled.
    virtual bool BackButtonClick();
    // The window reads the keyboard itself (the painting screen): the keyboard focus leaves it alone.
    virtual bool OwnsKeyboard() const { return false; }

    void CloseMe();
    void CloseSilent();
    void GoHome();
    // The window's class name (the key of windows opened by type).
    virtual std::string GetName() const;

    // Ends the hide: the state turns Inactive and the object is switched off.
    void DeactivateFull();
    // A show or hide animation (or custom routine) is running.
    bool Animating() const { return animating_; }

    // The manager this window belongs to: the one that created it, else the current one.
    WindowManager* Manager() const;
    void SetManager(WindowManager* manager) { manager_ = manager; }

protected:
    // Custom style: the show ends when this routine ends (then OnActivated runs); the hide
    // routine must end with DeactivateFull (the base one does so at once).
    virtual Task<> CustomShow();
    virtual Task<> CustomHide();

private:
    GameObject& ContentObject() const;
    void Slide(Vec2 from, Vec2 to, double seconds, bool show);
    Task<> RunCustomShow();
    void EndAnimation();

    WindowManager* manager_ = nullptr;
    WindowState state_ = WindowState::Inactive;
    bool animating_ = false;
    Lifetime animation_; // the running show or hide; Reset ends it
};

} // namespace pg
