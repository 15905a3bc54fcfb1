/*
 * Turns meshes and sprites into world-space triangles for a SceneWriter, which projects them.
 * Enabling a renderer adds it to the world's shared Renderer set and disabling removes it,
 * whatever its subclass. Each Emit reads the component's fields afresh, so edits show in the next
 * list.
 */
#include "engine/render/Renderer.h"

#include "engine/World.h"
#include "engine/render/SceneWriter.h"
#include "engine/scene/GameObject.h"

namespace pg {

void Renderer::OnEnable() { GetWorld().Sets().Of<Renderer>().Add(this); }
void Renderer::OnDisable() { GetWorld().Sets().Of<Renderer>().Remove(this); }

Vec3 Renderer::SortPoint() const { return Object().GetTransform().Position(); }

Vec3 MeshRenderer::SortPoint() const {
    return Geometry ? Object().GetTransform().TransformPoint(Geometry->Center()) : Renderer::SortPoint();
}

void MeshRenderer::Emit(SceneWriter& out) const {
    if (!Geometry || Geometry->Positions.empty()) return;
    const Mesh& m = *Geometry;
    Color tint = Material ? Material->Tint() : colors::White;
    const Mat4& world = Object().GetTransform().WorldMatrix();
    // The buffer is shared between renderers and may hold another's vertices; the loop overwrites
    // every element after the resize.
    std::vector<WorldVertex>& v = out.WorldScratch();
    v.resize(m.Positions.size());
    bool opaque = true;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Colours and UVs may be shorter than Positions: missing colours count as white, missing
        // UVs as (0, 0).
        Color c = (i < m.Colors.size() ? m.Colors[i] : colors::White) * tint;
        opaque = opaque && c.a >= 1;
        v[i] = {Vec3(world * Vec4(m.Positions[i], 1)), c, i < m.Uvs.size() ? m.Uvs[i] : Vec2(0)};
    }
    TexturePtr texture = Material ? Material->MainTexture() : nullptr;
    // Opaque needs both: every tinted vertex alpha at least 1 and no translucent texture. A
    // material tint alpha of 0.5 is enough to rule it out.
    opaque = opaque && (!texture || texture->Opaque());
    out.AddTriangles(texture, v.data(), v.size(), m.Indices.data(), m.Indices.size(), opaque);
}

Vec2 SpriteRenderer::WorldSize() const {
    // Both sides must be positive for Size to count; (2, 0) falls through to the sprite. There,
    // 200 by 100 at 100 pixels per unit gives 2 by 1.
    if (Size.x > 0 && Size.y > 0) return Size;
    if (!Image) return {1, 1};
    float ppu = Image->PixelsPerUnit > 0 ? Image->PixelsPerUnit : 100;
    return Image->Size() / ppu;
}

void SpriteRenderer::Emit(SceneWriter& out) const {
    Color tint = Tint * (Material ? Material->Tint() : colors::White);
    if (tint.a <= 0) return;
    Vec2 size = WorldSize();
    Vec2 pivot = Image ? Image->Pivot : Vec2(0.5f);
    // The pivot lands on the object's origin: size (2, 1) with pivot (0.5, 0) spans (-1, 0) to (1,
    // 1).
    Vec2 lo = -size * pivot, hi = size * (Vec2(1) - pivot);
    pg::Rect uv = Image ? Image->UvRect() : pg::Rect{{0, 0}, {1, 1}};
    // Flipping swaps texture coordinates and leaves the corners alone, so the quad stays in place
    // even with an off-centre pivot.
    if (FlipX) std::swap(uv.Min.x, uv.Max.x);
    if (FlipY) std::swap(uv.Min.y, uv.Max.y);
    const Mat4& world = Object().GetTransform().WorldMatrix();
    auto at = [&](float x, float y) { return Vec3(world * Vec4(x, y, 0, 1)); };
    const WorldVertex v[4] = {
        {at(lo.x, lo.y), tint, {uv.Min.x, uv.Min.y}},
        {at(hi.x, lo.y), tint, {uv.Max.x, uv.Min.y}},
        {at(hi.x, hi.y), tint, {uv.Max.x, uv.Max.y}},
        {at(lo.x, hi.y), tint, {uv.Min.x, uv.Max.y}},
    };
    static constexpr std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    // The material's texture is a fallback for a missing Image, not for an Image without a
    // texture.
    TexturePtr texture = Image ? Image->Texture : (Material ? Material->MainTexture() : nullptr);
    out.AddTriangles(texture, v, 4, idx, 6);
}

} // namespace pg
