#include "engine/render/SceneWriter.h"

#include "engine/scene/GameObject.h"

#include <algorithm>

namespace pg {
namespace {
// Outcode bits: outside left, right, bottom, top, near, far in clip space.
unsigned Outcode(const Vec4& c) {
    unsigned code = 0;
    if (c.x < -c.w) code |= 1;
    if (c.x > c.w) code |= 2;
    if (c.y < -c.w) code |= 4;
    if (c.y > c.w) code |= 8;
    if (c.z < -c.w) code |= 16;
    if (c.z > c.w) code |= 32;
    return code;
}
constexpr std::uint32_t Unmapped = 0xffffffffu;
} // namespace

SceneWriter::SceneWriter(DrawWriter& out, const Camera& camera) : out_(out), camera_(camera) {
    viewProjection_ = camera.ProjectionMatrix() * camera.ViewMatrix();
    const Transform& t = camera.Object().GetTransform();
    cameraPosition_ = t.Position();
    cameraRight_ = t.Right();
    cameraUp_ = t.Up();
    pixelSize_ = camera.PixelSize();
}

DrawVertex SceneWriter::ToScreen(const ClipVertex& v) const {
    float w = v.Clip.w;
    Vec2 ndc(v.Clip.x / w, v.Clip.y / w);
    return {(ndc + Vec2(1)) * 0.5f * pixelSize_, v.Tint, v.Uv};
}

void SceneWriter::AddTriangles(const TexturePtr& texture, const WorldVertex* vertices, std::size_t vertexCount,
                               const std::uint32_t* indices, std::size_t indexCount, bool opaque) {
    // Scratch arrays kept by the writer: a frame of many sprites allocates nothing per sprite.
    std::vector<ClipVertex>& clip = clip_;
    std::vector<unsigned>& codes = codes_;
    std::vector<std::uint32_t>& mapped = mapped_;
    clip.resize(vertexCount);
    codes.resize(vertexCount);
    mapped.assign(vertexCount, Unmapped);
    for (std::size_t i = 0; i < vertexCount; ++i) {
        clip[i] = {viewProjection_ * Vec4(vertices[i].Position, 1), vertices[i].Tint, vertices[i].Uv};
        codes[i] = Outcode(clip[i].Clip);
    }
    scratchVertices_.clear();
    scratchIndices_.clear();
    for (std::size_t t = 0; t + 2 < indexCount; t += 3) {
        std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        if (codes[a] & codes[b] & codes[c]) continue; // wholly outside one side of the view
        const ClipVertex tri[3] = {clip[a], clip[b], clip[c]};
        if ((codes[a] | codes[b] | codes[c]) & 16) { // crosses the near plane
            EmitClipped(tri);
            continue;
        }
        if (NeedsSplit(tri)) {
            EmitSplit(tri, 0);
            continue;
        }
        for (std::uint32_t v : {a, b, c}) {
            if (mapped[v] == Unmapped) {
                mapped[v] = static_cast<std::uint32_t>(scratchVertices_.size());
                scratchVertices_.push_back(ToScreen(clip[v]));
            }
            scratchIndices_.push_back(mapped[v]);
        }
    }
    out_.AddTriangles(texture, scratchVertices_.data(), scratchVertices_.size(), scratchIndices_.data(),
                      scratchIndices_.size(), opaque);
}

void SceneWriter::EmitClipped(const ClipVertex tri[3]) {
    // Sutherland–Hodgman against the near plane z = -w; the polygon has at most four corners.
    ClipVertex poly[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const ClipVertex& p = tri[i];
        const ClipVertex& q = tri[(i + 1) % 3];
        float dp = p.Clip.z + p.Clip.w, dq = q.Clip.z + q.Clip.w;
        if (dp >= 0) poly[n++] = p;
        if ((dp >= 0) != (dq >= 0)) {
            float s = dp / (dp - dq);
            poly[n++] = {glm::mix(p.Clip, q.Clip, s), glm::mix(p.Tint, q.Tint, s), glm::mix(p.Uv, q.Uv, s)};
        }
    }
    for (int i = 1; i + 1 < n; ++i) {
        const ClipVertex part[3] = {poly[0], poly[i], poly[i + 1]};
        EmitSplit(part, 0);
    }
}

bool SceneWriter::NeedsSplit(const ClipVertex tri[3]) const {
    // The backend maps textures affinely in screen space; that is exact only while the depth w
    // is the same at all three corners. Along an edge whose end depths have the ratio r, the
    // affine midpoint is off by about (r - 1) / 4 of the edge's length; triangles where that
    // reaches half a pixel (large ones seen at an angle, like the board) are split.
    float lo = std::min({tri[0].Clip.w, tri[1].Clip.w, tri[2].Clip.w});
    float hi = std::max({tri[0].Clip.w, tri[1].Clip.w, tri[2].Clip.w});
    if (lo <= 0 || hi == lo) return false; // equal depths: affine is exact
    Vec2 p[3];
    for (int i = 0; i < 3; ++i) p[i] = ToScreen(tri[i]).Position;
    float extent = std::max({glm::length(p[1] - p[0]), glm::length(p[2] - p[1]), glm::length(p[0] - p[2])});
    return (hi / lo - 1) * 0.25f * extent > MaxAffineErrorPixels;
}

void SceneWriter::EmitSplit(const ClipVertex tri[3], int depth) {
    if (depth < MaxSplitDepth && NeedsSplit(tri)) {
        // Clip space is linear in the world, so midpoints there are the true midpoints.
        auto mid = [](const ClipVertex& p, const ClipVertex& q) {
            return ClipVertex{(p.Clip + q.Clip) * 0.5f, (p.Tint + q.Tint) * 0.5f, (p.Uv + q.Uv) * 0.5f};
        };
        ClipVertex ab = mid(tri[0], tri[1]), bc = mid(tri[1], tri[2]), ca = mid(tri[2], tri[0]);
        const ClipVertex parts[4][3] = {{tri[0], ab, ca}, {ab, tri[1], bc}, {ca, bc, tri[2]}, {ab, bc, ca}};
        for (const auto& part : parts) EmitSplit(part, depth + 1);
        return;
    }
    auto base = static_cast<std::uint32_t>(scratchVertices_.size());
    for (int i = 0; i < 3; ++i) scratchVertices_.push_back(ToScreen(tri[i]));
    scratchIndices_.insert(scratchIndices_.end(), {base, base + 1, base + 2});
}

} // namespace pg
