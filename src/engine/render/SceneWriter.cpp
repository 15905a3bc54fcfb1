#include "engine/render/SceneWriter.h"

#include "engine/scene/GameObject.h"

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
                               const std::uint32_t* indices, std::size_t indexCount) {
    std::vector<ClipVertex> clip(vertexCount);
    std::vector<unsigned> codes(vertexCount);
    std::vector<std::uint32_t> mapped(vertexCount, Unmapped);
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
        if ((codes[a] | codes[b] | codes[c]) & 16) {   // crosses the near plane
            const ClipVertex tri[3] = {clip[a], clip[b], clip[c]};
            EmitClipped(tri);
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
                      scratchIndices_.size());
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
    if (n < 3) return;
    auto base = static_cast<std::uint32_t>(scratchVertices_.size());
    for (int i = 0; i < n; ++i) scratchVertices_.push_back(ToScreen(poly[i]));
    for (int i = 1; i + 1 < n; ++i) {
        scratchIndices_.push_back(base);
        scratchIndices_.push_back(base + i);
        scratchIndices_.push_back(base + i + 1);
    }
}

void SceneWriter::AddBillboard(const TexturePtr& texture, const pg::Rect& uv, Vec3 center, Vec2 size, Color tint) {
    Vec3 r = cameraRight_ * (size.x * 0.5f), u = cameraUp_ * (size.y * 0.5f);
    const WorldVertex v[4] = {
        {center - r - u, tint, {uv.Min.x, uv.Min.y}},
        {center + r - u, tint, {uv.Max.x, uv.Min.y}},
        {center + r + u, tint, {uv.Max.x, uv.Max.y}},
        {center - r + u, tint, {uv.Min.x, uv.Max.y}},
    };
    static constexpr std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    AddTriangles(texture, v, 4, idx, 6);
}

} // namespace pg
