#pragma once
// The stamp (pen) that hovers over the open zone and puts diamonds on cells. The touch panel moves
// it with the finger; at every move it looks at the cells the selected tool covers under it, and
// when they all carry the selected number and are empty it stamps: the diamonds land on those
// cells, the counters go up and the controller hears of every cell (OnUseColor). Cells that do not
// fit are passed over. It also shows a preview of the diamonds it holds, flies in and out when
// zones open and close, and keeps the diamonds that lie on the picture (in the grid view's state).
#include "engine/Event.h"
#include "engine/scene/Component.h"
#include "base/Math.h"
#include "engine/time/Task.h"
#include "engine/tween/Sequence.h"
#include "model/GameToolType.h"
#include "model/ImageViewInfo.h"

#include <functional>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace pg {

class IAudioService;
class GridManager;
class GameToolsManager;
class UIColorBar;
class ApplicationData;
struct AudioClip;
struct Node;

class PenManager : public Component {
public:
    // Tuning (initial values of the component; the game scene sets its own).
    float SpeedLead = 0.5f;
    float LeadLockTime = 0.07f;
    float LeadDownLockTime = 0.01f;
    float MoveSpeed = 0.1f;
    float MoveSpeedMin = 0.01f;
    float MoveSpeedMax = 0.12f;
    float MoveSpeedBy = 0.5f;
    float MoveToStartPositonTime = 1.4f;
    float placePos = 0.35f;
    Vec3 startPosition{0, 160, 0};
    float toCamera = 14.75f;
    float RotateRange = 5, ScaleRangeMin = 0.9f, ScaleRangeMax = 1;
    int DiamondModelCount = 4;

    // Collaborators (set by the scene).
    GridManager* gridManager = nullptr;
    GameToolsManager* tools = nullptr;
    UIColorBar* colorBar = nullptr;
    ApplicationData* appData = nullptr;
    // The stamp part (pressed down on a stamp) and the pen's body (hidden when away).
    GameObject* Lead = nullptr;
    GameObject* Body = nullptr;
    // The placement sound and pulse (the audio service honours the sound switch; the pulse is
    // given only while vibration is switched on).
    IAudioService* audio = nullptr;

    // State.
    bool Locked() const { return locked_; }
    void SetLocked(bool locked);
    bool Hidden = false;
    bool CollisionLock = false;
    bool IsGroupSelectMode = false;
    Vec3 LastPagePosition{0, 0, 0};
    const ColorItemInfo* CurrentInfo() const { return currentInfo_; }

    // Preview: which diamonds hang in the pen.
    struct Preview {
        bool Shown = false;
        bool Main = false, Left = false, Right = false, Top = false, Bottom = false;
        bool TripleTip = false;
        float TipAngle = 0;
        ColorF Color{1, 1, 1, 1};
        std::int32_t Model = 0;
    };
    const Preview& GetPreview() const { return preview_; }
    ColorF RingColor() const { return ringColor_; }

    Event<Node&> OnUseColor;
    Event<> OnUnlocked;

    void Initialize();
    void CreatePool() {}
    void ResetPool();
    int GetDiamandInst();
    void SetCurrent(const ColorItemInfo* info);
    void SubsctibeGameTools();

    // The finger's movement: queued as a path that the pen walks at its own pace, stamping every
    // fitting cell the path crosses in order (a press locks the pen for a moment, the path waits
    // meanwhile), so a fast swipe loses no cell and the pen ends where the finger went. Dropped
    // while the pen is away or flying.
    void MoveBy(Vec3 delta, bool isFirstMove);
    void MoveTo(Vec3 moveTo);
    // The keyboard's and the gamepad's pen: glides to a point without stamping (false while the
    // pen is away or flying), and stamps the cells under it when they fit (false when nothing
    // fits or the pen is busy).
    bool StepTo(Vec3 point);
    bool StampHere();
    // Part of the finger's path is still to be walked.
    bool PathPending() const { return !path_.empty(); }
    // Whether a cell (at its surface point) may take a stamp: one the player cannot see, under
    // the interface or off the screen, never does. Unset: every cell may.
    std::function<bool(Vec3)> CanStampAt;
    void MoveToPagePosition(Vec3 moveTo, bool instant);
    void MoveToStartPosition();
    void MoveToPageBorder(Vec3 boarderPos);
    void SetGroupSelectPosition(bool isSelectMode);
    void Hide(float time);
    void Show(float time);
    void StopTweens();

    // A diamond for a cell that was already filled when the picture opened.
    void ColoredNode(int x, int y, const ColorItemInfo& itemInfo);
    // Developer stamping of one cell: without the lock test, and waiting for the locks.
    void SetNode(Node& node);
    Task<> PublicOnTriggeredStay(Node& node);
    // Stamps the given cells again with the given tool (a redo), as the finger would.
    void Replay(const std::vector<Node*>& nodes, GameToolType tool);
    // Ends a running press at once (its diamonds are already down).
    void FinishPress();
    // Glides to a point of the open zone without stamping (a hint); false while the pen is away
    // or flying.
    bool FlyTo(Vec3 point);

    void SetActiveDiamondsGO();
    void SetNonActiveDiamondsGO();

    // Smoothness of a diamond material of that colour (darker colours shine less).
    static float Smoothness(ColorF color);
    float MaterialSmoothness(ColorF color);

    // Where the pen is heading (its position when it is not gliding).
    Vec3 Destination() const;
    bool BodyActive() const { return bodyActive_; }
    // 0 at rest, 1 pressed down.
    float PressAmount() const { return press_; }

protected:
    void Update(float dt) override;
    void OnDestroy() override;

private:
    // The cells the selected tool covers at a point (centre first) when they all fit; else empty.
    std::vector<Node*> FittingCells(Vec3 point) const;
    // Walks the queued path until a stamp locks the pen or the path is done.
    void WalkPath();
    // Glides to a point without stamping.
    void Glide(Vec3 target);
    // Forgets the finger's path (a flight takes the pen).
    void LeavePath();
    void OnTriggeredStay(Node& center, std::vector<Node*> nodes, bool checkLocks,
                         std::optional<GameToolType> tool = std::nullopt);
    void AnimatePaint(Node& center, const std::vector<Node*>& nodes);
    void PlaceDiamonds(const std::vector<Node*>& nodes);
    void Release();
    void StopMoves();
    void SetBodyActive(bool active);
    Vec3 Position() const;
    void SetPosition(Vec3 p);

    bool locked_ = false;
    bool bodyActive_ = true;
    const ColorItemInfo* currentInfo_ = nullptr;
    Preview preview_;
    ColorF ringColor_{1, 1, 1, 1};
    float press_ = 0;
    Vec3 moveTarget_{0, 0, 0};
    // The finger's path not walked yet, from pathAt_ (the point of the path reached so far).
    std::deque<Vec3> path_;
    Vec3 pathAt_{0, 0, 0};
    bool onPath_ = false;
    // A stamp's press is running (moves are queued meanwhile, not dropped).
    bool pressing_ = false;
    Tween moveTween_;
    Tween leadTween_;
    Sequence animateSequence_;
    Sequence collisionSequence_;
    Sequence flightSequence_;
    std::map<std::uint32_t, float> materialsPool_;
    std::mt19937 random_{12345};
    bool subscribed_ = false;
    Connection toolLink_;
};

} // namespace pg
