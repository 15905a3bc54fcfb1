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
#include "services/analytics/AnalyticsManager.h"

namespace pg {

void CameraManager::Place(Camera& camera, float zoom) const {
    Transform& t = camera.Object().GetTransform();
    t.SetLocalPosition(zoom * normalized_);
    // The camera looks back along its set-back direction at the rig, with +z (up the picture) up.
    if (glm::length(normalized_) > 0) t.SetLocalRotation(glm::quatLookAtRH(-glm::normalize(normalized_), Vec3(0, 0, 1)));
}

void CameraManager::PositionCamera() {
    if (cam) Place(*cam, currentZoomLevel_);
}

void CameraManager::LateUpdate(float) {
    if (!cam || !(ViewWidthPerZoom > 0)) return;
    const float distance = glm::length(normalized_);
    if (distance <= 0) return;
    const float halfWidth = std::atan(ViewWidthPerZoom / 2 / distance);
    const float aspect = cam->Aspect() > 0 ? cam->Aspect() : 0.5625f;
    cam->FieldOfView = glm::degrees(2 * std::atan(std::tan(halfWidth) / aspect));
    // As tall a view: its wider image shows a margin beside the picture.
    if (screenshotCamera) screenshotCamera->FieldOfView = cam->FieldOfView;
}

void CameraManager::FitScreenshot(float height, float aspect) {
    if (!screenshotCamera || !(height > 0) || !(aspect > 0)) return;
    const float distance = glm::length(screenshotCamera->Object().GetTransform().LocalPosition() + overview_);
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

float CameraManager::Aspect() const { return cam && cam->Aspect() > 0 ? cam->Aspect() : 0.5625f; }

float CameraManager::FitZone(float zoom, Vec2 size, float cell) const {
    if (!LooksStraightDown() || !(ViewWidthPerZoom > 0)) return zoom;
    const Vec2 band = Band();
    const float margin = cell / 2;
    // Seen across: ViewWidthPerZoom × zoom; up the band: that over the aspect, times its share.
    const float forWidth = (size.x + margin) / ViewWidthPerZoom;
    const float forHeight = (size.y + margin) * Aspect() / ((band.y - band.x) * ViewWidthPerZoom);
    return std::max({zoom, forWidth, forHeight});
}

void CameraManager::Initialize(float startingZoom) {
    zooming_ = 0;
    overview_ = {0, 0, 0};
    Object().GetTransform().SetPosition(overview_);
    normalized_ = {0, CameraOffset.x, CameraOffset.y};
    currentZoomLevel_ = startingZoom;
    zoneZoom_ = 0;
    PositionCamera();
    if (screenshotCamera) Place(*screenshotCamera, startingZoom);
    defaultZoom = startingZoom;
}

float CameraManager::FitOverview(Vec2 size, float cell) {
    if (!LooksStraightDown() || !(ViewWidthPerZoom > 0) || !(defaultZoom > 0)) return defaultZoom;
    const Vec2 band = Band();
    const float tall = size.y + cell / 2;
    auto share = [&](float zoom) { return tall * Aspect() / (ViewWidthPerZoom * zoom); }; // of the screen's height
    float zoom = defaultZoom;
    if (share(zoom) > band.y - band.x) zoom = FitZone(zoom, size, cell);
    const float half = share(zoom) / 2;
    // The picture's middle on the screen (0 bottom, 1 top): the screen's middle when it fits there.
    const float middle = std::clamp(0.5f, band.x + half, std::max(band.x + half, band.y - half));
    overview_ = {0, 0, -(middle - 0.5f) * ViewWidthPerZoom * zoom / Aspect()};
    defaultZoom = currentZoomLevel_ = zoom;
    Object().GetTransform().SetPosition(overview_);
    PositionCamera();
    if (screenshotCamera) {
        // The photograph stays centred on the picture.
        Place(*screenshotCamera, zoom);
        Transform& t = screenshotCamera->Object().GetTransform();
        t.SetLocalPosition(t.LocalPosition() - overview_);
    }
    return zoom;
}

void CameraManager::FocusedGroup(Vec3 p, float zoom, bool instant) {
    pagePosition_ = {p.x, p.y, p.z - 1};
    if (LooksStraightDown() && ViewWidthPerZoom > 0) {
        // The screen's middle shows the rig: off it by as much as the band's middle is.
        const Vec2 band = Band();
        const float viewHeight = ViewWidthPerZoom * zoom / Aspect();
        pagePosition_ = {p.x, p.y, p.z - ((band.x + band.y) / 2 - 0.5f) * viewHeight};
    }
    bandShift_ = pagePosition_.z - p.z;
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
    Object().GetTransform().SetPosition(pagePosition_);
    focusingTween_.Complete(Callbacks::Run);
}

void CameraManager::ZoomToDefault(const std::string& placement, std::function<void()> callback) {
    ++zooming_;
    const Vec3 before = Object().GetTransform().Position();
    TweenPosition(Object(), overview_, TweenOptions(CameraMoveTime).Ease(Ease::InOutQuad));
    if (grid) grid->ShowOrigin(true, CameraMoveTime);
    if (groups) groups->SwapPlenkaAnimation(false, CameraMoveTime / 6);
    const Vec3 away = before - overview_;
    const bool atOrigin = glm::dot(away, away) < 1e-10f;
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
        p.x = std::clamp(p.x, b.X, b.X + b.Width);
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
    if (cam) cam->Object().GetTransform().SetLocalPosition({0, 10000, 0});
}

// ---- zoom button ------------------------------------------------------------------------------

void ZoomButton::SetZoom(bool zoomIn, bool fast) {
    Zoomed = zoomIn;
    const float target = zoomIn ? 0.0f : 1.0f;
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
    return RoundHalfEven(value * float(frames - 1));
}

void ZoomButton::Click() {
    if (Interactable && Active) OnClick.Raise();
}

} // namespace pg
