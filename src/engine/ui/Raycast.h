#pragma once
// Finds the interface element under a screen point: the last-drawn graphic with RaycastTarget
// whose rectangle (clipped by masks above it) contains the point, skipping subtrees of groups
// that do not block raycasts. `interactable` is false when a group above it refuses input.
#include "base/Math.h"

namespace pg {
class GameObject;
class World;
} // namespace pg

namespace pg::ui {

GameObject* RaycastInterface(World& world, Vec2 screen, bool& interactable);

} // namespace pg::ui
