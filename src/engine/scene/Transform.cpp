/*
 * Composes local position, rotation and scale into a world matrix cached per object. Changes flag
 * the object and its descendants through MarkDirty, and WorldMatrix recomputes on demand, asking
 * the parent for its matrix first. The world-space setters convert their value into the parent's
 * space and finish in the local setters, so they mark the cache too.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

namespace pg {

void Transform::SetLocalPosition(Vec3 position) {
    position_ = position;
    MarkDirty();
}

void Transform::SetLocalRotation(Quat rotation) {
    // Kept at unit length so that LocalMatrix gets a pure rotation from it.
    rotation_ = glm::normalize(rotation);
    MarkDirty();
}

void Transform::SetLocalScale(Vec3 scale) {
    scale_ = scale;
    MarkDirty();
}

Quat Transform::EulerDegrees(Vec3 degrees) {
    Vec3 r = glm::radians(degrees);
    Quat x = glm::angleAxis(r.x, Vec3(1, 0, 0));
    Quat y = glm::angleAxis(r.y, Vec3(0, 1, 0));
    Quat z = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return y * x * z;
}

void Transform::SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(EulerDegrees(degrees)); }

Mat4 Transform::LocalMatrix() const {
    Mat4 m = glm::translate(Mat4(1), position_);
    m = m * glm::mat4_cast(rotation_);
    return glm::scale(m, scale_);
}

Mat4 Transform::ParentMatrix() const {
    GameObject* parent = owner_->Parent();
    return parent ? parent->GetTransform().WorldMatrix() : Mat4(1);
}

const Mat4& Transform::WorldMatrix() const {
    if (dirty_) {
        // This also refreshes dirty ancestors, so a clean transform has clean ancestors, which
        // MarkDirty's early stop relies on.
        world_ = ParentMatrix() * LocalMatrix();
        dirty_ = false;
    }
    return world_;
}

void Transform::MarkDirty() const {
    // A clean transform may have clean descendants whose cache depends on it; a dirty one has
    // already passed the mark down, so the walk stops there.
    if (dirty_) return;
    dirty_ = true;
    for (std::size_t i = 0; i < owner_->ChildCount(); ++i) owner_->Child(i)->GetTransform().MarkDirty();
}

void Transform::SetPosition(Vec3 world) {
    SetLocalPosition(Vec3(glm::inverse(ParentMatrix()) * Vec4(world, 1)));
}

Quat Transform::Rotation() const {
    GameObject* parent = owner_->Parent();
    Quat r = rotation_;
    // Combines the rotations alone, outermost on the left, so scales in the chain have no
    // influence.
    for (; parent; parent = parent->Parent()) r = parent->GetTransform().LocalRotation() * r;
    return r;
}

void Transform::SetRotation(Quat world) {
    GameObject* parent = owner_->Parent();
    Quat parentRotation = parent ? parent->GetTransform().Rotation() : Quat(1, 0, 0, 0);
    SetLocalRotation(glm::inverse(parentRotation) * world);
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    Vec3 direction = target - Position();
    // A target closer than about 1e-6 gives no usable direction, so the rotation stays as it is.
    if (glm::dot(direction, direction) < 1e-12f) return;
    direction = glm::normalize(direction);
    // An up vector within about 0.8 degrees of the view line cannot fix the roll, as when looking
    // straight up with the default.
    if (std::abs(glm::dot(direction, glm::normalize(up))) > 0.9999f) up = {0, 0, 1};
    SetRotation(glm::quatLookAtRH(direction, up));
}

} // namespace pg
