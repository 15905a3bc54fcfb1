/*
 * Turns the input queued since the last frame into calls on component handlers, and into events
 * for input no handler takes. A press looks up its handlers once and remembers them; later moves,
 * the long press and the release go to those same handlers, each checked again before it is
 * called. Scrolls and zooms keep no such state and are resolved on the spot. One pointer at a time
 * owns the press, while touches and mouse state are tracked separately, even when the interface is
 * locked.
 */
#include "engine/input/InputSystem.h"

#include "engine/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Physics.h"
#include "engine/ui/Raycast.h"

#include <algorithm>

namespace pg {

// Gives the handler only while it can still be called: its object lives, the component is still on
// it, enabled and not being destroyed. Handler is compared by address until found, never
// dereferenced, because the component may already be freed. Call this again after every callback,
// since a callback may destroy the target.
PointerHandler* InputSystem::Target::Get() const {
    if (!Object || Alive.Expired() || !Handler) return nullptr;
    // The component may have gone on its own; look for it among the object's components.
    for (std::size_t i = 0; i < Object->ComponentCount(); ++i)
        if (&Object->ComponentAt(i) == Handler)
            return Handler->IsActiveAndEnabled() && !Handler->IsDestroying() ? Interface : nullptr;
    return nullptr;
}

// Climbs from the hit object towards the root and takes the first active component that wants at
// least one of the event bits. A press on a label inside a button thus reaches the button,
// provided nothing on the label wants the event.
InputSystem::Target InputSystem::FindHandler(GameObject* hit, std::uint32_t event) const {
    for (GameObject* o = hit; o; o = o->Parent()) {
        for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
            Component& c = o->ComponentAt(i);
            if (!c.IsActiveAndEnabled() || c.IsDestroying()) continue;
            auto* h = dynamic_cast<PointerHandler*>(&c);
            if (h && (h->Events() & event)) return {o, o->Token(), &c, h};
        }
    }
    return {};
}

// The interface wins over the scene: even a non-interactable element ends the search and sets
// blocked, so nothing behind it is hit. worldPoint and a non-null camera are set only for a scene
// hit.
GameObject* InputSystem::HitAt(Vec2 position, bool& blocked, Vec3& worldPoint, Camera*& camera) {
    blocked = false;
    camera = nullptr;
    bool interactable = true;
    if (GameObject* ui = ui::RaycastInterface(world_, position, interactable)) {
        blocked = !interactable;
        return ui;
    }
    Camera* main = world_.MainCamera();
    if (!main) return nullptr;
    RaycastHit hit;
    if (!Raycast(world_, main->ScreenPointToRay(position), hit, main->Far)) return nullptr;
    worldPoint = hit.Point;
    camera = main;
    return &hit.Collider->Object();
}

void InputSystem::Process(double dt) {
    backPressed_ = false;
    // Added before the queue is read, so a press that arrives in this frame starts at 0 and first
    // grows in the next one.
    if (pressed_) data_.PressDuration += dt;
    // Fingers that lifted last frame are gone; the others stand still until they move.
    std::erase_if(touches_, [](const Touch& t) { return t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled; });
    for (Touch& t : touches_) t.Phase = TouchPhase::Stationary, t.DeltaPosition = {0, 0};
    mouseButtonDown_ = false;
    mouseWheel_ = 0;
    // The queue is taken out first: handlers may queue more input while this loop runs, and that
    // input waits for the next call.
    auto queue = std::move(queue_);
    queue_.clear();
    for (auto& event : queue) {
        if (auto* key = std::get_if<KeyInput>(&event)) {
            // Back never reaches OnKey; its repeats and releases are dropped here.
            if (key->Code == Key::Back && key->Down && !key->Repeat) {
                backPressed_ = true;
                OnBack.Raise();
            } else if (key->Down && key->Code != Key::Back) {
                OnKey.Raise(*key);
            }
            continue;
        }
        if (auto* scroll = std::get_if<ScrollInput>(&event)) {
            Gesture(scroll->Position, ScrollEvent, scroll->Delta, 1, scroll->WheelNotches);
            continue;
        }
        if (auto* zoom = std::get_if<ZoomInput>(&event)) {
            Gesture(zoom->Position, ZoomEvent, {0, 0}, zoom->Factor);
            continue;
        }
        if (auto* touch = std::get_if<TouchInput>(&event)) {
            Track(*touch);
            continue;
        }
        if (auto* wheel = std::get_if<WheelInput>(&event)) {
            mouseWheel_ += wheel->Notches;
            continue;
        }
        const PointerInput& pointer = std::get<PointerInput>(event);
        // Tracked before handling, so handlers already see the new mouse state.
        if (pointer.PointerId == MouseId) TrackMouse(pointer);
        Handle(pointer);
    }
    // A long press fires once the pointer has been held still long enough.
    if (pressed_ && !movedAway_ && !data_.LongPressed) {
        PointerHandler* h = longPress_.Get();
        // A negative LongPressSeconds selects the default time. Without a handler the press is
        // still marked as long, which also stops this check from running again.
        double wait = h && h->LongPressSeconds() >= 0 ? h->LongPressSeconds() : LongPressTime;
        // The small tolerance absorbs rounding in the summed steps: ten steps of 0.1 add up to
        // just under 1.0 and would otherwise miss a wait of 1.0 by a frame.
        if (data_.PressDuration + 1e-9 >= wait) {
            data_.LongPressed = true;
            if (h) h->OnLongPress(data_);
        }
    }
}

void InputSystem::Track(const TouchInput& input) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.FingerId == input.FingerId; });
    if (input.Action == PointerAction::Down) {
        if (it == touches_.end()) touches_.push_back({input.FingerId, input.Position, {0, 0}, TouchPhase::Began});
        return;
    }
    if (it == touches_.end() || it->Phase == TouchPhase::Ended || it->Phase == TouchPhase::Canceled) return;
    // Moves within one frame add up: steps of 3 and 4 pixels to the right give a delta of 7. Began
    // is kept through such moves, so the start of a touch is not hidden by them.
    it->DeltaPosition += input.Position - it->Position;
    it->Position = input.Position;
    if (input.Action == PointerAction::Up) it->Phase = TouchPhase::Ended;
    else if (input.Action == PointerAction::Cancel) it->Phase = TouchPhase::Canceled;
    else if (it->Phase != TouchPhase::Began) it->Phase = TouchPhase::Moved;
}

void InputSystem::TrackMouse(const PointerInput& input) {
    mousePosition_ = input.Position;
    // mouseButtonDown_ stays set until the next Process even if the button is released in the same
    // frame, so a quick click is still seen.
    if (input.Action == PointerAction::Down) mouseButtonDown_ = mouseButton_ = true;
    else if (input.Action != PointerAction::Move) mouseButton_ = false;
}

void InputSystem::Handle(const PointerInput& input) {
    if (locked_) return;
    switch (input.Action) {
    case PointerAction::Down:
        if (!pressed_) Press(input);
        break;
    case PointerAction::Move:
        if (pressed_ && input.PointerId == pointerId_) Move(input.Position);
        break;
    case PointerAction::Up:
    case PointerAction::Cancel:
        // Events of other pointers are ignored until the owning one is released, so a second
        // finger cannot move or end the press.
        if (pressed_ && input.PointerId == pointerId_) Release(input.Position, input.Action == PointerAction::Cancel);
        break;
    }
}

void InputSystem::Gesture(Vec2 position, std::uint32_t event, Vec2 scroll, float zoom, float notches) {
    if (locked_) return;
    PointerEventData data;
    data.Position = data.PressPosition = position;
    data.ScrollDelta = scroll;
    data.WheelNotches = notches;
    data.ZoomFactor = zoom;
    bool blocked = false;
    GameObject* hit = HitAt(position, blocked, data.WorldPoint, data.PressCamera);
    data.PressHit = hit;
    // A blocked element swallows the gesture; the general events below are raised only when
    // nothing was hit or no handler wanted it.
    if (hit && blocked) return;
    Target target = hit ? FindHandler(hit, event) : Target{};
    if (PointerHandler* h = target.Interface) {
        if (event == ScrollEvent) h->OnScroll(data);
        else h->OnZoom(data);
        return;
    }
    if (event == ScrollEvent) OnScroll.Raise(ScrollInput{position, scroll, notches});
    else OnZoom.Raise(ZoomInput{position, zoom});
}

void InputSystem::Press(const PointerInput& input) {
    pressed_ = true;
    pointerId_ = input.PointerId;
    data_ = {};
    data_.PointerId = input.PointerId;
    data_.Position = data_.PressPosition = input.Position;
    bool blocked = false;
    GameObject* hit = HitAt(input.Position, blocked, data_.WorldPoint, data_.PressCamera);
    data_.PressHit = hit;
    // Cleared before the early return, so a press on nothing leaves no handler of an earlier press
    // to be called on release.
    press_ = drag_ = longPress_ = click_ = {};
    clickEligible_ = false;
    movedAway_ = false;
    if (!hit || blocked) return;
    press_ = FindHandler(hit, PointerDownEvent | PointerUpEvent);
    click_ = FindHandler(hit, PointerClickEvent);
    // Each kind of event finds its own handler, so a list can take the drag while a button inside
    // it takes the click.
    drag_ = FindHandler(hit, AllDragEvents);
    longPress_ = FindHandler(hit, LongPressEvent);
    clickEligible_ = click_.Interface != nullptr;
    if (drag_.Interface) drag_.Interface->OnInitializeDrag(data_);
    // press_ may have been chosen for its pointer-up bit alone, hence the second check.
    if (press_.Interface && (press_.Interface->Events() & PointerDownEvent)) press_.Interface->OnPointerDown(data_);
}

void InputSystem::Move(Vec2 position) {
    data_.Delta = position - data_.Position;
    data_.Position = position;
    if (!data_.Dragging) {
        // Measured from the press position, not the last one, so slow movement adds up. With a
        // threshold of 10, a pointer 6 pixels away is still at rest and at 12 the drag begins.
        if (glm::length(position - data_.PressPosition) < DragThreshold) return;
        movedAway_ = true; // a finger that wandered off is no long press
        PointerHandler* drag = drag_.Get();
        // With no drag handler the click stays possible, though the long press is already ruled
        // out.
        if (!drag) return;
        // A drag ends the chance of a click: the finger moved on purpose.
        data_.Dragging = true;
        clickEligible_ = false;
        if (drag->Events() & BeginDragEvent) drag->OnBeginDrag(data_);
    }
    // Fetched anew because OnBeginDrag may have removed the handler. The move that begins a drag
    // also delivers its first OnDrag.
    if (PointerHandler* drag = drag_.Get(); drag && (drag->Events() & DragEvent)) drag->OnDrag(data_);
}

// Calls go out in the order pointer up, click, end of drag. A cancelled press loses only the
// click, so handlers can still undo their pressed or dragged state.
void InputSystem::Release(Vec2 position, bool cancelled) {
    data_.Delta = position - data_.Position;
    data_.Position = position;
    // Cleared before any callback, so a handler that calls LockUI does not start a second release.
    pressed_ = false;
    if (PointerHandler* up = press_.Get(); up && (up->Events() & PointerUpEvent)) up->OnPointerUp(data_);
    if (clickEligible_ && !cancelled) {
        // The click goes to the pressed handler only if the pointer is released over it.
        bool blocked = false;
        Vec3 point;
        Camera* camera = nullptr;
        GameObject* hit = HitAt(position, blocked, point, camera);
        Target over = hit && !blocked ? FindHandler(hit, PointerClickEvent) : Target{};
        PointerHandler* click = click_.Get();
        // Handlers are compared rather than hit objects: pressing a button's label and releasing
        // over its icon still clicks when both lead to the same component.
        if (click && over.Handler == click_.Handler) click->OnPointerClick(data_);
    }
    if (data_.Dragging) {
        data_.Dragging = false;
        if (PointerHandler* drag = drag_.Get(); drag && (drag->Events() & EndDragEvent)) drag->OnEndDrag(data_);
    }
    press_ = drag_ = longPress_ = click_ = {};
}

void InputSystem::LockUI() {
    // Must come before locked_ is set: the press ends as cancelled at its last position, and the
    // pointer's real release is ignored later because pressed_ is already false.
    if (pressed_) Release(data_.Position, true);
    locked_ = true;
}

} // namespace pg
