#pragma once
// The screen-wide input surface of the painting screen. In the overview a tap on a sheet asks for
// its zone; inside a zone a drag moves the pen with the finger, and when the finger lifts with the
// pen outside the open zone the pen is sent back to the zone's border.
#include "engine/Event.h"
#include "engine/input/Pointer.h"
#include "engine/scene/Component.h"
#include "base/Math.h"
#include "engine/ui/Graphic.h"
#include "model/PageInfo.h"

#include <functional>
#include <optional>

namespace pg {

class Camera;
class PenManager;
class GroupViewItem;
enum class ListTurnAction : std::int32_t;

// Where the segment from `from` to `to` crosses the border of `rect` (the right, left, top, then
// bottom edge, corners excluded); none when no edge fits. Double precision inside.
std::optional<Vec2> BorderCrossing(const SurfaceRect& rect, Vec2 from, Vec2 to);

class UITouchPanel : public ui::Graphic, public PointerHandler {
public:
    static constexpr float FirstMoveTime = 0.15f;

    Camera* GameCamera = nullptr;
    PenManager* Pen = nullptr;
    bool IsBeginDrag = false;
    SurfaceRect CurrentRect;

    Event<std::int32_t, ListTurnAction> OnClickGroup;
    // A finger came down on the overview.
    std::function<void()> OnOverviewTouched;
    // The zone-tap analytics of the controller.
    std::function<void(std::int32_t)> SendEventTapZone;

    std::uint32_t Events() const override {
        return PointerDownEvent | PointerClickEvent | AllDragEvents | ScrollEvent | ZoomEvent;
    }
    // Inside a zone the mouse wheel and a pinch zoom the camera (never the pen): forward and
    // fingers apart bring the board closer. Zoomed in closer than the zone's own view, a drag that
    // starts off the pen, a touchpad's swipe and two fingers pan it.
    std::function<void(float factor)> ZoomBy;
    std::function<bool()> ZoomedIn;
    std::function<void(Vec3 worldDelta)> PanBy;
    // How far from the pen, in screen pixels, a press still takes the pen.
    float PenReach = 48;
    static constexpr float WheelZoomStep = 1.1f;
    bool Panning() const { return panning_; }
    void OnScroll(PointerEventData& e) override;
    void OnZoom(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void Populate(ui::UiWriter&, const pg::Rect&, Vec2) const override {}

    // The pointer's point on the board plane at the pen's depth.
    Vec3 GetMouseAsWorldPoint() const;
    Vec3 WorldPointAt(Vec2 screen) const;
    bool IsFirstMove() const { return isFirstMove_; }
    GroupViewItem* CurrentPage() const { return currentPage_; }

protected:
    void Awake() override;
    void Update(float dt) override;

private:
    bool InOverview() const;
    // Sends the pen back to the zone's border when it stands outside the zone.
    void ReturnToZone();
    // Moves the camera so that the board point under `from` comes under `to`.
    void Pan(Vec2 from, Vec2 to);

    Vec2 pointer_{0, 0};
    Vec3 offset_{0, 0, 0};
    Vec3 lastMousePosition_{0, 0, 0};
    bool isFirstMove_ = false;
    double dragStart_ = 0;
    GroupViewItem* currentPage_ = nullptr;
    bool returnToZone_ = false;
    bool panning_ = false;
    Vec2 panFrom_{0, 0};
};

} // namespace pg
