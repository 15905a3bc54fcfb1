#pragma once
// A scroll area on a viewport object: dragging moves the content (a child RectTransform); on
// release the content keeps its speed and slows down (inertia); past the edges it is pulled back
// springily (Elastic), stopped hard (Clamped) or left alone (Unrestricted). The normalised
// position is 0..1 per axis: x 0 = left edge shown, y 1 = top edge shown. The mouse wheel (a
// scroll input) moves the content at once, stopped at the edges unless Unrestricted.
#include "engine/Event.h"
#include "engine/input/Pointer.h"
#include "engine/scene/Component.h"
#include "base/Math.h"

namespace pg {
class GameObject;
class RectTransform;
}

namespace pg::ui {

enum class Movement { Unrestricted, Elastic, Clamped };

class ScrollArea : public Component, public PointerHandler {
public:
    GameObject* Content = nullptr;
    GameObject* Viewport = nullptr; // none: this object
    bool Horizontal = false;
    bool Vertical = true;
    Movement MovementType = Movement::Elastic;
    float Elasticity = 0.1f;        // seconds to settle back, roughly
    bool Inertia = true;
    float DecelerationRate = 0.135f; // speed kept after one second
    Event<Vec2> OnValueChanged;

    Vec2 Velocity() const { return velocity_; }
    void SetVelocity(Vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {0, 0}; }
    bool Dragging() const { return dragging_; }

    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);
    // Moves the content at once (stopped at the edges) so that a rectangle of it, in screen
    // pixels, lies inside the viewport with `margin` pixels to spare where it fits.
    void ScrollIntoView(const Rect& screen, float margin = 0);

    std::uint32_t Events() const override { return AllDragEvents | ScrollEvent; }
    void OnInitializeDrag(PointerEventData&) override { velocity_ = {0, 0}; }
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData&) override { dragging_ = false; }
    void OnScroll(PointerEventData& e) override;

protected:
    void LateUpdate(float dt) override;
    void OnDisable() override;

private:
    struct Bounds {
        Vec2 Min, Max;
    };
    RectTransform* ContentRect() const;
    RectTransform* ViewRect() const;
    // View and content rectangles in the viewport's local units; content smaller than the view
    // is widened to it around its pivot, so it rests where its pivot says.
    bool GetBounds(Bounds& view, Bounds& content) const;
    Vec2 Offset(Vec2 delta) const;
    Vec2 LocalPointer(Vec2 screen) const;
    void SetContentPosition(Vec2 position);
    void SetNormalizedAxis(int axis, float value);

    bool dragging_ = false;
    Vec2 velocity_{0, 0};
    Vec2 pointerStart_{0, 0};
    Vec2 contentStart_{0, 0};
    Vec2 previousPosition_{0, 0};
    bool hasPrevious_ = false;
};

} // namespace pg::ui
