#pragma once
// An interface element that draws inside its object's rectangle and, with RaycastTarget, takes
// pointer hits there.
#include "engine/render/DrawList.h"
#include "engine/scene/Component.h"

namespace pg::ui {

// What a graphic writes to: screen-space geometry, already tinted by the canvas-group alpha and
// clipped by the masks above it.
class UiWriter {
public:
    UiWriter(DrawWriter& out, float alpha) : out_(out), alpha_(alpha) {}
    float Alpha() const { return alpha_; }
    void AddQuad(const TexturePtr& texture, const pg::Rect& screen, const pg::Rect& uv, Color tint);
    // The same, saying whether what it shows is fully opaque (drawn without blending).
    void AddQuad(const TexturePtr& texture, const pg::Rect& screen, const pg::Rect& uv, Color tint, bool opaque);
    void AddTriangles(const TexturePtr& texture, std::vector<DrawVertex>& vertices, const std::vector<std::uint32_t>& indices);
    void AddText(TextRun run);

private:
    DrawWriter& out_;
    float alpha_;
};

class Graphic : public Component {
public:
    Color Tint = colors::White;
    bool RaycastTarget = true;

    // Writes the element; `screen` is its rectangle in pixels, `scale` pixels per local unit.
    virtual void Populate(UiWriter& out, const pg::Rect& screen, Vec2 scale) const = 0;
};

} // namespace pg::ui
