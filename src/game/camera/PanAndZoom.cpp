#include "game/camera/PanAndZoom.h"

#include "engine/World.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

namespace pg {

Camera* PanAndZoom::Cam() const { return camera ? camera : GetWorld().MainCamera(); }

void PanAndZoom::OnPointerDown(PointerEventData& e) {
    startPosition_ = lastPosition_ = e.Position;
    startTime_ = GetWorld().Time();
    touching_ = true;
    onStartTouch.Raise(e.Position);
}

void PanAndZoom::OnPointerUp(PointerEventData& e) {
    if (touching_ && GetWorld().Time() - startTime_ <= maxDurationForTap &&
        glm::length(e.Position - startPosition_) <= maxDistanceForTap)
        onTap.Raise(e.Position);
    touching_ = false;
    onEndTouch.Raise(e.Position);
    cameraControlEnabled_ = true;
}

// From the last place the finger was seen (the press, for the first movement past the drag
// threshold), so the view keeps up with the finger exactly.
void PanAndZoom::OnDrag(PointerEventData& e) {
    const Vec2 delta = e.Position - lastPosition_;
    lastPosition_ = e.Position;
    Swipe(delta);
}

void PanAndZoom::OnScroll(PointerEventData& e) {
    // Two fingers moving together (or the wheel) drag the view like one finger would.
    if (useMouse) Swipe(e.ScrollDelta * mouseScrollSpeed);
}

void PanAndZoom::OnZoom(PointerEventData& e) {
    if (e.ZoomFactor > 0) Pinch(e.Position, PinchSpan, PinchSpan * e.ZoomFactor);
}

void PanAndZoom::Swipe(Vec2 delta) {
    if (delta == Vec2(0, 0)) return;
    if (!onSwipe.Empty()) onSwipe.Raise(delta);
    else if (controlCamera && cameraControlEnabled_) MoveCamera(delta);
}

void PanAndZoom::Pinch(Vec2 centre, float oldDistance, float newDistance) {
    if (oldDistance == newDistance || newDistance <= 0) return;
    onPinch.Raise(centre, oldDistance, newDistance, newDistance - oldDistance);
    if (controlCamera && cameraControlEnabled_) ZoomCamera(centre, oldDistance / newDistance);
}

// The content under the finger stays under it: the camera moves by the world distance between
// the points the finger covered, taken at the depth of the world's origin.
void PanAndZoom::MoveCamera(Vec2 screenDelta) {
    Camera* cam = Cam();
    if (!cam) return;
    const float depth = cam->WorldToScreenPoint({0, 0, 0}).z;
    const Vec2 now = Object().Rect() ? Object().Rect()->WorldRect().Center() : Vec2(0, 0);
    const Vec3 a = cam->ScreenToWorldPoint({now.x, now.y, depth});
    const Vec3 b = cam->ScreenToWorldPoint({now.x + screenDelta.x, now.y + screenDelta.y, depth});
    Transform& t = cam->Object().GetTransform();
    t.SetPosition(t.Position() + (a - b));
    ClampToBounds();
}

// A perspective camera narrows or widens its field of view; an orthographic one changes its size
// and moves so that the world point under the centre stays where it is.
void PanAndZoom::ZoomCamera(Vec2 centre, float ratio) {
    Camera* cam = Cam();
    if (!cam) return;
    if (cam->Mode == Projection::Perspective) {
        cam->FieldOfView = std::clamp(cam->FieldOfView * ratio, 0.1f, 179.9f);
        return;
    }
    const float depth = cam->WorldToScreenPoint({0, 0, 0}).z;
    const Vec3 before = cam->ScreenToWorldPoint({centre.x, centre.y, depth});
    cam->OrthographicSize = std::max(0.1f, cam->OrthographicSize * ratio);
    const Vec3 after = cam->ScreenToWorldPoint({centre.x, centre.y, depth});
    Transform& t = cam->Object().GetTransform();
    t.SetPosition(t.Position() + (before - after));
    ClampToBounds();
}

// With bounds, an orthographic camera (looking along −z) never shows what lies outside them.
void PanAndZoom::ClampToBounds() {
    Camera* cam = Cam();
    if (!useBounds || !cam || cam->Mode != Projection::Orthographic) return;
    const float aspect = std::max(cam->Aspect(), 1e-6f);
    const float maxSize = std::min((boundMaxY - boundMinY) / 2, (boundMaxX - boundMinX) / (2 * aspect));
    cam->OrthographicSize = std::clamp(cam->OrthographicSize, 0.1f, std::max(0.1f, maxSize));
    const float halfH = cam->OrthographicSize, halfW = halfH * aspect;
    Transform& t = cam->Object().GetTransform();
    Vec3 p = t.Position();
    p.x = boundMinX + halfW <= boundMaxX - halfW ? std::clamp(p.x, boundMinX + halfW, boundMaxX - halfW)
                                                 : (boundMinX + boundMaxX) / 2;
    p.y = boundMinY + halfH <= boundMaxY - halfH ? std::clamp(p.y, boundMinY + halfH, boundMaxY - halfH)
                                                 : (boundMinY + boundMaxY) / 2;
    t.SetPosition(p);
}

} // namespace pg
