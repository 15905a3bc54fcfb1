#pragma once
// The maths vocabulary of every layer: glm vectors, matrices and quaternions, colours (Color.h)
// and axis-aligned rectangles.
//
// Conventions used everywhere in the engine:
// - 3D is right-handed, +Y up; a camera looks along its local -Z.
// - Screen space is in pixels with the origin at the bottom-left corner and +Y up. The backend
//   converts from and to its window's top-left convention at the seam.
#include "base/Color.h"

#include <glm/gtc/quaternion.hpp>

namespace pg {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Mat4 = glm::mat4;
using Quat = glm::quat;

// An axis-aligned rectangle given by its lower-left and upper-right corners.
struct Rect {
    Vec2 Min{0, 0};
    Vec2 Max{0, 0};

    static Rect FromPositionSize(Vec2 position, Vec2 size) { return {position, position + size}; }
    float Width() const { return Max.x - Min.x; }
    float Height() const { return Max.y - Min.y; }
    Vec2 Size() const { return Max - Min; }
    Vec2 Center() const { return (Min + Max) * 0.5f; }
    bool Empty() const { return Max.x <= Min.x || Max.y <= Min.y; }
    // Half-open on the upper edges, so two rectangles side by side never both contain a point.
    bool Contains(Vec2 p) const { return p.x >= Min.x && p.x < Max.x && p.y >= Min.y && p.y < Max.y; }
    Rect Intersect(const Rect& o) const {
        Rect r{glm::max(Min, o.Min), glm::min(Max, o.Max)};
        if (r.Max.x < r.Min.x) r.Max.x = r.Min.x;
        if (r.Max.y < r.Min.y) r.Max.y = r.Min.y;
        return r;
    }
    bool operator==(const Rect&) const = default;
};

} // namespace pg
