#pragma once
// Triangle geometry in local space. Colours and texture coordinates are optional (white and
// (0,0) when shorter than the positions). Replace the contents at any time; every change must
// be followed by MarkChanged() if a consumer caches it.
#include "base/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pg {

struct Mesh {
    std::vector<Vec3> Positions;
    std::vector<Color> Colors;
    std::vector<Vec2> Uvs;
    std::vector<std::uint32_t> Indices; // three per triangle

    // A quad in the XZ plane from (0,0,0) to (width,0,depth), texture (0,0) at the origin corner.
    static std::shared_ptr<Mesh> QuadXZ(float width, float depth);
    // A quad in the XY plane centred on the origin.
    static std::shared_ptr<Mesh> QuadXY(float width, float height);
    Vec3 Center() const;
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace pg
