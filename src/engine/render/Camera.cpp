/*
 * Converts points between world, viewport (0 to 1 across the image) and screen pixels, and builds
 * picking rays. In all of them z is the distance in front of the camera along its view axis.
 * Matrices and sizes are worked out anew on each call, so they follow the transform, the target
 * and the screen size without any refresh.
 */
#include "engine/render/Camera.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

namespace pg {

void Camera::OnEnable() { GetWorld().Sets().Of<Camera>().Add(this); }
void Camera::OnDisable() { GetWorld().Sets().Of<Camera>().Remove(this); }

Vec2 Camera::PixelSize() const {
    if (Target) return {float(Target->Width()), float(Target->Height())};
    return GetWorld().ScreenSize();
}

float Camera::Aspect() const {
    Vec2 size = PixelSize();
    return size.y > 0 ? size.x / size.y : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = Object().GetTransform();
    // The transform's scale is left out, so it cannot distort the view.
    Mat4 pose = glm::translate(Mat4(1), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(pose);
}

Mat4 Camera::ProjectionMatrix() const {
    float aspect = Aspect();
    if (Mode == Projection::Orthographic) {
        float h = OrthographicSize, w = h * aspect;
        return glm::ortho(-w, w, -h, h, Near, Far);
    }
    return glm::perspective(glm::radians(FieldOfView), aspect, Near, Far);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec4 view = ViewMatrix() * Vec4(world, 1);
    Vec4 clip = ProjectionMatrix() * view;
    // Keeps the division finite for a point in the camera's own plane, where a perspective w is 0.
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -view.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 v = WorldToViewportPoint(world);
    Vec2 size = PixelSize();
    return {v.x * size.x, v.y * size.y, v.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    Vec2 ndc(viewport.x * 2 - 1, viewport.y * 2 - 1);
    float depth = viewport.z;
    Vec3 view;
    if (Mode == Projection::Orthographic) {
        view = {ndc.x * OrthographicSize * Aspect(), ndc.y * OrthographicSize, -depth};
    } else {
        // Half the view's height at depth 1. With a field of view of 90 degrees t is 1, so
        // viewport y = 1 at depth 5 lies 5 units above the axis.
        float t = std::tan(glm::radians(FieldOfView) * 0.5f);
        view = Vec3(ndc.x * t * Aspect(), ndc.y * t, -1) * depth;
    }
    return Vec3(glm::inverse(ViewMatrix()) * Vec4(view, 1));
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 size = PixelSize();
    Vec2 s(size.x > 0 ? size.x : 1, size.y > 0 ? size.y : 1);
    return ViewportToWorldPoint({screen.x / s.x, screen.y / s.y, screen.z});
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    Vec3 nearPoint = ScreenToWorldPoint({screen, Near});
    // Orthographic rays all run parallel; perspective rays fan out from the camera's position,
    // which needs Near above 0 to give a direction.
    Vec3 direction = Mode == Projection::Orthographic ? Object().GetTransform().Forward()
                                                      : nearPoint - Object().GetTransform().Position();
    return {nearPoint, glm::normalize(direction)};
}

} // namespace pg
