#pragma once
// Free panning and zooming for a camera that looks down at the board (the XZ plane) from above,
// on the camera's own object. Nothing of the painting flow needs it; a scene that wants it adds
// one. It reads the devices every frame: on a touch screen the fingers, otherwise the mouse.
//
// Touch: one finger is left to the touch panel (it drags the pen). Two fingers switch the touch
// panel off until fewer or more fingers are down: held closer than ZoomDistance they pan, farther
// apart they zoom by how much their distance changed. Mouse: a held button pans, the wheel zooms.
// Panning moves the camera over the board by PanSpeed world units per screen width (height)
// dragged, kept inside BoundsX and BoundsZ (the content follows the finger on a camera that has +z
// up the screen, as the painting screen's camera does); zooming raises or lowers it within
// ZoomBounds.
#include "engine/scene/Component.h"
#include "base/Math.h"

#include <cstdint>

namespace pg {

class UITouchPanel;

class CameraHandler : public Component {
public:
    static constexpr float PanSpeed = 20;
    static constexpr float ZoomSpeedTouch = 0.1f;
    static constexpr float ZoomSpeedMouse = 0.5f;
    static constexpr Vec2 BoundsX{-7, 7};
    static constexpr Vec2 BoundsZ{-60, -30};
    static constexpr Vec2 ZoomBounds{37, 100};
    // Two fingers at least this far apart (pixels) zoom; closer they pan.
    static constexpr float ZoomDistance = 300;

    // Switched off while two fingers pan or zoom, so they move no pen.
    UITouchPanel* touchPanel = nullptr;

protected:
    void Update(float dt) override;

private:
    void HandleTouch();
    void HandleMouse();
    void PanCamera(Vec2 to);
    void ZoomCamera(float offset, float speed);

    Vec2 lastPanPosition_{0, 0};
    std::int64_t panFingerId_ = 0;
    bool wasZoomingLastFrame_ = false;
    Vec2 lastZoomPositions_[2]{};
    bool panelDisabled_ = false;
};

} // namespace pg
