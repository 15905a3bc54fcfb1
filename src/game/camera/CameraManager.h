#pragma once
// The camera rig of the painting screen: the rig's position is the point the view is centred on
// and the game camera, its child, is set back from it along a fixed direction by a distance
// proportional to the zoom. Flying into a zone moves the rig over the zone and tweens the zoom;
// returning to the overview moves it back to the origin and tweens the zoom to its default.
#include "engine/Event.h"
#include "engine/scene/Component.h"
#include "base/Math.h"
#include "engine/tween/Sequence.h"
#include "model/PageInfo.h"

#include <array>
#include <functional>
#include <string>

namespace pg {

class Camera;
class GridManager;
class GroupController;
class AnalyticsManager;

class CameraManager : public Component {
public:
    Vec2 CameraOffset{10, 14};
    float CameraMoveTime = 1;
    float defaultZoom = 1;
    Camera* cam = nullptr;
    // Photographs the finished picture for the win window from where the overview was seen when
    // the picture opened; it draws only when asked to (kept disabled).
    Camera* screenshotCamera = nullptr;
    GridManager* grid = nullptr;
    GroupController* groups = nullptr;
    AnalyticsManager* analytics = nullptr;
    // World units seen across the screen per unit of zoom (the camera's field of view follows it).
    float ViewWidthPerZoom = 0;
    // The stretch of the screen the board is seen in, between the panels over it: its bottom and
    // top as shares of the screen's height from the bottom. Unset: the whole screen.
    std::function<Vec2()> FreeBand;
    // The same across: its left and right edges as shares of the screen's width (unset: all of it).
    std::function<Vec2()> FreeBandX;
    // A part of the screen the overview keeps the picture clear of (the zoom button in its
    // corner), as WorldToScreenPoint gives it; unset or empty: none. The overview is then seen from
    // just far enough off that the picture's right edge or its bottom clears it, whichever keeps
    // the picture larger.
    std::function<Rect()> KeepClear;
    // A camera looking straight down shows a zone inside the free band: FitZone raises a zone's
    // zoom until the zone (size in world units, with a quarter of `cell` around it) fits the band,
    // and a zone flight centres the zone on the band.
    float FitZone(float zoom, Vec2 size, float cell) const;

    void Initialize(float startingZoom);
    // The overview shows the whole picture (size in world units, with a quarter of `cell` around
    // it) inside the free band: its zoom is the starting one or farther (a picture too tall for the
    // band is seen from farther off), and it stays at the screen's middle when it fits there.
    void FitOverview(Vec2 size, float cell);
    // The overview's zoom for the current screen and band, and where the rig stands for it (the
    // band's middle over the picture's).
    float OverviewZoom() const;
    Vec3 OverviewPosition() const;
    void FocusedGroup(Vec3 pagePosition, float zoom, bool instant);
    // The open zone as FitZone fits it (its own zoom, size and cell): when the screen or the band
    // changes shape (a resize, the panels moving), the view fits the zone again about its middle,
    // or the overview again, at once.
    void KeepZoneFitted(float zoneZoom, Vec2 size, float cell);
    void ZoomToDefault(const std::string& placement, std::function<void()> callback);
    void NoKillFocus() { setNoKillFocus_ = true; }
    void KillFocus();
    void StopTweens();
    void LookToVoid();
    void PositionCamera();
    // Before a photograph into an image `aspect` wide per unit of height, whose middle square is
    // kept: the screenshot camera's view opens up (never narrows) until that square holds
    // `height` world units of the board about the rig, so a picture taller than wide keeps its
    // top and bottom.
    void FitScreenshot(float height, float aspect);
    // The player's own zoom inside a zone (wheel, pinch): above 1 brings the board closer; kept
    // between MinZoom and the farther of the overview's and the zone's zoom; ignored during a flight.
    void ZoomBy(float factor);
    float MinZoom = 0.35f;
    // Closer than the open zone's own view (the player zoomed in), with no flight running.
    bool ZoomedIn() const;
    // Where the middle of the view may be taken while zoomed in (the zone and its neighbours, on
    // the board plane); the controller sets it when a zone opens.
    SurfaceRect PanBounds;
    // Moves the view over the board while zoomed in, kept within PanBounds.
    void PanBy(Vec3 worldDelta);
    // The board point in the middle of the free band, and a pan that brings `point` there.
    Vec3 ViewCentre() const;
    void PanTo(Vec3 point);

    int zooming() const { return zooming_; }
    float CurrentZoomLevel() const { return currentZoomLevel_; }
    Vec3 NormalizedCameraPosition() const { return normalized_; }
    Vec3 PagePosition() const { return pagePosition_; }

protected:
    void LateUpdate(float dt) override;

private:
    // Sets a camera back from the rig by `zoom`, looking at it.
    void Place(Camera& camera, float zoom) const;
    bool LooksStraightDown() const { return normalized_.z == 0 && normalized_.x == 0 && normalized_.y > 0; }
    Vec2 Band() const;
    Vec2 BandX() const;
    float Aspect() const;
    // Where the rig stands for the overview at a zoom, and the zoom raised (never lowered) until
    // the picture keeps clear of KeepClear.
    Vec3 OverviewPositionFor(float zoom) const;
    float KeptClear(float zoom) const;

    // Fits the view again when the screen's aspect or the band changed since the last fit.
    void RefitOnResize();

    Vec3 normalized_{0, 10, 14};
    float startZoom_ = 1;
    Vec2 overviewSize_{0, 0};
    float overviewCell_ = 0;
    bool zoneOpen_ = false;
    Vec3 zoneCentre_{0, 0, 0};
    float zoneBaseZoom_ = 0;
    Vec2 zoneSize_{0, 0};
    float zoneCell_ = 0;
    // The screen's aspect and the bands (up, then across) the view was last fitted for.
    std::array<float, 5> fittedFor_{};
    std::array<float, 5> FitKey() const;
    float currentZoomLevel_ = 1;
    Vec3 pagePosition_{0, 0, 0};
    // The rig stands this far from the middle of the view (the free band's offset, up and across).
    float bandShift_ = 0;
    float bandShiftX_ = 0;
    float zoneZoom_ = 0;
    int zooming_ = 0;
    bool setNoKillFocus_ = false;
    Sequence focusingTween_;
    Tween focusedSeq_;
    Tween backZoom_;
};

// The button that switches between the overview and the zone, with the progress of the picture
// or zone around it and an icon that turns between the two looks.
class ZoomButton : public Component {
public:
    bool Zoomed = false;
    float Progress = 0;
    // 0: the zone look, 1: the overview look.
    float IconValue = 1;
    bool Interactable = true;
    bool Active = false;
    Event<> OnClick;

    void SetZoom(bool zoomIn, bool fast);
    void SetProgress(float progress) { Progress = progress; }
    void SetActive(bool active);
    void SetInteractable(bool interactable) { Interactable = interactable; }
    // Index of the icon frame shown out of `frames`.
    static int FrameIndex(float value, int frames);
    void Click();

private:
    Tween iconTween_;
};

} // namespace pg
