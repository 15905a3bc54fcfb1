#pragma once
// Things a camera draws. Renderers are sorted by SortingOrder, then from far to near by the
// distance of their sort point from the camera (painter's order), then by creation order.
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace pg {

class Camera;
class SceneWriter;

class Renderer : public Component {
public:
    int SortingOrder = 0;
    int Layer = 0; // 0..31, matched against a camera's culling mask

    // The point whose camera distance orders this renderer among equal sorting orders.
    virtual Vec3 SortPoint() const;
    // Writes this renderer's world-space triangles.
    virtual void Emit(SceneWriter& out) const = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Draws a mesh (positions, colours, UVs) with a material. Replace `Geometry` or its contents at
// any time; the next draw list uses what is there.
class MeshRenderer : public Renderer {
public:
    MeshPtr Geometry;
    MaterialPtr Material;

    Vec3 SortPoint() const override;
    void Emit(SceneWriter& out) const override;
};

// Draws a sprite as a quad in the object's XY plane, sized by the sprite's pixels per unit (or by
// Size when set), tinted by Tint times the material's tint.
class SpriteRenderer : public Renderer {
public:
    SpritePtr Image;
    Color Tint = colors::White;
    MaterialPtr Material; // optional
    Vec2 Size{0, 0};      // world units; zero: from the sprite
    bool FlipX = false;
    bool FlipY = false;

    Vec2 WorldSize() const;
    void Emit(SceneWriter& out) const override;
};

} // namespace pg
