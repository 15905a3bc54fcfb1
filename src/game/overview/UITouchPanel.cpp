/*
 * Turns pointer events into sheet taps in the overview, and into pen moves, camera pans and zooms
 * inside a zone. The drag handlers record the pointer and pick the mode, pan or pen, in
 * OnBeginDrag; Update does the moving once a frame, and OnEndDrag calls it by hand so the last
 * stretch counts. After a pen drag, Update waits for the pen to finish its path and then has it
 * sent to the zone's border if its destination lies outside CurrentRect.
 */
#include "game/overview/UITouchPanel.h"

#include "engine/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Physics.h"
#include "engine/scene/GameObject.h"
#include "game/overview/GroupController.h"
#include "game/pen/PenManager.h"

#include <cmath>

namespace pg {

std::optional<Vec2> BorderCrossing(const SurfaceRect& rect, Vec2 fromF, Vec2 toF) {
    const double xMin = rect.X, xMax = double(rect.X) + rect.Width;
    const double yMin = rect.Y, yMax = double(rect.Y) + rect.Height;
    const double x0 = fromF.x, y0 = fromF.y, x1 = toF.x, y1 = toF.y;
    const bool firstLeft = x0 <= x1;
    const double xmin = firstLeft ? x0 : x1, xmax = firstLeft ? x1 : x0;
    const double ya = firstLeft ? y0 : y1, yb = firstLeft ? y1 : y0;
    const bool firstLow = y0 <= y1;
    const double ymin = firstLow ? y0 : y1, ymax = firstLow ? y1 : y0;
    const double xa = firstLow ? x0 : x1, xb = firstLow ? x1 : x0;
    // Here ya and yb are the heights at the left and right end, so the sum holds whichever way the
    // segment was given. With a 10 by 10 rect at the origin and a segment from (5, 5) to (15, 10),
    // X = 10 gives Y = 5 + 5 * 5 / 10 = 7.5. A segment of no width is refused, since it would
    // divide by zero.
    auto vertical = [&](double X) -> std::optional<Vec2> {
        if (!(xmin <= X && X <= xmax) || xmax == xmin) return std::nullopt;
        double Y = ya + (X - xmin) * (yb - ya) / (xmax - xmin);
        if (ymin <= Y && Y <= ymax && yMin < Y && Y < yMax) return Vec2(float(X), float(Y));
        return std::nullopt;
    };
    auto horizontal = [&](double Y) -> std::optional<Vec2> {
        if (!(ymin <= Y && Y <= ymax) || ymax == ymin) return std::nullopt;
        double X = xa + (Y - ymin) * (xb - xa) / (ymax - ymin);
        if (xmin <= X && X <= xmax && xMin < X && X < xMax) return Vec2(float(X), float(Y));
        return std::nullopt;
    };
    if (auto p = vertical(xMax)) return p;
    if (auto p = vertical(xMin)) return p;
    if (auto p = horizontal(yMax)) return p;
    return horizontal(yMin);
}

void UITouchPanel::Awake() { Tint = colors::Clear; }

bool UITouchPanel::InOverview() const { return !Pen || Pen->IsGroupSelectMode; }

Vec3 UITouchPanel::GetMouseAsWorldPoint() const { return WorldPointAt(pointer_); }

// The point at the pen's depth is only the fallback for a ray that runs level or meets the plane
// behind its origin. Otherwise the ray is cut with y = 0: an origin 10 high and a direction
// falling 0.5 per unit give t = 20. The result has y = 0 in either case.
Vec3 UITouchPanel::WorldPointAt(Vec2 screen) const {
    if (!GameCamera || !Pen) return {0, 0, 0};
    const float depth = GameCamera->WorldToScreenPoint(Pen->Object().GetTransform().Position()).z;
    Vec3 w = GameCamera->ScreenToWorldPoint({screen.x, screen.y, depth});
    // Onto the board plane along the view ray, so a tilted camera still finds the right cell.
    const Ray ray = GameCamera->ScreenPointToRay(screen);
    if (std::abs(ray.Direction.y) > 1e-6f) {
        const float t = -ray.Origin.y / ray.Direction.y;
        if (t > 0) w = ray.At(t);
    }
    return {w.x, 0, w.z};
}

void UITouchPanel::OnPointerDown(PointerEventData& e) {
    pointer_ = e.Position;
    if (!InOverview() || !GameCamera) return;
    if (OnOverviewTouched) OnOverviewTouched();
    RaycastHit hit;
    if (Raycast(GetWorld(), GameCamera->ScreenPointToRay(e.Position), hit) && hit.Collider)
        currentPage_ = hit.Collider->Object().GetComponent<GroupViewItem>();
}

void UITouchPanel::OnPointerClick(PointerEventData&) {
    if (!InOverview() || !currentPage_) return;
    GroupViewItem* page = currentPage_;
    page->SetActiveCollider(false);
    currentPage_ = nullptr;
    // The index is copied and currentPage_ cleared before the event goes out, so nothing here
    // depends on the sheet once the handlers have run.
    const std::int32_t index = page->PageIndex;
    OnClickGroup.Raise(index, ListTurnAction::Down);
    if (SendEventTapZone) SendEventTapZone(index);
}

void UITouchPanel::OnBeginDrag(PointerEventData& e) {
    pointer_ = e.Position;
    if (InOverview()) return;
    // Zoomed in, the pen is taken only where it is; elsewhere the finger moves the board.
    panning_ = false;
    if (ZoomedIn && ZoomedIn() && PanBy && GameCamera) {
        const Vec3 pen = GameCamera->WorldToScreenPoint(Pen->Object().GetTransform().Position());
        // Measured on the screen, so the pen's reach under the finger stays the same at any zoom.
        // Without ZoomedIn, PanBy or a camera, a drag takes the pen from wherever it starts.
        if (glm::distance(Vec2(pen), e.PressPosition) > PenReach) {
            panning_ = true;
            panFrom_ = e.PressPosition;
            return;
        }
    }
    IsBeginDrag = true;
    returnToZone_ = false;
    // From where the finger went down: the move that started the drag moves the pen too.
    lastMousePosition_ = WorldPointAt(e.PressPosition);
    const Vec3 pen = Pen->Object().GetTransform().Position();
    offset_ = {pen.x - lastMousePosition_.x, -lastMousePosition_.y, pen.z - lastMousePosition_.z};
    isFirstMove_ = true;
    dragStart_ = GetWorld().Time();
}

// Only noted here; Update turns it into motion, so several drag events within one frame become one
// step.
void UITouchPanel::OnDrag(PointerEventData& e) { pointer_ = e.Position; }

void UITouchPanel::Pan(Vec2 from, Vec2 to) {
    if (!PanBy || from == to) return;
    // The board follows the finger: the camera moves the other way.
    PanBy(WorldPointAt(from) - WorldPointAt(to));
}

void UITouchPanel::Update(float) {
    if (isFirstMove_ && GetWorld().Time() - dragStart_ >= FirstMoveTime) isFirstMove_ = false;
    if (!Pen || Pen->IsGroupSelectMode) {
        panning_ = false;
        return;
    }
    if (panning_) {
        Pan(panFrom_, pointer_);
        // The next step starts from here because the camera has moved: both ends of a step must be
        // projected through the same camera.
        panFrom_ = pointer_;
        return;
    }
    if (IsBeginDrag) {
        // Every bit of the finger's way goes to the pen, which walks it at its own pace.
        const Vec3 g = GetMouseAsWorldPoint();
        const Vec3 delta = g - lastMousePosition_;
        lastMousePosition_ = g;
        if (delta.x != 0 || delta.z != 0) Pen->MoveBy(delta, isFirstMove_);
    } else if (returnToZone_ && !Pen->PathPending()) {
        returnToZone_ = false;
        ReturnToZone();
    }
}

void UITouchPanel::ReturnToZone() {
    if (!Pen || Pen->IsGroupSelectMode || Pen->Locked() || Pen->Hidden) return;
    const Vec3 p = Pen->Destination();
    // The destination is tested, not the place the pen has reached, and a pen exactly on the
    // border counts as inside. In a zone from 0 to 10 both ways, a pen bound for (15, 5) goes to
    // (10, 5), where the line from the centre leaves the zone. If that line passes through a
    // corner no crossing is found, and the pen goes to the centre.
    const SurfaceRect& r = CurrentRect;
    if (p.x >= r.X && p.x <= r.X + r.Width && p.z >= r.Y && p.z <= r.Y + r.Height) return;
    const Vec2 centre{r.X + r.Width / 2, r.Y + r.Height / 2};
    if (auto cross = BorderCrossing(r, centre, {p.x, p.z}))
        Pen->MoveToPageBorder({cross->x, Pen->Object().GetTransform().Position().y, cross->y});
    else
        Pen->MoveToPageBorder({centre.x, Pen->Object().GetTransform().Position().y, centre.y});
}

void UITouchPanel::OnScroll(PointerEventData& e) {
    if (InOverview()) return;
    if (e.WheelNotches != 0) {
        // Notches multiply: two forward give 1.1 * 1.1 = 1.21, and one back undoes one forward.
        if (ZoomBy) ZoomBy(std::pow(WheelZoomStep, e.WheelNotches));
    } else if (ZoomedIn && ZoomedIn()) {
        // A swipe moves the content with it, as a drag does.
        Pan(e.Position, e.Position + e.ScrollDelta);
    }
}

void UITouchPanel::OnZoom(PointerEventData& e) {
    if (!InOverview() && ZoomBy && e.ZoomFactor > 0) ZoomBy(e.ZoomFactor);
}

void UITouchPanel::OnEndDrag(PointerEventData& e) {
    if (panning_) {
        pointer_ = e.Position;
        Update(0);
        panning_ = false;
        return;
    }
    if (!IsBeginDrag) return;
    pointer_ = e.Position;
    // The last movement of the finger still counts.
    Update(0);
    // Cleared only after that Update, which moves the pen only while the flag is set; the next
    // Update can then take the branch that returns the pen.
    IsBeginDrag = false;
    isFirstMove_ = false;
    // Once the pen has walked the finger's way: back inside the zone if it ended outside.
    returnToZone_ = true;
    Update(0);
}

} // namespace pg
