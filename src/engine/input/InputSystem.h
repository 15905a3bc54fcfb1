#pragma once
// Routes pushed input to handlers, once per frame at the start of the frame. One pointer at a
// time (multi-touch off): while one pointer is down, others are ignored. A press goes to the
// topmost interface element that accepts input under the pointer; when there is none, to the
// nearest box collider on the ray from the main camera. Scroll and zoom are routed the same way,
// each on its own; one that no handler takes is raised as OnScroll / OnZoom (a camera that zooms
// wherever the pointer is listens there).
//
// Beside the routing, the raw devices can be read each frame, as they stood after this frame's
// input: every finger on a touch screen (Touches), the mouse (pointer MouseId) and its wheel.
// They are read whether or not the interface is locked.
#include "engine/input/Pointer.h"
#include "engine/time/Lifetime.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace pg {

class Component;
class World;

class InputSystem {
public:
    float DragThreshold = 10;    // pixels
    double LongPressTime = 0.5;  // seconds

    explicit InputSystem(World& world) : world_(world) {}

    void Push(PointerInput input) { queue_.emplace_back(input); }
    void Push(KeyInput input) { queue_.emplace_back(input); }
    void Push(ScrollInput input) { queue_.emplace_back(input); }
    void Push(ZoomInput input) { queue_.emplace_back(input); }
    void Push(TouchInput input) { queue_.emplace_back(input); }
    void Push(WheelInput input) { queue_.emplace_back(input); }

    // The device has a touch screen (the backend says so); touches are read from Touches().
    bool TouchSupported = false;
    // The name of the game controller connected (the first of them), empty when there is none.
    std::string GamepadName;
    // The fingers down during this frame, in the order they went down.
    const std::vector<Touch>& Touches() const { return touches_; }
    // The mouse: where it was last seen, its button pressed during this frame, held now, and
    // the wheel's notches turned during this frame.
    Vec2 MousePosition() const { return mousePosition_; }
    bool MouseButtonDown() const { return mouseButtonDown_; }
    bool MouseButton() const { return mouseButton_; }
    float MouseWheel() const { return mouseWheel_; }

    // Called by the world at the start of a frame that lasted dt seconds.
    void Process(double dt);

    // Switches all pointer input off (a press in progress is ended) and on again.
    void LockUI();
    void UnlockUI() { locked_ = false; }
    bool Locked() const { return locked_; }

    // The back key went down during this frame's input.
    bool BackPressed() const { return backPressed_; }
    bool PointerIsDown() const { return pressed_; }

    // Listeners for the back key, called during the input phase in the order added.
    Event<> OnBack;
    // Every other key that went down (or repeats while held), during the input phase.
    Event<const KeyInput&> OnKey;
    // Scroll and zoom that no handler under the pointer took.
    Event<const ScrollInput&> OnScroll;
    Event<const ZoomInput&> OnZoom;

private:
    struct Target {
        GameObject* Object = nullptr;
        LifetimeToken Alive;
        Component* Handler = nullptr;
        PointerHandler* Interface = nullptr;
        PointerHandler* Get() const;
    };
    void Handle(const PointerInput& input);
    void Track(const TouchInput& input);
    void TrackMouse(const PointerInput& input);
    void Gesture(Vec2 position, std::uint32_t event, Vec2 scroll, float zoom, float notches = 0);
    void Press(const PointerInput& input);
    void Move(Vec2 position);
    void Release(Vec2 position, bool cancelled);
    // The object under the pointer: interface first, then colliders. Blocked is true when an
    // interface element took the hit but its group refuses interaction.
    GameObject* HitAt(Vec2 position, bool& blocked, Vec3& worldPoint, Camera*& camera);
    Target FindHandler(GameObject* hit, std::uint32_t event) const;

    World& world_;
    std::vector<std::variant<PointerInput, KeyInput, ScrollInput, ZoomInput, TouchInput, WheelInput>> queue_;
    std::vector<Touch> touches_;
    Vec2 mousePosition_{0, 0};
    bool mouseButtonDown_ = false;
    bool mouseButton_ = false;
    float mouseWheel_ = 0;
    bool locked_ = false;
    bool backPressed_ = false;
    bool pressed_ = false;
    bool clickEligible_ = false;
    bool movedAway_ = false;
    int pointerId_ = 0;
    PointerEventData data_;
    Target press_, drag_, longPress_, click_;
};

} // namespace pg
