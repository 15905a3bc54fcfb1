#pragma once
// Box colliders and ray casts against them.
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"

#include <limits>

namespace pg {

class World;

// An oriented box in its object's local space (so it follows position, rotation and scale).
class BoxCollider : public Component {
public:
    Vec3 Center{0, 0, 0};
    Vec3 Size{1, 1, 1};

    // Distance along the ray to the box's surface (0 when the ray starts inside), if hit.
    bool Intersect(const Ray& ray, float& distance) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

struct RaycastHit {
    BoxCollider* Collider = nullptr;
    Vec3 Point{0, 0, 0};
    float Distance = 0;
};

// The nearest enabled collider on the ray within maxDistance; equal distances go to the collider
// enabled first.
bool Raycast(World& world, const Ray& ray, RaycastHit& hit,
             float maxDistance = std::numeric_limits<float>::infinity());

} // namespace pg
