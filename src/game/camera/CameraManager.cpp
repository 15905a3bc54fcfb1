#include "game/camera/CameraManager.h"

#include "engine/World.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectTweens.h"
#include "game/grid/GridManager.h"
#include "game/overview/GroupController.h"
#include "model/PageArea.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "services/analytics/AnalyticsManager.h"

namespace pg {

void CameraManager::Place(Camera& camera, float zoom) const {
    Transform& t = camera.Object().GetTransform();
    // A zero direction cannot be normalised and would give a rotation of NaNs, so the rotation is
    // then left as it is.
    t.SetLocalPosition(zoom * normalized_);
    // The camera looks back along its set-back direction at the rig, with +z (up the picture) up.
    if (glm::length(normalized_) > 0) t.SetLocalRotation(glm::quatLookAtRH(-glm::normalize(normalized_), Vec3(0, 0, 1)));
}

// Moves the main camera alone; the screenshot camera keeps the distance Initialize gave it.
void CameraManager::PositionCamera() {
    if (cam) Place(*cam, currentZoomLevel_);
}

void CameraManager::LateUpdate(float) {
    if (!cam || !(ViewWidthPerZoom > 0)) return;
    RefitOnResize();
    const float distance = glm::length(normalized_);
    if (distance <= 0) return;
    const float halfWidth = std::atan(ViewWidthPerZoom / 2 / distance);
    const float aspect = cam->Aspect() > 0 ? cam->Aspect() : 0.5625f;
    cam->FieldOfView = glm::degrees(2 * std::atan(std::tan(halfWidth) / aspect));
    // As tall a view: its wider image shows a margin beside the picture. A landscape screen's
    // photograph is taken as a portrait (9:16) screen would see the board.
    if (screenshotCamera)
        screenshotCamera->FieldOfView =
            aspect > 1 ? glm::degrees(2 * std::atan(std::tan(halfWidth) / 0.5625f)) : cam->FieldOfView;
}

void CameraManager::FitScreenshot(float height, float aspect) {
    if (!screenshotCamera || !(height > 0) || !(aspect > 0)) return;
    // Over the middle of the picture wherever the rig stands (the overview stands over the band's
    // middle, not the screen's).
    const Vec3 rig = Object().GetTransform().Position();
    screenshotCamera->Object().GetTransform().SetLocalPosition(startZoom_ * normalized_ - Vec3(rig.x, 0, rig.z));
    const float distance = glm::length(screenshotCamera->Object().GetTransform().LocalPosition());
    if (!(distance > 0)) return;
    // The square is as wide as the image: half of it seen from the camera, then as a height.
    const float halfSquare = std::atan(height / 2 / distance);
    const float needed = glm::degrees(2 * std::atan(std::tan(halfSquare) / aspect));
    screenshotCamera->FieldOfView = std::max(screenshotCamera->FieldOfView, needed);
}

Vec2 CameraManager::Band() const {
    Vec2 band = FreeBand ? FreeBand() : Vec2(0, 1);
    if (!(band.y > band.x) || band.x < 0 || band.y > 1) band = {0, 1};
    return band;
}

Vec2 CameraManager::BandX() const {
    Vec2 band = FreeBandX ? FreeBandX() : Vec2(0, 1);
    if (!(band.y > band.x) || band.x < 0 || band.y > 1) band = {0, 1};
    return band;
}

std::array<float, 5> CameraManager::FitKey() const {
    const Vec2 band = Band(), across = BandX();
    return {Aspect(), band.x, band.y, across.x, across.y};
}

float CameraManager::Aspect() const { return cam && cam->Aspect() > 0 ? cam->Aspect() : 0.5625f; }

float CameraManager::FitZone(float zoom, Vec2 size, float cell) const {
    if (!LooksStraightDown() || !(ViewWidthPerZoom > 0)) return zoom;
    const Vec2 band = Band();
    const float margin = cell / 2;
    // Seen across: ViewWidthPerZoom × zoom; up the band: that over the aspect, times its share.
    const Vec2 across = BandX();
    const float forWidth = (size.x + margin) / ((across.y - across.x) * ViewWidthPerZoom);
    const float forHeight = (size.y + margin) * Aspect() / ((band.y - band.x) * ViewWidthPerZoom);
    return std::max({zoom, forWidth, forHeight});
}

float CameraManager::OverviewZoom() const {
    if (!LooksStraightDown() || !(ViewWidthPerZoom > 0) || !(overviewSize_.y > 0)) return startZoom_;
    // The picture fits the band's height and, when the palette stands beside the board, the
    // board's part of the width (across the whole screen the starting zoom shows it whole).
    const Vec2 band = Band(), across = BandX();
    const float share = band.y - band.x, shareAcross = across.y - across.x;
    if (!(share > 0.05f) || !(shareAcross > 0.05f)) return startZoom_;
    const float forHeight = (overviewSize_.y + overviewCell_ / 2) * Aspect() / (share * ViewWidthPerZoom);
    const float forWidth = shareAcross < 1 ? (overviewSize_.x + overviewCell_ / 2) / (shareAcross * ViewWidthPerZoom) : 0;
    return KeptClear(std::max({startZoom_, forWidth, forHeight}));
}

Vec3 CameraManager::OverviewPosition() const { return OverviewPositionFor(defaultZoom); }

Vec3 CameraManager::OverviewPositionFor(float zoom) const {
    if (!LooksStraightDown() || !(ViewWidthPerZoom > 0) || !(overviewSize_.y > 0) || !(zoom > 0)) return {0, 0, 0};
    const Vec2 band = Band(), across = BandX();
    // Up the screen (0 bottom, 1 top) the picture's middle stays at the screen's middle when the
    // picture fits the band there, else it moves as little as keeps it inside; across, it is the
    // middle of the board's part of the screen. Screen right is world -x (the camera looks down
    // with +z up).
    const float half = (overviewSize_.y + overviewCell_ / 2) * Aspect() / (ViewWidthPerZoom * zoom) / 2;
    const float middle = std::clamp(0.5f, band.x + half, std::max(band.x + half, band.y - half));
    return {((across.x + across.y) / 2 - 0.5f) * ViewWidthPerZoom * zoom, 0,
            -(middle - 0.5f) * ViewWidthPerZoom * zoom / Aspect()};
}

float CameraManager::KeptClear(float zoom) const {
    const Rect keep = KeepClear ? KeepClear() : Rect{};
    const Vec2 screen = GetWorld().ScreenSize();
    if (keep.Empty() || !(screen.x > 0) || !(zoom > 0) || !(ViewWidthPerZoom > 0)) return zoom;
    constexpr float kMargin = 8; // pixels between the picture and what it keeps clear of
    const Rect clear{keep.Min - Vec2(kMargin), keep.Max + Vec2(kMargin)};
    // Zooming out shrinks the picture about its middle, which stays where it is on the screen
    // unless the band's rule moves it, so a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        const Vec3 rig = OverviewPositionFor(zoom);
        const float pixels = screen.x / (ViewWidthPerZoom * zoom);
        // Screen right is world -x and screen up is world +z; the picture's middle is the origin.
        const Vec2 centre{screen.x / 2 + rig.x * pixels, screen.y / 2 - rig.z * pixels};
        const Vec2 half = (overviewSize_ + Vec2(overviewCell_ / 2)) * (pixels / 2);
        if (Rect{centre - half, centre + half}.Intersect(clear).Empty()) return zoom;
        float factor = std::numeric_limits<float>::infinity();
        if (const float room = clear.Min.x - centre.x; room > 0) factor = std::min(factor, half.x / room);
        if (const float room = centre.y - clear.Max.y; room > 0) factor = std::min(factor, half.y / room);
        if (!std::isfinite(factor) || factor <= 1) return zoom;
        zoom *= factor * 1.001f;
    }
    return zoom;
}

void CameraManager::FitOverview(Vec2 size, float cell) {
    overviewSize_ = size;
    overviewCell_ = cell;
    const bool atOverview = currentZoomLevel_ == defaultZoom;
    defaultZoom = OverviewZoom();
    if (atOverview && zooming_ == 0) {
        currentZoomLevel_ = defaultZoom;
        PositionCamera();
        Object().GetTransform().SetPosition(OverviewPosition());
    }
    fittedFor_ = FitKey();
}

void CameraManager::KeepZoneFitted(float zoneZoom, Vec2 size, float cell) {
    zoneBaseZoom_ = zoneZoom;
    zoneSize_ = size;
    zoneCell_ = cell;
}

void CameraManager::RefitOnResize() {
    const std::array<float, 5> now = FitKey();
    bool changed = false;
    for (std::size_t i = 0; i < now.size(); ++i) changed = changed || std::abs(now[i] - fittedFor_[i]) >= 1e-4f;
    if (!changed || zooming_ > 0) return;
    fittedFor_ = now;
    if (!(overviewSize_.y > 0)) return;
    defaultZoom = OverviewZoom();
    if (!zoneOpen_) {
        currentZoomLevel_ = defaultZoom;
        PositionCamera();
        Object().GetTransform().SetPosition(OverviewPosition());
        return;
    }
    if (!(zoneBaseZoom_ > 0)) return;
    const bool zoomedIn = ZoomedIn();
    const float keepZoom = currentZoomLevel_;
    const Vec3 rig = Object().GetTransform().Position();
    const float oldShift = bandShift_, oldShiftX = bandShiftX_;
    FocusedGroup(zoneCentre_, FitZone(zoneBaseZoom_, zoneSize_, zoneCell_), true);
    if (zoomedIn) {
        // The player's own closer view stays, over the same stretch of the board.
        currentZoomLevel_ = std::min(keepZoom, zoneZoom_);
        PositionCamera();
        Object().GetTransform().SetPosition({rig.x - oldShiftX + bandShiftX_, rig.y, rig.z - oldShift + bandShift_});
    }
}

void CameraManager::Initialize(float startingZoom) {
    zooming_ = 0;
    startZoom_ = startingZoom;
    overviewSize_ = {0, 0};
    zoneOpen_ = false;
    Object().GetTransform().SetPosition({0, 0, 0});
    normalized_ = {0, CameraOffset.x, CameraOffset.y};
    currentZoomLevel_ = startingZoom;
    zoneZoom_ = 0;
    PositionCamera();
    if (screenshotCamera) Place(*screenshotCamera, startingZoom);
    defaultZoom = startingZoom;
}

void CameraManager::FocusedGroup(Vec3 p, float zoom, bool instant) {
    zoneOpen_ = true;
    zoneCentre_ = p;
    fittedFor_ = FitKey();
    pagePosition_ = {p.x, p.y, p.z - 1};
    if (LooksStraightDown() && ViewWidthPerZoom > 0) {
        // The screen's middle shows the rig: off it by as much as the band's middle is (screen
        // right is world -x).
        const Vec2 band = Band(), across = BandX();
        const float viewWidth = ViewWidthPerZoom * zoom, viewHeight = viewWidth / Aspect();
        pagePosition_ = {p.x + ((across.x + across.y) / 2 - 0.5f) * viewWidth, p.y,
                         p.z - ((band.x + band.y) / 2 - 0.5f) * viewHeight};
    }
    bandShift_ = pagePosition_.z - p.z;
    bandShiftX_ = pagePosition_.x - p.x;
    zoneZoom_ = zoom;
    World& world = GetWorld();
    if (instant) {
        focusingTween_.Complete(Callbacks::Run);
        currentZoomLevel_ = zoom;
        PositionCamera();
        Object().GetTransform().SetPosition(pagePosition_);
        if (grid) grid->ShowOrigin(false, 0);
        if (groups) groups->UpdatePlenka(true);
    } else {
        currentZoomLevel_ = defaultZoom;
        ++zooming_;
        const float from = defaultZoom;
        auto zoomTween = world.Tweens().FromTo<float>(
            [this](const float& z) {
                currentZoomLevel_ = z;
                PositionCamera();
            },
            from, zoom, TweenOptions(CameraMoveTime).Ease(Ease::InOutQuad).Owner(Object().Token()));
        focusingTween_ = world.Tweens().CreateSequence(TweenOptions().Owner(Object().Token()));
        focusingTween_.Append(zoomTween)
            .InsertCallback(CameraMoveTime / 2,
                            [this] {
                                if (groups) groups->SwapPlenkaAnimation(true, CameraMoveTime / 6);
                            })
            .AppendCallback([this] { --zooming_; });
        focusedSeq_ = TweenPosition(Object(), pagePosition_, TweenOptions(CameraMoveTime).Ease(Ease::InOutQuad));
        if (!setNoKillFocus_) KillFocus();
        if (grid) grid->ShowOrigin(false, CameraMoveTime);
    }
    setNoKillFocus_ = false;
}

void CameraManager::KillFocus() {
    focusedSeq_.Kill();
    // Earlier moves of the rig end first, so they cannot carry it away from the zone.
    GetWorld().Tweens().CompleteTarget(&Object().GetTransform());
    // Set after the other moves have been completed, because completing them puts the rig at their
    // own end points.
    Object().GetTransform().SetPosition(pagePosition_);
    focusingTween_.Complete(Callbacks::Run);
}

void CameraManager::ZoomToDefault(const std::string& placement, std::function<void()> callback) {
    zoneOpen_ = false;
    ++zooming_;
    const Vec3 before = Object().GetTransform().Position();
    const Vec3 overview = OverviewPosition();
    TweenPosition(Object(), overview, TweenOptions(CameraMoveTime).Ease(Ease::InOutQuad));
    if (grid) grid->ShowOrigin(true, CameraMoveTime);
    if (groups) groups->SwapPlenkaAnimation(false, CameraMoveTime / 6);
    const bool atOrigin = glm::dot(before - overview, before - overview) < 1e-10f;
    if (currentZoomLevel_ <= 0 || (currentZoomLevel_ == defaultZoom && atOrigin)) {
        --zooming_;
        if (callback) callback();
        return;
    }
    backZoom_ = GetWorld().Tweens().To<float>(
        [this] { return currentZoomLevel_; },
        [this](const float& z) {
            currentZoomLevel_ = z;
            PositionCamera();
        },
        defaultZoom, TweenOptions(CameraMoveTime).Ease(Ease::InOutQuad).Owner(Object().Token()));
    backZoom_.OnComplete([this, placement, callback] {
        --zooming_;
        if (analytics) analytics->SendEvent("app_game_zoomout", analytics::Params{{"placement", placement}});
        if (callback) callback();
    });
}

// Jumps the running moves to their ends instead of dropping them, so pending callbacks, such as
// the one given to ZoomToDefault, run inside this call and zooming_ is counted down.
void CameraManager::StopTweens() {
    GetWorld().Tweens().CompleteTarget(&Object().GetTransform());
    backZoom_.Complete(Callbacks::Run);
    focusingTween_.Complete(Callbacks::Run);
    focusingTween_ = Sequence();
}

void CameraManager::ZoomBy(float factor) {
    if (zooming_ > 0 || !(factor > 0)) return;
    const float most = std::max({defaultZoom, zoneZoom_, MinZoom});
    currentZoomLevel_ = std::clamp(currentZoomLevel_ / factor, MinZoom, most);
    PositionCamera();
    // Back at the zone's own view (or farther), the zone is seen whole where it opened.
    if (zoneZoom_ > 0 && !ZoomedIn()) Object().GetTransform().SetPosition(pagePosition_);
}

bool CameraManager::ZoomedIn() const {
    return zooming_ == 0 && zoneZoom_ > 0 && currentZoomLevel_ < zoneZoom_ * 0.98f;
}

void CameraManager::PanBy(Vec3 delta) {
    if (!ZoomedIn()) return;
    Vec3 p = Object().GetTransform().Position() + Vec3(delta.x, 0, delta.z);
    const SurfaceRect& b = PanBounds;
    if (b.Width > 0 && b.Height > 0) {
        p.x = std::clamp(p.x, b.X + bandShiftX_, b.X + b.Width + bandShiftX_);
        p.z = std::clamp(p.z, b.Y + bandShift_, b.Y + b.Height + bandShift_);
    }
    Object().GetTransform().SetPosition(p);
}

Vec3 CameraManager::ViewCentre() const {
    const Vec3 p = Object().GetTransform().Position();
    return {p.x, 0, p.z - bandShift_};
}

void CameraManager::PanTo(Vec3 point) {
    const Vec3 centre = ViewCentre();
    PanBy({point.x - centre.x, 0, point.z - centre.z});
}

void CameraManager::LookToVoid() {
    // The zoom level is left unchanged, so the next PositionCamera brings the camera back.
    if (cam) cam->Object().GetTransform().SetLocalPosition({0, 10000, 0});
}

// ---- zoom button ------------------------------------------------------------------------------

void ZoomButton::SetZoom(bool zoomIn, bool fast) {
    Zoomed = zoomIn;
    const float target = zoomIn ? 0.0f : 1.0f;
    // A flip still under way is stopped first, or two tweens would write IconValue. The new one
    // starts from the value reached, so the icon does not jump.
    iconTween_.Kill();
    if (fast) {
        IconValue = target;
        return;
    }
    iconTween_ = GetWorld().Tweens().To<float>([this] { return IconValue; }, [this](const float& v) { IconValue = v; },
                                               target, TweenOptions(1).Owner(Object().Token()));
}

void ZoomButton::SetActive(bool active) {
    Active = active;
    Object().SetActive(active);
}

int ZoomButton::FrameIndex(float value, int frames) {
    if (frames <= 0) return 0;
    // Spreads 0 to 1 over the frames, first and last included; halves go to the even frame, so 0.5
    // with 6 frames is 2.5 and gives 2. A value outside 0 to 1 gives an index outside the frames.
    return RoundHalfEven(value * float(frames - 1));
}

void ZoomButton::Click() {
    if (Interactable && Active) OnClick.Raise();
}

} // namespace pg
