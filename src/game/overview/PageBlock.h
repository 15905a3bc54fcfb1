#pragma once
// The film sheet's mesh: a thin block whose front and back faces are (W + 1) × (H + 1) lattices
// joined along their outer rows and columns, so it can be curled vertex by vertex (PageCurlCone)
// and still look like a sheet with a back and an edge.
#include "engine/render/Texture.h"
#include "base/Math.h"

#include <cstdint>
#include <vector>

namespace pg {

struct PageBlock {
    bool normalize = true;
    int resolutionDepth = 1;
    int resolutionHeight = 6;
    int resolutionWidth = 5;

    std::vector<Vec3> vertices; // front layer first, then the back layer
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<std::uint32_t> triangles;

    // Makes the mesh from the three resolutions (each at least 1).
    void Build();
    // Index of the lattice point (k, j) on the front (back = false) or back face.
    std::uint32_t At(int k, int j, bool back = false) const;
};

} // namespace pg
