#pragma once
// Pointer input as the engine sees it. The backend (or a test) pushes plain events; the input
// system turns them into pointer events for handler components:
//   down → (move beyond DragThreshold: begin drag → drag … → end drag) → up → click
// A click needs the release over the same click handler that was pressed and no drag in
// between. A long press fires once when the pointer is held still for LongPressTime.
#include "base/Math.h"

#include <cstdint>

namespace pg {

class Camera;
class GameObject;

enum class PointerAction { Down, Move, Up, Cancel };
// Back is the phone's back key (Escape); the others are the desktop keyboard's (a gamepad's
// buttons arrive as the keys they stand for).
enum class Key {
    Back, Space, Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Return, Tab, Left, Right, Up, Down,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
};
// Modifier keys held with a key, as bits.
enum KeyMod : std::uint8_t { KeyModNone = 0, KeyModShift = 1u << 0, KeyModCtrl = 1u << 1, KeyModAlt = 1u << 2 };

// What the backend pushes: one pointer sample in screen pixels (bottom-left origin). Pointer
// MouseId is the mouse; a touch screen's finger routed as the pointer has another id.
constexpr int MouseId = 0;
struct PointerInput {
    PointerAction Action = PointerAction::Down;
    Vec2 Position{0, 0};
    int PointerId = 0;
};

// A scroll: Delta is how far the content under the pointer should move, screen pixels (y up),
// in the same sense as a drag (turning the wheel towards the user moves the content up).
struct ScrollInput {
    Vec2 Position{0, 0};
    Vec2 Delta{0, 0};
    // Notches of a mouse wheel (y > 0 away from the user) when the scroll comes from one; 0 for
    // a touchpad's or two fingers' swipe.
    float WheelNotches = 0;
};

// A zoom around Position: Factor above 1 magnifies (fingers moving apart), below 1 shrinks.
struct ZoomInput {
    Vec2 Position{0, 0};
    float Factor = 1;
};

// One finger of a touch screen, every finger (the backend pushes these besides the single pointer
// it routes): read back per frame as Touches().
struct TouchInput {
    PointerAction Action = PointerAction::Down;
    Vec2 Position{0, 0};
    std::int64_t FingerId = 0;
};

// A turn of the mouse wheel in notches (y > 0 away from the user), besides the scroll or zoom
// the backend makes of it.
struct WheelInput {
    float Notches = 0;
};

// A finger as seen during one frame: Began in the frame it went down, Moved when it moved in the
// frame, Stationary otherwise, Ended (or Canceled) in the frame it lifted, gone the frame after.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
struct Touch {
    std::int64_t FingerId = 0;
    Vec2 Position{0, 0};
    Vec2 DeltaPosition{0, 0}; // moved during this frame
    TouchPhase Phase = TouchPhase::Began;
};

struct KeyInput {
    Key Code = Key::Back;
    bool Down = true;
    std::uint8_t Mods = KeyModNone; // KeyMod bits
    bool Repeat = false;            // the key is held and repeats
    bool Is(Key code, std::uint8_t mods = KeyModNone) const { return Code == code && Mods == mods; }
};

enum PointerEventKind : std::uint32_t {
    PointerDownEvent = 1u << 0,
    PointerUpEvent = 1u << 1,
    PointerClickEvent = 1u << 2,
    BeginDragEvent = 1u << 3,
    DragEvent = 1u << 4,
    EndDragEvent = 1u << 5,
    LongPressEvent = 1u << 6,
    ScrollEvent = 1u << 7,
    ZoomEvent = 1u << 8,
    AllDragEvents = BeginDragEvent | DragEvent | EndDragEvent,
};

// Handed to every handler call of one press.
struct PointerEventData {
    int PointerId = 0;
    Vec2 Position{0, 0};      // now
    Vec2 Delta{0, 0};         // since the previous sample
    Vec2 PressPosition{0, 0}; // where the press began
    double PressDuration = 0; // seconds held so far
    bool Dragging = false;
    bool LongPressed = false; // a long press fired during this press
    Vec2 ScrollDelta{0, 0};   // OnScroll: ScrollInput::Delta
    float WheelNotches = 0;   // OnScroll: ScrollInput::WheelNotches
    float ZoomFactor = 1;     // OnZoom: ZoomInput::Factor
    // What the press hit: an interface object, or a collider's object (then WorldPoint and
    // PressCamera are set).
    GameObject* PressHit = nullptr;
    Vec3 WorldPoint{0, 0, 0};
    Camera* PressCamera = nullptr;
};

// Mixed into a Component that wants pointer events; Events() says which ones. The event goes to
// the first handler wanting it on the hit object or its ancestors.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual std::uint32_t Events() const = 0;
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}
    virtual void OnLongPress(PointerEventData&) {}
    // Scroll and zoom come on their own, outside any press: Position, ScrollDelta or ZoomFactor,
    // and what is under the pointer (PressHit, WorldPoint, PressCamera) are set.
    virtual void OnScroll(PointerEventData&) {}
    virtual void OnZoom(PointerEventData&) {}
    // Sent on press to the handler that would receive a drag (even when another handler takes
    // the press itself), so a scrolling list stops when touched.
    virtual void OnInitializeDrag(PointerEventData&) {}
    // How long a press must be held for OnLongPress; negative: the input system's default.
    virtual double LongPressSeconds() const { return -1; }
};

} // namespace pg
