#pragma once
// A gesture recogniser for a camera: an invisible interface surface (put it under the screen's
// other elements) that turns presses which reach it into taps, swipes and pinches, and, unless a
// listener takes the swipe, moves and zooms its camera itself. Nothing of the painting flow needs
// it; a scene that wants free panning and zooming adds one.
//
// One finger (the mouse button): a press raises onStartTouch; each movement with a non-zero delta
// is a swipe; a release within maxDistanceForTap pixels and maxDurationForTap seconds of the
// press is a tap; every release raises onEndTouch and gives camera control back. Two fingers
// (a touchpad pinch, Ctrl + wheel) arrive as one zoom step: a pinch about its centre with the
// distance before and after. The mouse wheel, with useMouse, pinches by mouseScrollSpeed per
// notch.
#include "engine/Event.h"
#include "engine/input/Pointer.h"
#include "base/Math.h"
#include "engine/ui/Graphic.h"

namespace pg {

class Camera;

class PanAndZoom : public ui::Graphic, public PointerHandler {
public:
    float maxDistanceForTap = 40; // pixels
    float maxDurationForTap = 0.4f; // seconds
    bool useMouse = true;
    float mouseScrollSpeed = 2;
    bool controlCamera = true;
    bool useBounds = false;
    float boundMinX = -150, boundMaxX = 150, boundMinY = -150, boundMaxY = 150;
    // The camera moved and zoomed (none: the world's main camera).
    Camera* camera = nullptr;

    Event<Vec2> onStartTouch;
    Event<Vec2> onEndTouch;
    Event<Vec2> onTap;
    Event<Vec2> onSwipe;
    // centre, distance before, distance now, direction (now − before; negative: fingers closing)
    Event<Vec2, float, float, float> onPinch;

    // Stops moving the camera until the finger lifts (a listener that handles the swipe itself).
    void CancelCamera() { cameraControlEnabled_ = false; }
    bool CameraControlEnabled() const { return cameraControlEnabled_; }

    std::uint32_t Events() const override {
        return PointerDownEvent | PointerUpEvent | DragEvent | ScrollEvent | ZoomEvent;
    }
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void OnZoom(PointerEventData& e) override;
    void Populate(ui::UiWriter&, const pg::Rect&, Vec2) const override {}

    // The distance the pinch of a zoom step spans: the factor is the ratio of the distances.
    static constexpr float PinchSpan = 200;

protected:
    void Awake() override { Tint = colors::Clear; }

private:
    Camera* Cam() const;
    void Swipe(Vec2 delta);
    void Pinch(Vec2 centre, float oldDistance, float newDistance);
    void MoveCamera(Vec2 screenDelta);
    void ZoomCamera(Vec2 centre, float ratio);
    void ClampToBounds();

    Vec2 startPosition_{0, 0};
    Vec2 lastPosition_{0, 0};
    double startTime_ = 0;
    bool touching_ = false;
    bool cameraControlEnabled_ = true;
};

} // namespace pg
