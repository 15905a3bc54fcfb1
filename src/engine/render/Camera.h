#pragma once
// A camera on its object: it looks along the object's -Z with +Y up. Perspective cameras use a
// vertical field of view in degrees, orthographic ones a half height in world units. The image is
// the world's screen, or an off-screen target when one is set.
//
// Screen points are pixels from the bottom-left corner; their z is the distance in front of the
// camera along its view direction, in world units.
#include "engine/render/RenderTarget.h"
#include "engine/scene/Component.h"
#include "base/Math.h"

#include <cstdint>

namespace pg {

struct Ray {
    Vec3 Origin{0, 0, 0};
    Vec3 Direction{0, 0, -1}; // unit length
    Vec3 At(float distance) const { return Origin + Direction * distance; }
};

enum class Projection { Perspective, Orthographic };

class Camera : public Component {
public:
    Projection Mode = Projection::Perspective;
    float FieldOfView = 60;    // degrees, vertical
    float OrthographicSize = 5; // half the view height in world units
    float Near = 0.3f;
    float Far = 1000;
    // Cameras drawing to the same image draw in increasing depth.
    float Depth = 0;
    Color Background{0, 0, 0, 1};
    bool ClearColor = true;
    // Which renderer layers this camera draws (bit n = layer n).
    std::uint32_t CullingMask = 0xffffffffu;
    RenderTargetPtr Target;

    // The image size in pixels: the target's, else the world's screen.
    Vec2 PixelSize() const;
    float Aspect() const;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // Viewport points are 0..1 across the image.
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Ray ScreenPointToRay(Vec2 screen) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace pg
