#include "game/overview/PageBlock.h"

#include <algorithm>

namespace pg {

std::uint32_t PageBlock::At(int k, int j, bool back) const {
    const int W = resolutionWidth, H = resolutionHeight;
    return std::uint32_t((back ? (W + 1) * (H + 1) : 0) + j * (W + 1) + k);
}

void PageBlock::Build() {
    resolutionWidth = std::max(1, resolutionWidth);
    resolutionHeight = std::max(1, resolutionHeight);
    resolutionDepth = std::max(1, resolutionDepth);
    const int W = resolutionWidth, H = resolutionHeight, D = resolutionDepth;
    const float s = normalize ? 1.0f / float(std::max(W, H)) : 1.0f;
    vertices.clear();
    uvs.clear();
    colors.clear();
    triangles.clear();
    for (int layer = 0; layer < 2; ++layer) {
        const float depth = layer == 0 ? 0.0f : float(D);
        for (int j = 0; j <= H; ++j)
            for (int k = 0; k <= W; ++k) {
                vertices.push_back({s * float(k), -s * depth, s * float(j)});
                const float u = float(k) / float(2 * W);
                uvs.push_back({layer == 0 ? u : 1 - u, float(j) / float(H)});
                colors.push_back(Color(1, 0, 0, 1));
            }
    }
    auto tri = [this](std::uint32_t a, std::uint32_t b, std::uint32_t c) { triangles.insert(triangles.end(), {a, b, c}); };
    // Faces: the front looks up (+y), the back down.
    for (int j = 0; j < H; ++j)
        for (int k = 0; k < W; ++k) {
            tri(At(k, j), At(k, j + 1), At(k + 1, j + 1));
            tri(At(k, j), At(k + 1, j + 1), At(k + 1, j));
            tri(At(k, j, true), At(k + 1, j + 1, true), At(k, j + 1, true));
            tri(At(k, j, true), At(k + 1, j, true), At(k + 1, j + 1, true));
        }
    // The four edges: a quad between the layers for every step along the outer rows and columns,
    // wound the way their face's edge runs so the block is closed.
    auto side = [&](std::uint32_t a, std::uint32_t b) { // a → b runs along the front face's edge
        const std::uint32_t offset = std::uint32_t((W + 1) * (H + 1));
        tri(b, a, a + offset);
        tri(b, a + offset, b + offset);
    };
    for (int k = 0; k < W; ++k) {
        side(At(k + 1, 0), At(k, 0)); // bottom row, the front face runs it right to left
        side(At(k, H), At(k + 1, H));
    }
    for (int j = 0; j < H; ++j) {
        side(At(0, j), At(0, j + 1));
        side(At(W, j + 1), At(W, j));
    }
}

} // namespace pg
