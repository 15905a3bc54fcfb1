/*
 * Scrolls a content rectangle behind a viewport by changing the content's anchored position.
 * GetBounds measures both in the viewport's local space, and Offset turns that into the correction
 * that brings the content back to its edges. Drags and the wheel move the content at once;
 * LateUpdate then runs the elastic return and inertia, and raises OnValueChanged by comparing
 * positions between frames. They share velocity_: LateUpdate samples it during a drag and spends
 * it once the drag is over.
 */
#include "engine/ui/ScrollArea.h"

#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pg::ui {
namespace {

// Resistance past an edge: the result grows ever more slowly with the pull and stays below
// viewSize. In a view of 100, a pull of 100 gives (1 - 1 / 1.55) × 100, about 35.5.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards target (the usual game-engine smooth damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    // Equal sides mean the step overshot the target, so it ends exactly there, and the velocity
    // becomes 0 because result has just been set to target.
    if ((target - current > 0) == (result > target)) {
        result = target;
        velocity = (result - target) / dt;
    }
    return result;
}

} // namespace

RectTransform* ScrollArea::ContentRect() const { return Content ? Content->Rect() : nullptr; }
RectTransform* ScrollArea::ViewRect() const { return (Viewport ? Viewport : &Object())->Rect(); }

bool ScrollArea::GetBounds(Bounds& view, Bounds& content) const {
    RectTransform* v = ViewRect();
    RectTransform* c = ContentRect();
    if (!v || !c) return false;
    pg::Rect local = v->LocalRect();
    view = {local.Min, local.Max};
    pg::Rect cw = c->WorldRect();
    Vec2 a = v->WorldToLocal(cw.Min), b = v->WorldToLocal(cw.Max);
    content = {glm::min(a, b), glm::max(a, b)};
    Vec2 viewSize = view.Max - view.Min, size = content.Max - content.Min;
    Vec2 pivot = c->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        // Content smaller than the view is treated as filling it, the spare room shared out by the
        // pivot. With a view 400 high, content 300 high and pivot y 1, all 100 go below, so the
        // content rests against the top.
        float missing = viewSize[axis] - size[axis];
        if (missing > 0) {
            content.Min[axis] -= missing * pivot[axis];
            content.Max[axis] += missing * (1 - pivot[axis]);
        }
    }
    return true;
}

// The correction to add after moving the content by delta so that no gap shows at an edge. A view
// of 0..400 and content of -100..500 moved by 150 would start at 50, so x is -50. Axes that do not
// scroll stay 0.
Vec2 ScrollArea::Offset(Vec2 delta) const {
    Vec2 offset(0, 0);
    Bounds view, content;
    if (MovementType == Movement::Unrestricted || !GetBounds(view, content)) return offset;
    Vec2 lo = content.Min + delta, hi = content.Max + delta;
    if (Horizontal) {
        if (lo.x > view.Min.x) offset.x = view.Min.x - lo.x;
        else if (hi.x < view.Max.x) offset.x = view.Max.x - hi.x;
    }
    if (Vertical) {
        if (hi.y < view.Max.y) offset.y = view.Max.y - hi.y;
        else if (lo.y > view.Min.y) offset.y = view.Min.y - lo.y;
    }
    return offset;
}

Vec2 ScrollArea::LocalPointer(Vec2 screen) const {
    RectTransform* v = ViewRect();
    return v ? v->WorldToLocal(screen) : screen;
}

void ScrollArea::SetContentPosition(Vec2 position) {
    RectTransform* c = ContentRect();
    if (!c) return;
    Vec2 now = c->AnchoredPosition();
    if (!Horizontal) position.x = now.x;
    if (!Vertical) position.y = now.y;
    c->SetAnchoredPosition(position);
}

void ScrollArea::OnBeginDrag(PointerEventData& e) {
    RectTransform* c = ContentRect();
    if (!c) return;
    dragging_ = true;
    velocity_ = {0, 0};
    pointerStart_ = LocalPointer(e.Position);
    contentStart_ = c->AnchoredPosition();
}

void ScrollArea::OnDrag(PointerEventData& e) {
    RectTransform* c = ContentRect();
    if (!dragging_ || !c) return;
    // Worked out from where the drag began, not from the last frame, so the edge correction and
    // resistance below do not pile up from one event to the next.
    Vec2 position = contentStart_ + (LocalPointer(e.Position) - pointerStart_);
    // Offset expects a move relative to where the content is now, because GetBounds measures its
    // present place.
    Vec2 offset = Offset(position - c->AnchoredPosition());
    position += offset;
    if (MovementType == Movement::Elastic) {
        Bounds view, content;
        if (GetBounds(view, content)) {
            Vec2 viewSize = view.Max - view.Min;
            for (int axis = 0; axis < 2; ++axis)
                if (offset[axis] != 0) position[axis] -= RubberDelta(offset[axis], viewSize[axis]);
        }
    }
    SetContentPosition(position);
}

void ScrollArea::OnScroll(PointerEventData& e) {
    RectTransform* c = ContentRect();
    if (dragging_ || !c) return;
    velocity_ = {0, 0};
    // Subtracting two converted points cancels the viewport's position and leaves the scroll
    // distance in local units.
    Vec2 delta = LocalPointer(e.Position + e.ScrollDelta) - LocalPointer(e.Position);
    if (!Horizontal) delta.x = 0;
    if (!Vertical) delta.y = 0;
    // Stopped at the edges (Offset is zero when Unrestricted).
    SetContentPosition(c->AnchoredPosition() + delta + Offset(delta));
}

void ScrollArea::ScrollIntoView(const Rect& target, float margin) {
    RectTransform* c = ContentRect();
    RectTransform* v = ViewRect();
    if (dragging_ || !c || !v) return;
    const Rect view = v->WorldRect();
    // How far the content must move, in screen pixels, per axis.
    auto shift = [margin](float lo, float hi, float viewLo, float viewHi) {
        // The margin is at most half the spare room, so the two edge tests below cannot both hold.
        // A target of 350..390 in a view of 0..400 with margin 20 moves by -10.
        const float m = std::min(margin, std::max(0.0f, (viewHi - viewLo - (hi - lo)) / 2));
        if (hi - lo > viewHi - viewLo) return viewHi - m - hi; // taller than the view: its top
        if (hi + m > viewHi) return viewHi - m - hi;
        if (lo - m < viewLo) return viewLo + m - lo;
        return 0.0f;
    };
    Vec2 by{Horizontal ? shift(target.Min.x, target.Max.x, view.Min.x, view.Max.x) : 0.0f,
            Vertical ? shift(target.Min.y, target.Max.y, view.Min.y, view.Max.y) : 0.0f};
    if (by == Vec2(0)) return;
    velocity_ = {0, 0};
    const Vec2 from = view.Center();
    const Vec2 delta = LocalPointer(from + by) - LocalPointer(from);
    SetContentPosition(c->AnchoredPosition() + delta + Offset(delta));
}

void ScrollArea::LateUpdate(float dt) {
    RectTransform* c = ContentRect();
    // The spring and the drag speed below both divide by dt.
    if (!c || dt <= 0) return;
    Vec2 offset = Offset({0, 0});
    if (!dragging_ && (offset != Vec2(0) || velocity_ != Vec2(0))) {
        Vec2 position = c->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            // The spring starts from the current velocity, so a flick that crosses the edge
            // carries on a little before it turns back.
            if (MovementType == Movement::Elastic && offset[axis] != 0) {
                float speed = velocity_[axis];
                position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, Elasticity, dt);
                if (std::abs(speed) < 1) speed = 0;
                velocity_[axis] = speed;
            } else if (Inertia) {
                // DecelerationRate is the share of speed left after one second, whatever the frame
                // rate: at 0.1, 1000 units per second drop to 100. Below 1 the speed is cut to 0,
                // as the decay alone would only creep towards it.
                velocity_[axis] *= std::pow(DecelerationRate, dt);
                if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0;
            }
        }
        // Inertia may have carried the content past an edge in this very step, so the new position
        // is corrected before it is applied.
        if (MovementType == Movement::Clamped) position += Offset(position - c->AnchoredPosition());
        SetContentPosition(position);
    }
    Vec2 now = c->AnchoredPosition();
    if (dragging_ && Inertia && hasPrevious_) {
        Vec2 fresh = (now - previousPosition_) / dt;
        // Smooths the drag speed over several frames: at dt 0.02 a fifth of the fresh value is
        // mixed in. Holding the pointer still feeds in zeros, so a pause before letting go weakens
        // the throw. The cap keeps long frames from overshooting the fresh value.
        velocity_ = glm::mix(velocity_, fresh, std::min(1.0f, dt * 10));
    }
    // Catches moves from any source, direct changes to the RectTransform included, and raises at
    // most once per call. The first pass only records the position. If a handler moves the
    // content, the next call sees that as a new change.
    if (!hasPrevious_ || now != previousPosition_) {
        if (hasPrevious_) OnValueChanged.Raise(NormalizedPosition());
        previousPosition_ = now;
        hasPrevious_ = true;
    }
}

// Ending the drag here makes OnDrag ignore further moves until another OnBeginDrag records fresh
// start points.
void ScrollArea::OnDisable() {
    dragging_ = false;
    velocity_ = {0, 0};
}

Vec2 ScrollArea::NormalizedPosition() const {
    Bounds view, content;
    if (!GetBounds(view, content)) return {0, 0};
    Vec2 out(0, 0);
    for (int axis = 0; axis < 2; ++axis) {
        // 0 is the content's left or bottom edge meeting the view's, 1 the opposite edge. A view
        // of 0..400 over content of -150..850 has room 600 and gives 150 / 600 = 0.25.
        float room = (content.Max[axis] - content.Min[axis]) - (view.Max[axis] - view.Min[axis]);
        if (room <= 0) out[axis] = view.Min[axis] > content.Min[axis] ? 1.0f : 0.0f;
        else out[axis] = (view.Min[axis] - content.Min[axis]) / room;
    }
    return out;
}

// The inverse of NormalizedPosition: with room 600, a value of 0.25 puts the content's minimum 150
// before the view's. It bypasses SetContentPosition, so it also moves an axis the user cannot
// scroll, and value is not limited to 0..1 here. Clearing the velocity keeps leftover inertia from
// carrying the content away again.
void ScrollArea::SetNormalizedAxis(int axis, float value) {
    Bounds view, content;
    RectTransform* c = ContentRect();
    if (!c || !GetBounds(view, content)) return;
    float room = (content.Max[axis] - content.Min[axis]) - (view.Max[axis] - view.Min[axis]);
    float wantMin = view.Min[axis] - value * room;
    Vec2 p = c->AnchoredPosition();
    p[axis] += wantMin - content.Min[axis];
    c->SetAnchoredPosition(p);
    velocity_[axis] = 0;
}

void ScrollArea::SetNormalizedPosition(Vec2 position) {
    SetNormalizedAxis(0, position.x);
    SetNormalizedAxis(1, position.y);
}
void ScrollArea::SetHorizontalNormalizedPosition(float x) { SetNormalizedAxis(0, x); }
void ScrollArea::SetVerticalNormalizedPosition(float y) { SetNormalizedAxis(1, y); }

} // namespace pg::ui
