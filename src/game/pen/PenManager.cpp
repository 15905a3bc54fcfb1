/*
 * Moves the pen over the grid and stamps diamonds of the current number's colour into cells that
 * fit the selected tool. Drags queue points that WalkPath follows cell by cell, while MoveTo,
 * StampHere and Replay go at one place; all stamps meet in OnTriggeredStay, which books the
 * placement, runs the press through AnimatePaint and then uses the tool. Two locks pace this:
 * locked_ covers presses and flights, CollisionLock spaces one stamp from the next, and pressing_
 * marks a lock that comes from a press, during which drags are still queued. SetCurrent must have
 * supplied a colour before a cell can fit.
 */
#include "game/pen/PenManager.h"

#include "base/Log.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectTweens.h"
#include "engine/time/Routines.h"
#include "game/DiamandGameManager.h"
#include "game/grid/GridManager.h"
#include "game/palette/UIColorBar.h"
#include "game/tools/GameToolsManager.h"
#include "services/ApplicationData.h"
#include "services/seams/AudioService.h"

#include <algorithm>
#include <cmath>

namespace pg {

namespace {
std::uint32_t ColorKey(ColorF c) {
    auto b = [](float v) { return std::uint32_t(std::clamp(std::lround(v * 255.0f), 0l, 255l)); };
    return b(c.R) << 24 | b(c.G) << 16 | b(c.B) << 8 | b(c.A);
}
} // namespace

// Raises OnUnlocked on each call with false, even when the pen was not locked.
void PenManager::SetLocked(bool locked) {
    locked_ = locked;
    if (!locked) OnUnlocked.Raise();
}

Vec3 PenManager::Position() const { return Object().GetTransform().Position(); }
void PenManager::SetPosition(Vec3 p) { Object().GetTransform().SetPosition(p); }

// Where the pen will come to rest: the end of a running move, else its present place. moveTarget_
// counts only while moveTween_ is active, so a stale target does no harm.
Vec3 PenManager::Destination() const { return moveTween_.Active() ? moveTarget_ : Position(); }

void PenManager::SetBodyActive(bool active) {
    bodyActive_ = active;
    if (Body) Body->SetActive(active);
}

void PenManager::StopMoves() {
    GetWorld().Tweens().KillTarget(&Object().GetTransform());
    moveTween_.Kill();
    flightSequence_.Kill();
}

// Drops the queued points, so the next MoveBy starts afresh from Destination(). Moves that take
// the pen elsewhere call this first, or the old drag would pull it back.
void PenManager::LeavePath() {
    path_.clear();
    onPath_ = false;
}

void PenManager::StopTweens() {
    StopMoves();
    Log::Info("[pen] stop tweens");
}

// Ends a flight, clearing both locks and Hidden. The event goes out after locked_ and Hidden are
// cleared but before CollisionLock is.
void PenManager::Release() {
    locked_ = false;
    Hidden = false;
    OnUnlocked.Raise();
    CollisionLock = false;
}

// ---- set-up -----------------------------------------------------------------------------------

void PenManager::Initialize() {
    LeavePath();
    RotateRange = 5;
    ScaleRangeMin = 0.9f;
    ScaleRangeMax = 1;
    // Stopped before the position is set, or a running move would carry the pen off the start
    // again.
    StopMoves();
    SetPosition(startPosition);
    locked_ = false;
    CreatePool();
    materialsPool_.clear();
}

void PenManager::ResetPool() {
    if (gridManager) gridManager->ClearDiamonds();
}

int PenManager::GetDiamandInst() {
    // The distribution includes both ends, hence the count minus one below; a count of 0 would
    // give it an invalid range, so that case leaves here.
    if (DiamondModelCount <= 1) return 0;
    return std::uniform_int_distribution<int>(0, DiamondModelCount - 1)(random_);
}

// Steps the smoothness down as the colour darkens, with darkness being 1 minus the weighted
// brightness. White has darkness 0 and gets 0.8; pure green has 1 - 0.587 = 0.413 and gets 0.5;
// pure red has 0.701 and gets 0.4.
float PenManager::Smoothness(ColorF c) {
    const float darkness = 1 - (0.299f * c.R + 0.587f * c.G + 0.114f * c.B);
    if (darkness < 0.2f) return 0.8f;
    if (darkness < 0.3f) return 0.6f;
    if (darkness < 0.7f) return 0.5f;
    return 0.4f;
}

float PenManager::MaterialSmoothness(ColorF color) {
    // A new key goes in with a placeholder 0 that is filled at once, so Smoothness runs once per
    // key until Initialize clears the pool.
    auto [it, added] = materialsPool_.try_emplace(ColorKey(color), 0.0f);
    if (added) it->second = Smoothness(color);
    return it->second;
}

void PenManager::SubsctibeGameTools() {
    // Without tools the flag stays unset, so a later call can still subscribe; once linked,
    // further calls do nothing.
    if (subscribed_ || !tools) return;
    subscribed_ = true;
    toolLink_ = tools->SelectionUpdate.Add([this](GameTool&, GameTool&, bool) { SetActiveDiamondsGO(); });
}

// The link's callback holds this object's pointer, so it must be cut before the object goes.
void PenManager::OnDestroy() { toolLink_.Disconnect(); }

// ---- preview ----------------------------------------------------------------------------------

void PenManager::SetCurrent(const ColorItemInfo* info) {
    // Kept as a pointer, so the info must outlive its use here. With null the preview stays hidden
    // and no cell fits, because FittingCells needs a current number.
    currentInfo_ = info;
    SetNonActiveDiamondsGO();
    if (!info) return;
    preview_.Model = info->DiamandModel;
    preview_.Color = info->DiamandColor;
    // The result is not needed yet; the call fills the cache before the first stamp asks for it.
    MaterialSmoothness(info->DiamandColor);
    SetActiveDiamondsGO();
    ringColor_ = info->DiamandColor;
}

// Shapes the preview after the selected tool: the centre alone, or with left and right, or with
// top and bottom neighbours. It runs on a colour change, on a tool change and once a press has
// risen again.
void PenManager::SetActiveDiamondsGO() {
    if (!currentInfo_) return;
    const GameToolType tool = tools ? tools->Selected().ToolType() : GameToolType::Single;
    preview_.Shown = true;
    preview_.Main = true;
    preview_.Left = preview_.Right = tool == GameToolType::TripleHorizontal;
    preview_.Top = preview_.Bottom = tool == GameToolType::TripleVerctical;
    preview_.TripleTip = tool != GameToolType::Single;
    preview_.TipAngle = tool == GameToolType::TripleVerctical ? 90.0f : 0.0f;
}

void PenManager::SetNonActiveDiamondsGO() {
    preview_.Shown = false;
    preview_.Main = preview_.Left = preview_.Right = preview_.Top = preview_.Bottom = false;
}

// ---- moves ------------------------------------------------------------------------------------

void PenManager::MoveBy(Vec3 delta, bool) {
    // Away, or flying in or back: the finger has nothing to move. During a press it is queued.
    if (Hidden || (locked_ && !pressing_)) return;
    if (!onPath_) {
        path_.clear();
        pathAt_ = Destination();
        onPath_ = true;
    }
    // Each delta adds to the last queued point, not to the pen's place, so moves made during a
    // press are not lost. From x = 2 with MoveSpeedBy at 1, deltas of 0.3 and 0.4 queue 2.3 and
    // then 2.7.
    const Vec3 base = path_.empty() ? pathAt_ : path_.back();
    path_.push_back({base.x + delta.x * MoveSpeedBy, 0, base.z + delta.z * MoveSpeedBy});
    WalkPath();
}

// The cells a stamp at this point would fill, or none at all: a triple tool needs all three to
// exist, be unfinished and carry the current number. The centre comes first, and callers rely on
// nodes[0] being it. gridManager must be set.
std::vector<Node*> PenManager::FittingCells(Vec3 point) const {
    std::vector<Node*> nodes;
    std::size_t required = 1;
    const GameToolType tool = tools ? tools->Selected().ToolType() : GameToolType::Single;
    auto take = [&](int dx, int dy) {
        Node* node = gridManager->CheckNodeOffset(point, dx, dy);
        if (node && !node->isComplete && currentInfo_ && node->Number == currentInfo_->Number) nodes.push_back(node);
    };
    take(0, 0);
    if (tool == GameToolType::TripleHorizontal) {
        required = 3;
        take(-1, 0);
        take(1, 0);
    } else if (tool == GameToolType::TripleVerctical) {
        required = 3;
        take(0, -1);
        take(0, 1);
    }
    // The centre cell must be among them, first.
    if (nodes.size() == required) {
        auto [cx, cy] = gridManager->GetIndexNode(point);
        if (nodes[0]->X == cx && nodes[0]->Y == cy) return nodes;
    }
    return {};
}

void PenManager::Glide(Vec3 target) {
    const float d = glm::distance(Position(), target);
    // Time follows distance but stays within the two limits, so a tiny step is not instant and a
    // long one does not drag.
    const float time = std::clamp(d / MoveSpeed, MoveSpeedMin, MoveSpeedMax);
    moveTarget_ = target;
    GetWorld().Tweens().KillTarget(&Object().GetTransform());
    moveTween_ = TweenPosition(Object(), target, TweenOptions(time).Ease(Ease::OutQuad));
}

// Follows the queued segments through every cell they cross, so a fast drag does not skip cells
// between two points. It stops at the first cell that fits and stamps it; the rest of the queue
// stays, and Update resumes it once both locks are clear.
void PenManager::WalkPath() {
    if (path_.empty()) return;
    if (Hidden || !DiamandGameManager::runtime || !gridManager) {
        path_.clear();
        return;
    }
    if (locked_ || CollisionLock) return; // a press: the path waits for it
    bool walked = false;
    while (!path_.empty()) {
        const Vec3 from = pathAt_, to = path_.front();
        // The cells the segment crosses, in order (cell (i, j) is the unit square about (i, j)).
        const Vec2 a = gridManager->CellSpace(from) + Vec2(0.5f), b = gridManager->CellSpace(to) + Vec2(0.5f);
        int i = int(std::floor(a.x)), j = int(std::floor(a.y));
        const int iEnd = int(std::floor(b.x)), jEnd = int(std::floor(b.y));
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        const int si = dx > 0 ? 1 : dx < 0 ? -1 : 0, sj = dy > 0 ? 1 : dy < 0 ? -1 : 0;
        constexpr double never = 1e30;
        // The fraction of the segment at which it first meets a cell border on each axis; stepX
        // and stepY are the fractions between later borders. From a.x = 0.5 to b.x = 2.5, dx is 2,
        // so nextX is 0.25 and stepX 0.5: borders at 0.25 and 0.75. An axis without movement gets
        // a value that is never reached first.
        double nextX = si > 0 ? (i + 1 - a.x) / dx : si < 0 ? (a.x - i) / -dx : never;
        double nextY = sj > 0 ? (j + 1 - a.y) / dy : sj < 0 ? (a.y - j) / -dy : never;
        const double stepX = si ? 1 / std::abs(dx) : never, stepY = sj ? 1 / std::abs(dy) : never;
        double t = 0;
        // The count is the number of cells on such a walk, so the loop ends even if rounding makes
        // it miss the end cell.
        for (int steps = std::abs(iEnd - i) + std::abs(jEnd - j) + 1; steps > 0; --steps) {
            const Vec3 centre = gridManager->GetPosition(i, j);
            const Vec3 onPlane{centre.x, 0, centre.z};
            std::vector<Node*> nodes = FittingCells(onPlane);
            if (!nodes.empty() && (!CanStampAt || CanStampAt(onPlane))) {
                // Remembers where the segment entered this cell, with the segment's end still
                // queued, so the walk goes on from here after the press. The stamped cell is
                // complete by then and does not fit again.
                pathAt_ = from + (to - from) * float(t);
                OnTriggeredStay(*nodes[0], nodes, true);
                return;
            }
            if (i == iEnd && j == jEnd) break;
            if (nextX < nextY) {
                t = nextX;
                nextX += stepX;
                i += si;
            } else {
                t = nextY;
                nextY += stepY;
                j += sj;
            }
            if (t > 1) break;
        }
        pathAt_ = to;
        path_.pop_front();
        walked = true;
    }
    // One glide to the last point reached serves all segments walked in this call. When a cell was
    // stamped the press moves the pen instead.
    if (walked) Glide(pathAt_);
}

void PenManager::Update(float) {
    if (!path_.empty()) WalkPath();
}

// Stamps at the point if cells fit there, else glides to it. Unlike a drag, it does not try the
// cells on the way.
void PenManager::MoveTo(Vec3 point) {
    if (locked_ || Hidden || !DiamandGameManager::runtime || CollisionLock || !gridManager) return;
    path_.clear();
    onPath_ = false;
    if (std::vector<Node*> nodes = FittingCells(point); !nodes.empty() && (!CanStampAt || CanStampAt(point))) {
        OnTriggeredStay(*nodes[0], nodes, true);
        return;
    }
    Glide({point.x, 0, point.z});
}

// Moves without stamping, also during a press, and reports whether the move was accepted.
bool PenManager::StepTo(Vec3 point) {
    if (Hidden || (locked_ && !pressing_) || !gridManager) return false;
    LeavePath();
    Glide({point.x, 0, point.z});
    return true;
}

bool PenManager::StampHere() {
    if (locked_ || Hidden || CollisionLock || !DiamandGameManager::runtime || !gridManager) return false;
    // Aims at the end of a running glide, so a stamp asked for in mid-move lands where the pen is
    // heading.
    const Vec3 at = Destination();
    const Vec3 point{at.x, 0, at.z};
    std::vector<Node*> nodes = FittingCells(point);
    if (nodes.empty() || (CanStampAt && !CanStampAt(point))) return false;
    LeavePath();
    OnTriggeredStay(*nodes[0], nodes, true);
    return true;
}

// ---- stamping ---------------------------------------------------------------------------------

void PenManager::OnTriggeredStay(Node& center, std::vector<Node*> nodes, bool checkLocks,
                                 std::optional<GameToolType> replayed) {
    if (checkLocks && (locked_ || CollisionLock)) return;
    DiamandGameManager* game = DiamandGameManager::runtime;
    // A replayed tool takes precedence over the selected one, so a replay is counted and spent
    // under the tool it was made with.
    const GameToolType tool = replayed ? *replayed : tools ? tools->Selected().ToolType() : GameToolType::Single;
    if (game) {
        game->BeginPlacement(nodes, tool, replayed.has_value());
        if (ImageProgressData* record = game->GetCurrentProgressData()) {
            // Stamps are counted once per press, not per cell: a triple that fills three cells
            // adds one here, one for the zone and one in each of the number's two tallies.
            record->GetStampsAmount().Increment(tool);
            const PageInfo* page = game->Model().PageArea.CurrentPage();
            ZoneStamps& zone = record->GetZoneStamps(page ? page->Index : 0);
            zone.stamps.Increment(tool);
            const std::int32_t number = colorBar ? colorBar->SelectIndex : (currentInfo_ ? currentInfo_->Number : 0);
            zone.GetNumberStamps(number).Increment(tool);
            zone.GetNumberTempStamps(number).Increment(tool);
        }
    }
    // The earlier press must finish before the new one begins, since its callback unlocks the pen
    // and would otherwise cut into the new press's lock.
    if (animateSequence_.Active()) animateSequence_.Complete(Callbacks::Run);
    AnimatePaint(center, nodes);
    if (tools) {
        GameTool& used = replayed ? tools->Tool(tool) : tools->Selected();
        const std::int32_t before = used.Count();
        used.Use();
        // The count is compared around Use() to tell the game whether this placement spent a tool.
        // BeginPlacement and EndPlacement bracket the painting.
        if (game) game->EndPlacement(used.Count() < before);
    } else if (game) {
        game->EndPlacement(false);
    }
}

// Stamps the given cells with the given tool regardless of the locks. The first node must be the
// centre.
void PenManager::Replay(const std::vector<Node*>& nodes, GameToolType tool) {
    if (nodes.empty()) return;
    LeavePath();
    OnTriggeredStay(*nodes[0], nodes, false, tool);
}

// Jumps the press to its end with its callbacks, so the pen is unlocked and the preview is back.
// CollisionLock has its own timer and is not touched.
void PenManager::FinishPress() {
    if (animateSequence_.Active()) animateSequence_.Complete(Callbacks::Run);
}

bool PenManager::FlyTo(Vec3 point) {
    if (Hidden || IsGroupSelectMode || (locked_ && !pressing_)) return false;
    FinishPress();
    LeavePath();
    Glide({point.x, 0, point.z});
    return true;
}

void PenManager::AnimatePaint(Node& center, const std::vector<Node*>& nodes) {
    // The locks are set before the diamonds are laid, because listeners called from PlaceDiamonds
    // could otherwise start another stamp.
    CollisionLock = true;
    locked_ = true;
    pressing_ = true;
    StopMoves();
    World& world = GetWorld();
    const Vec3 c = gridManager->GetPosition(center.X, center.Y);
    const Vec3 onPlane{c.x, 0, c.z};
    if (glm::distance(Position(), onPlane) > 0.08f) {
        moveTarget_ = onPlane;
        moveTween_ = TweenPosition(Object(), onPlane, TweenOptions(SpeedLead).Ease(Ease::OutQuad));
    }
    // The diamonds land in the frame of the move that made them; the press is the look of it.
    PlaceDiamonds(nodes);

    auto down = world.Tweens().FromTo<float>([this](const float& v) { press_ = v; }, 0.0f, 1.0f,
                                             TweenOptions(SpeedLead).Owner(Object().Token()));
    auto up = world.Tweens().FromTo<float>([this](const float& v) { press_ = v; }, 1.0f, 0.0f,
                                           TweenOptions(SpeedLead).Owner(Object().Token()));
    animateSequence_ = world.Tweens().CreateSequence(TweenOptions().Owner(Object().Token()));
    animateSequence_.Append(down)
        .AppendInterval(LeadDownLockTime)
        .AppendCallback([this] {
            // Cleared before SetLocked, whose event should find the press over. The pen is free
            // here, before it rises, so queued drags need not wait for the whole animation.
            pressing_ = false;
            SetLocked(false);
        })
        .Append(up)
        .AppendCallback([this] { SetActiveDiamondsGO(); })
        .AppendInterval(LeadLockTime);
    // An older timer left running would clear CollisionLock too early for this press. The next
    // stamp waits for both locks: the later of SpeedLead + LeadDownLockTime and LeadLockTime.
    collisionSequence_.Kill();
    collisionSequence_ = world.Tweens().CreateSequence(TweenOptions().Owner(Object().Token()));
    collisionSequence_.AppendInterval(LeadLockTime).AppendCallback([this] { CollisionLock = false; });
}

void PenManager::PlaceDiamonds(const std::vector<Node*>& nodes) {
    DiamandGameManager* game = DiamandGameManager::runtime;
    // Read once, so a listener of OnUseColor that changes the current colour does not alter the
    // remaining cells of this stamp.
    const ColorItemInfo* info = currentInfo_;
    if (!info || !game) return;
    ColorF last = info->DiamandColor;
    for (Node* node : nodes) {
        // Completion is kept both in the model and on the grid's node, and the two must change
        // together; FittingCells reads the node's flag.
        game->Model().Cell(node->X, node->Y).isComplete = true;
        node->SetComplete(true);
        std::uniform_real_distribution<float> yaw(-RotateRange, RotateRange), scale(ScaleRangeMin, ScaleRangeMax);
        gridManager->LayDiamond(node->X, node->Y, *info, yaw(random_), scale(random_), MaterialSmoothness(info->DiamandColor),
                                true);
        last = info->DiamandColor;
        OnUseColor.Raise(*node);
    }
    SetNonActiveDiamondsGO();
    if (audio) {
        audio->Play(SoundId::Place);
        if (appData && appData->VibroEnabled.Value()) audio->VibrateLight();
    }
    if (!nodes.empty()) gridManager->PlayPutEffect(gridManager->GetPosition(nodes.back()->X, nodes.back()->Y), last);
    game->SendAppGameDiamondFirst();
    OnUnlocked.Raise();
}

// Lays a diamond with the same random turn and scale as a stamp, but marks nothing complete,
// counts nothing and starts no press.
void PenManager::ColoredNode(int x, int y, const ColorItemInfo& itemInfo) {
    if (!gridManager) return;
    std::uniform_real_distribution<float> yaw(-RotateRange, RotateRange), scale(ScaleRangeMin, ScaleRangeMax);
    gridManager->LayDiamond(x, y, itemInfo, yaw(random_), scale(random_), MaterialSmoothness(itemInfo.DiamandColor), false);
}

// Stamps one cell without checking the locks or whether its number fits.
void PenManager::SetNode(Node& node) { OnTriggeredStay(node, {&node}, false); }

// Waits for both locks, stamps, then waits for that press's locks, so a caller awaiting these in
// turn gets one stamp after another. The node must live until the task ends.
Task<> PenManager::PublicOnTriggeredStay(Node& node) {
    auto busy = [this] { return locked_ || CollisionLock; };
    co_await WaitWhile(busy);
    SetNode(node);
    co_await WaitWhile(busy);
}

// ---- flights ----------------------------------------------------------------------------------

void PenManager::MoveToPagePosition(Vec3 point, bool instant) {
    if (IsGroupSelectMode) return;
    LeavePath();
    Vec3 p = Position();
    // Only x jumps to the target at once, so the later flight runs along y and z alone.
    SetPosition({point.x, p.y, p.z});
    locked_ = true;
    CollisionLock = true;
    StopMoves();
    LastPagePosition = {point.x, 0, point.z};
    const Vec3 target = LastPagePosition;
    World& world = GetWorld();
    flightSequence_ = world.Tweens().CreateSequence(TweenOptions().Owner(Object().Token()));
    // Queued ahead of the instant branch, so the body is switched on after 0.9 s either way. The
    // flight starts then too and lasts 0.8 s, arriving at 1.7 s.
    flightSequence_.InsertCallback(0.9, [this] { SetBodyActive(true); });
    if (instant) {
        SetPosition(target);
        Release();
        return;
    }
    moveTarget_ = target;
    auto fly = TweenPosition(Object(), target, TweenOptions(0.8).Ease(Ease::OutQuad));
    fly.OnComplete([this] { Release(); });
    flightSequence_.Insert(0.9, fly);
}

void PenManager::MoveToStartPosition() {
    if (!IsGroupSelectMode) MoveToPagePosition(startPosition, false);
}

void PenManager::SetGroupSelectPosition(bool isSelectMode) {
    // Set before the moves below: MoveToStartPosition does nothing while the flag is on.
    IsGroupSelectMode = isSelectMode;
    if (isSelectMode) Hide(MoveToStartPositonTime * 0.5f);
    else MoveToStartPosition();
}

// Lifts the pen 100 units straight up and switches its body off at the end. A negative time means
// the default duration.
void PenManager::Hide(float time) {
    LeavePath();
    StopMoves();
    locked_ = true;
    Hidden = true;
    if (time < 0) time = MoveToStartPositonTime;
    moveTarget_ = Position() + Vec3(0, 100, 0);
    moveTween_ = TweenPosition(Object(), moveTarget_, TweenOptions(time).Ease(Ease::InCirc));
    moveTween_.OnComplete([this] {
        Release();
        SetBodyActive(false);
    });
}

// Brings the pen back to the last page position; Release on arrival clears the locks still held.
void PenManager::Show(float time) {
    LeavePath();
    StopMoves();
    SetBodyActive(true);
    if (time < 0) time = MoveToStartPositonTime;
    moveTarget_ = LastPagePosition;
    moveTween_ = TweenPosition(Object(), LastPagePosition, TweenOptions(time).Ease(Ease::OutQuad));
    moveTween_.OnComplete([this] { Release(); });
}

// Locks the pen for a 0.3 s move to the border. LastPagePosition is left alone, so a later Show
// still returns to the page's place.
void PenManager::MoveToPageBorder(Vec3 boarderPos) {
    LeavePath();
    StopMoves();
    locked_ = true;
    CollisionLock = true;
    moveTarget_ = boarderPos;
    moveTween_ = TweenPosition(Object(), boarderPos, TweenOptions(0.3).Ease(Ease::OutQuad));
    moveTween_.OnComplete([this] {
        SetLocked(false);
        CollisionLock = false;
    });
}

} // namespace pg
