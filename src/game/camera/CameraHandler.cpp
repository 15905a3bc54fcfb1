/*
 * Moves the camera's object from the player's input, frame by frame. One of two readers, touch or
 * mouse, turns the device's state into drags and zoom amounts, and both hand these to the same pan
 * and zoom steps, which move the object and clamp it. A pan is measured from the last handled
 * position, so a press has to record that position before the first move.
 */
#include "game/camera/CameraHandler.h"

#include "engine/World.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/overview/UITouchPanel.h"

#include <algorithm>

namespace pg {

namespace {
// Our world is right-handed: a camera above the board with +z up on screen has +x on its left
// (the board's columns run towards −x), so a drag to the right moves the view towards −x.
constexpr float ScreenRightX = -1;
} // namespace

void CameraHandler::Update(float) {
    if (GetWorld().Input().TouchSupported) HandleTouch();
    else HandleMouse();
}

void CameraHandler::HandleTouch() {
    const std::vector<Touch>& touches = GetWorld().Input().Touches();
    if (touches.size() == 1) return; // the touch panel drags the pen
    if (touches.size() != 2) {
        wasZoomingLastFrame_ = false;
        if (panelDisabled_ && touchPanel) touchPanel->SetEnabled(true);
        panelDisabled_ = false;
        return;
    }
    // Remembers the switch only when the panel was on, so a panel that other code had turned off
    // is not turned on again afterwards.
    if (touchPanel && touchPanel->Enabled()) {
        touchPanel->SetEnabled(false);
        panelDisabled_ = true;
    }
    const Vec2 p0 = touches[0].Position, p1 = touches[1].Position;
    if (glm::length(p0 - p1) < ZoomDistance) {
        wasZoomingLastFrame_ = false;
        const Touch& first = touches[0];
        if (first.Phase == TouchPhase::Began) {
            lastPanPosition_ = first.Position;
            panFingerId_ = first.FingerId;
        } else if (first.FingerId == panFingerId_ && first.Phase == TouchPhase::Moved) {
            PanCamera(touches[1].Position);
        }
        return;
    }
    // The first frame of a pinch has no earlier distance to compare with, so it just records the
    // positions. After that, fingers going from 400 to 420 pixels apart give 20 and lower the
    // camera by 2 units.
    if (wasZoomingLastFrame_) {
        const float offset = glm::length(p0 - p1) - glm::length(lastZoomPositions_[0] - lastZoomPositions_[1]);
        ZoomCamera(offset, ZoomSpeedTouch);
    }
    lastZoomPositions_[0] = p0, lastZoomPositions_[1] = p1;
    wasZoomingLastFrame_ = true;
}

void CameraHandler::HandleMouse() {
    const InputSystem& input = GetWorld().Input();
    if (input.MouseButtonDown()) lastPanPosition_ = input.MousePosition();
    else if (input.MouseButton()) PanCamera(input.MousePosition());
    ZoomCamera(input.MouseWheel(), ZoomSpeedMouse);
}

void CameraHandler::PanCamera(Vec2 to) {
    const Camera* camera = Object().GetComponent<Camera>();
    const Vec2 size = camera ? camera->PixelSize() : GetWorld().ScreenSize();
    if (size.x <= 0 || size.y <= 0) return;
    // The drag as a share of the view, so it feels the same at any resolution: 192 pixels up on a
    // view 1920 high is −0.1 and changes z by −2.
    const Vec2 v = (lastPanPosition_ - to) / size;
    Transform& t = Object().GetTransform();
    Vec3 p = t.Position() + Vec3(ScreenRightX * v.x * PanSpeed, 0, v.y * PanSpeed);
    p.x = std::clamp(p.x, BoundsX.x, BoundsX.y);
    p.z = std::clamp(p.z, BoundsZ.x, BoundsZ.y);
    t.SetPosition(p);
    // Moves on even when the position was clamped, so dragging back from a bound takes effect at
    // once.
    lastPanPosition_ = to;
}

void CameraHandler::ZoomCamera(float offset, float speed) {
    if (offset == 0) return;
    Transform& t = Object().GetTransform();
    Vec3 p = t.Position();
    // A positive offset lowers the camera towards the board, which zooms in.
    p.y = std::clamp(p.y - offset * speed, ZoomBounds.x, ZoomBounds.y);
    t.SetPosition(p);
}

} // namespace pg
