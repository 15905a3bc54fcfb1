#pragma once
// Touch panning, pinching and (optionally) turning of a camera over a board plane: the plane
// through this object's position, its up direction the normal. One moving finger drags the board
// with it; two fingers bring the camera closer to or farther from the first finger's point on the
// board by how much their distance on the board changed, and with Rotate also turn it about that
// point as far as the fingers turned. Nothing of the painting flow needs it; a scene that wants
// it adds one. It reads the touches of each frame.
#include "engine/scene/Component.h"
#include "base/Math.h"

#include <optional>

namespace pg {

class Camera;
struct Touch;

class ScrollAndPinch : public Component {
public:
    // The camera moved (none: the world's main camera).
    Camera* camera = nullptr;
    bool Rotate = false;
    // A frame whose fingers' distance changed by more than this factor is ignored.
    static constexpr float MaxZoomStep = 10;

protected:
    void Update(float dt) override;

private:
    Camera* Cam() const;
    // Where the screen point's ray meets the board plane, if it does (in front of the camera).
    std::optional<Vec3> PlanePosition(const Camera& cam, Vec2 screen) const;
    // How far the board moved under a finger during this frame (zero unless it moved).
    Vec3 PlanePositionDelta(const Camera& cam, const Touch& touch) const;
};

} // namespace pg
