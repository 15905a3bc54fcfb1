/*
 * Keeps enabled box colliders in the world's per-type set and tests rays against them. Raycast
 * walks that set, asks each collider for its hit distance and keeps the smallest.
 */
#include "engine/render/Physics.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

namespace pg {

void BoxCollider::OnEnable() { GetWorld().Sets().Of<BoxCollider>().Add(this); }
void BoxCollider::OnDisable() { GetWorld().Sets().Of<BoxCollider>().Remove(this); }

bool BoxCollider::Intersect(const Ray& ray, float& distance) const {
    // Slab test in the box's local space; the local ray's parameter is the world distance
    // because the direction is carried over unnormalised.
    Mat4 inverse = glm::inverse(Object().GetTransform().WorldMatrix());
    Vec3 origin = Vec3(inverse * Vec4(ray.Origin, 1));
    // With w = 0 the translation drops out of the direction; the origin above needs it.
    Vec3 dir = Vec3(inverse * Vec4(ray.Direction, 0));
    Vec3 lo = Center - glm::abs(Size) * 0.5f, hi = Center + glm::abs(Size) * 0.5f;
    // Starting at 0 discards hits behind the origin.
    float tMin = 0, tMax = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of faces misses if it starts outside them; otherwise the
        // axis sets no limit, and the division by zero is avoided.
        if (std::abs(dir[axis]) < 1e-12f) {
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return false;
            continue;
        }
        float t1 = (lo[axis] - origin[axis]) / dir[axis];
        float t2 = (hi[axis] - origin[axis]) / dir[axis];
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        // Entering one slab after leaving another is a miss: x over 2..4 and y over 5..6 give tMin
        // 5, tMax 4.
        if (tMin > tMax) return false;
    }
    distance = tMin;
    return true;
}

bool Raycast(World& world, const Ray& ray, RaycastHit& hit, float maxDistance) {
    bool found = false;
    for (BoxCollider* c : world.Sets().Of<BoxCollider>().Items()) {
        float d = 0;
        if (!c->Intersect(ray, d) || d > maxDistance) continue;
        if (!found || d < hit.Distance) {
            hit = {c, ray.At(d), d};
            found = true;
        }
    }
    return found;
}

} // namespace pg
