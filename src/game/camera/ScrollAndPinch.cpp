#include "game/camera/ScrollAndPinch.h"

#include "engine/World.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace pg {

namespace {

// The angle in degrees that turns `from` onto `to` about `axis`, negative clockwise about it.
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    const float lengths = glm::length(from) * glm::length(to);
    if (lengths <= 1e-12f) return 0;
    const float angle = glm::degrees(std::acos(std::clamp(glm::dot(from, to) / lengths, -1.0f, 1.0f)));
    return glm::dot(axis, glm::cross(from, to)) < 0 ? -angle : angle;
}

} // namespace

Camera* ScrollAndPinch::Cam() const { return camera ? camera : GetWorld().MainCamera(); }

std::optional<Vec3> ScrollAndPinch::PlanePosition(const Camera& cam, Vec2 screen) const {
    const Transform& t = Object().GetTransform();
    const Vec3 normal = t.Up(), point = t.Position();
    const Ray ray = cam.ScreenPointToRay(screen);
    const float along = glm::dot(normal, ray.Direction);
    if (std::abs(along) < 1e-9f) return std::nullopt;
    const float distance = glm::dot(normal, point - ray.Origin) / along;
    if (!(distance > 0)) return std::nullopt;
    return ray.At(distance);
}

Vec3 ScrollAndPinch::PlanePositionDelta(const Camera& cam, const Touch& touch) const {
    if (touch.Phase != TouchPhase::Moved) return {0, 0, 0};
    const auto before = PlanePosition(cam, touch.Position - touch.DeltaPosition);
    const auto now = PlanePosition(cam, touch.Position);
    return before && now ? *before - *now : Vec3(0, 0, 0);
}

void ScrollAndPinch::Update(float) {
    const std::vector<Touch>& touches = GetWorld().Input().Touches();
    Camera* cam = Cam();
    if (touches.empty() || !cam) return;
    Transform& view = cam->Object().GetTransform();
    // The first finger drags the board: the point it holds stays under it.
    if (touches[0].Phase == TouchPhase::Moved) view.SetPosition(view.Position() + PlanePositionDelta(*cam, touches[0]));
    if (touches.size() < 2) return;

    const Touch &a = touches[0], &b = touches[1];
    const auto a1 = PlanePosition(*cam, a.Position), b1 = PlanePosition(*cam, b.Position);
    const auto a0 = PlanePosition(*cam, a.Position - a.DeltaPosition), b0 = PlanePosition(*cam, b.Position - b.DeltaPosition);
    if (!a1 || !b1 || !a0 || !b0) return;
    const float zoom = glm::length(*a1 - *b1) / glm::length(*a0 - *b0);
    // A standstill (0 / 0), fingers that met, or a jump too large to be a pinch.
    if (!(zoom > 0) || zoom > MaxZoomStep) return;
    // Along the line from the held point: closer as the fingers spread, the point stays put.
    view.SetPosition(*a1 + (view.Position() - *a1) / zoom);
    if (Rotate && *b0 != *b1) {
        const Vec3 axis = Object().GetTransform().Up();
        const float angle = SignedAngle(*b1 - *a1, *b0 - *a0, axis);
        const Quat turn = glm::angleAxis(glm::radians(angle), axis);
        view.SetPosition(*a1 + turn * (view.Position() - *a1));
        view.SetRotation(turn * view.Rotation());
    }
}

} // namespace pg
