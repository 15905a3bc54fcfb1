#pragma once
// The zone overview: one film sheet per unfinished zone over the picture, a frame around every
// zone and one around the whole picture. A tap on a sheet opens its zone; the sheet then flies up
// and away while the camera zooms in. While the overview waits, one zone is suggested: its sheet
// lifts a corner and pulses. The film looks different zoomed out and zoomed in and is swapped
// with a short fade. Everything lies in the board plane (world x and z; a rectangle's y is z).
#include "engine/Event.h"
#include "engine/scene/Component.h"
#include "base/Math.h"
#include "engine/tween/Sequence.h"
#include "model/PageArea.h"

#include <random>
#include <vector>

namespace pg {

class IAudioService;
class GridManager;
class CameraManager;
class BoxCollider;
class AudioDevice;
struct AudioClip;

enum class ListTurnAction : std::int32_t { Down = 0, Up = 1, Left = 2, Right = 3 };

// The cone the sheet is curled around at curl time t (0 = flat).
struct PageCurlCone {
    float theta = 1.5707964f; // radians
    float rho = 0;            // degrees
    float apexZ = -15;
    static PageCurlCone At(float t, const PageCurlCone& previous);
    // A rest vertex of the sheet, curled.
    Vec3 Deform(Vec3 v) const;
};

class GroupViewItem : public Component {
public:
    static constexpr float AnimateTime = 0.5f;
    static constexpr float AnimateUpTime = 0.5f;
    // The suggested sheet's curl and blink plays this many times, then rests.
    static constexpr int TipLoops = 2;

    std::int32_t PageIndex = 0;
    Vec2 size{0, 0};
    bool haveDiamonds = false;
    BoxCollider* Collider = nullptr;

    // The sheet's look, read by the overview view.
    float deltaT = 0;           // curl time
    PageCurlCone Cone;
    bool SheetMeshShown = false;
    bool FlatViewShown = true;
    Vec3 FlatViewLocal{0.5f, 0.5f, -0.04f};
    Vec3 PageViewLocal{0, 0, 0};
    bool PageViewActive = true;
    Vec3 PageLocal{0, 0, 0.5f};
    Vec3 PageScale{1, 1, 1};
    float PageYaw = 90;
    Color SheetColor{1, 1, 1, 1};
    Color StartColor{1, 1, 1, 1};
    Color BlinkColor{0.80f, 0.93f, 1.0f, 1};
    Color BlinkStartColor{1, 1, 1, 1};
    // Frame of the zone.
    bool FrameVisible = true;
    Vec2 FrameSize{0, 0};
    bool FrameZoomIn = false;

    void Initialize(bool isNotSmileTutorial);
    void SetActiveCollider(bool active);
    bool ColliderEnabled() const;
    void UpdateFrameSize(bool zoomIn);
    void BlinkAnimation(bool isShow);
    Sequence Animate(ListTurnAction turn);
    void OffView();
    void ResetPosition();
    void Turn(ListTurnAction turn);
    void TurnListDown() { Turn(ListTurnAction::Down); }
    void SetDelta(float delta);
    bool TipAnimating() const { return tipSequence_.Active(); }

private:
    Sequence tipSequence_;
};

class GroupController : public Component {
public:
    static constexpr int DefaultCount = 10;
    static constexpr float FrameWidthZoomIn = 0.05f;
    static constexpr float FrameWidthZoomOut = 0.14285715f;

    Vec2 size{0, 0};
    CameraManager* cameraManager = nullptr;
    // Plays the film's flip when a zone opens (the service honours the sound switch).
    IAudioService* audio = nullptr;
    // The whole-picture frame.
    Vec2 WhiteFrameSize{0, 0};
    float WhiteFrameScale = 1;
    bool WhiteFrameZoomIn = false;
    // Film: which texture and its fade.
    bool PlenkaZoomIn = false;
    float PlenkaAlpha = 1;

    bool SelectionModeOn = false;
    bool Unzoomed = true;
    Event<> OnUnzoomed;
    GroupViewItem* current = nullptr;
    // The overview was touched: the suggested sheet, resting, plays its tip animation again.
    void WakeTip();

    void CreatePool();
    void Initialize(PageArea& area, GridManager& grid, bool isSelectMode, bool isNotSmileTutorial);
    void SetActiveSelectMode(bool isSelect, PageArea& area);
    void SelectLastZone(PageArea& area);
    void ActivatePage(PageInfo& page, ListTurnAction turn, PageArea& area, bool instant);
    GroupViewItem* GetInstance(std::int32_t index);
    GroupViewItem* GetPageByNumber(std::int32_t number) const;
    void UpdateFrameSize(PageArea& area, bool zoomIn);
    void UpdatePlenka(bool zoomIn) { PlenkaZoomIn = zoomIn; }
    void SwapPlenkaAnimation(bool zoomIn, float duration);
    const std::vector<GroupViewItem*>& Pool() const { return pool_; }
    std::size_t PageCount() const { return pageCount_; }
    // Frame visibility of a page's item (the controller hides those of complete zones).
    void SetFrameVisible(std::int32_t pageIndex, bool visible);
    void Seed(unsigned seed) { random_.seed(seed); }

private:
    GroupViewItem& MakeItem(std::int32_t index);
    void SelectClosestZone(PageArea& area, const PageInfo& page);
    void SelectTopLeftZone(PageArea& area);
    void SetUnzoomed(bool value);
    Vec3 PageWorldPosition(const GroupViewItem& item) const;

    std::vector<GroupViewItem*> pool_;
    bool isPoolCreate_ = false;
    std::size_t pageCount_ = 0;
    Sequence plenkaSequence_;
    std::mt19937 random_{7};
};

} // namespace pg
