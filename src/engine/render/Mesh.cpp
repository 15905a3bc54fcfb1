/*
 * Builds ready-made quads of four corners and two triangles, and finds the middle of a mesh's
 * bounds.
 */
#include "engine/render/Mesh.h"

namespace pg {

std::shared_ptr<Mesh> Mesh::QuadXZ(float width, float depth) {
    auto m = std::make_shared<Mesh>();
    m->Positions = {{0, 0, 0}, {width, 0, 0}, {width, 0, depth}, {0, 0, depth}};
    m->Uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->Indices = {0, 1, 2, 0, 2, 3};
    return m;
}

std::shared_ptr<Mesh> Mesh::QuadXY(float width, float height) {
    auto m = std::make_shared<Mesh>();
    float w = width / 2, h = height / 2;
    m->Positions = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
    m->Uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->Indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// Middle of the bounding box, not the average of the vertices: x values 0, 0 and 4 give 2. An
// empty mesh gives the origin.
Vec3 Mesh::Center() const {
    if (Positions.empty()) return {0, 0, 0};
    Vec3 lo = Positions[0], hi = Positions[0];
    for (const Vec3& p : Positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return (lo + hi) * 0.5f;
}

} // namespace pg
