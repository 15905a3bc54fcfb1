#pragma once
// The keyboard's (and the gamepad's) way through a window: Tab and Shift+Tab move a focus over
// what the top window lets the player press (buttons, toggles, switches, picture cells, month
// headers, in drawing order), the arrows move it to the nearest one that way (so a grid is walked
// by rows and columns), and Return or Space presses it as a tap at its middle would. The focus
// is shown as a ring around the focused element and is brought into view in the scroll areas that
// hold it. Nothing shows until a navigation key is pressed; a press of the pointer puts the ring
// away again. A window that reads the keys itself (the painting screen) says so with
// BaseWindow::OwnsKeyboard, and is left alone.
#include "engine/Event.h"
#include "engine/input/Pointer.h"
#include "engine/scene/Component.h"
#include "base/Math.h"
#include "engine/time/Lifetime.h"
#include "services/script/StateProviders.h"

#include <map>
#include <string>
#include <vector>

namespace pg {

class BaseWindow;
class WindowManager;

class KeyboardFocus : public Component {
public:
    WindowManager* Manager = nullptr;

    // The focused element of the top window (none while the ring is put away).
    GameObject* Focused() const;
    // Its path as scripted play's "widgets" name it (window class, then object names), or empty.
    std::string FocusedPath() const;

    // The navigation a key stands for; false when the key is not one of them (or the top window
    // reads the keys itself).
    bool HandleKey(const KeyInput& key);

protected:
    void Awake() override;
    void LateUpdate(float dt) override;
    void OnDestroy() override;

private:
    struct Target {
        GameObject* Object = nullptr;
        Rect Visible;   // the part on screen
        Rect Full;      // the whole element, scrolled out or not
        bool Reachable; // a tap at the middle of Visible gets to it now
        GameObject* Scroll = nullptr; // the innermost scroll area that holds it
    };
    BaseWindow* Window() const;
    std::vector<Target> Targets(BaseWindow& window) const;
    void Collect(GameObject& o, Rect clip, GameObject* scroll, std::vector<Target>& out) const;
    void MoveInOrder(int direction);
    void MoveTowards(Vec2 direction);
    void Press();
    void SetFocus(GameObject* object);
    void BringIntoView(GameObject& object);
    void ShowRing();
    void HideRing();

    ScopedConnection keys_;
    script::StateRegistration state_;
    // The focus of each window, kept while another window lies over it.
    struct Kept {
        GameObject* Object = nullptr;
        LifetimeToken Alive;
    };
    std::map<const BaseWindow*, Kept> focus_;
    // The player is using the keys: the ring shows (in every scene's windows).
    static bool& Shown();
    GameObject* ring_ = nullptr;
    LifetimeToken ringAlive_;
    GameObject* ringOwner_ = nullptr;
};

} // namespace pg
