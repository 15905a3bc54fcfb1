#pragma once
// Placement of a 3D object: local position, rotation and scale relative to the parent object, and
// the world matrix they compose to. The world matrix is cached and recomputed only after this
// transform or one of its ancestors changed.
#include "base/Math.h"

namespace pg {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& Object() const { return *owner_; }

    Vec3 LocalPosition() const { return position_; }
    Quat LocalRotation() const { return rotation_; }
    Vec3 LocalScale() const { return scale_; }
    void SetLocalPosition(Vec3 position);
    void SetLocalRotation(Quat rotation);
    void SetLocalScale(Vec3 scale);
    // Euler angles in degrees, applied Z, then X, then Y (yaw last), as scene tools usually do.
    void SetLocalEulerAngles(Vec3 degrees);
    static Quat EulerDegrees(Vec3 degrees);

    Vec3 Position() const { return Vec3(WorldMatrix()[3]); }
    void SetPosition(Vec3 world);
    Quat Rotation() const;
    void SetRotation(Quat world);

    Mat4 LocalMatrix() const;
    const Mat4& WorldMatrix() const;
    Mat4 ParentMatrix() const;

    Vec3 TransformPoint(Vec3 local) const { return Vec3(WorldMatrix() * Vec4(local, 1)); }
    Vec3 InverseTransformPoint(Vec3 world) const { return Vec3(glm::inverse(WorldMatrix()) * Vec4(world, 1)); }
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 Forward() const { return TransformDirection({0, 0, -1}); }
    Vec3 Up() const { return TransformDirection({0, 1, 0}); }
    Vec3 Right() const { return TransformDirection({1, 0, 0}); }

    // Turns the object so that its -Z axis points at the target.
    void LookAt(Vec3 target, Vec3 up = {0, 1, 0});

    // Called when the parent changes; the world matrix of the subtree must be recomputed.
    void MarkDirty() const;

private:
    GameObject* owner_;
    Vec3 position_{0, 0, 0};
    Quat rotation_{1, 0, 0, 0};
    Vec3 scale_{1, 1, 1};
    mutable Mat4 world_{1};
    mutable bool dirty_ = true;
};

} // namespace pg
