/*
 * Covers the zones of the overview with pooled sheets, keeps one of them current, and peels a
 * sheet off when its zone is opened. Initialize sizes and places the sheets, then
 * SetActiveSelectMode switches their colliders and chooses the current one, whose corner curls and
 * blinks as a tip. ActivatePage stops that tip and ends the selection. The animations are tweens
 * that write plain fields of the item, so a new one has to stop the old one before it takes over
 * those fields.
 */
#include "game/overview/GroupController.h"

#include "engine/World.h"
#include "engine/render/Physics.h"
#include "engine/scene/GameObject.h"
#include "game/camera/CameraManager.h"
#include "game/grid/GridManager.h"
#include "services/seams/AudioService.h"

#include <cmath>

namespace pg {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kTemplateHeight = 0.05f; // the sheet's thickness
constexpr float kTemplateY = 0.12f;      // the sheets lie this high above the board
float Rad(float degrees) { return degrees * kPi / 180.0f; }
} // namespace

// ---- curl -------------------------------------------------------------------------------------

PageCurlCone PageCurlCone::At(float t, const PageCurlCone& previous) {
    // Starting from the previous cone means that a t above 1 matches no branch and keeps the last
    // shape. The branches meet at their ends: 8 degrees and apex -2.5 at t = 0.15, 6 degrees and
    // -3.5 at 0.4, so the sheet doesn't jump. At t = 0.04, u is 0.267, which gives rho 7.2, about
    // 8.4 degrees and an apex near -5.9.
    PageCurlCone c = previous;
    if (t <= 0) {
        c.rho = 0;
        c.theta = Rad(90);
        c.apexZ = -15;
    } else if (t <= 0.15f) {
        float u = t / 0.15f;
        c.rho = 180 * t;
        c.theta = Rad(90 + (8 - 90) * std::sin(std::pow(u, 0.05f) * kPi / 2));
        c.apexZ = -15 + 12.5f * std::sin(std::sqrt(u) * kPi / 2);
    } else if (t <= 0.4f) {
        float u = (t - 0.15f) * 4;
        c.rho = 180 * t;
        c.theta = Rad(8 + (6 - 8) * u);
        c.apexZ = -2.5f - u;
    } else if (t <= 1) {
        float u = (t - 0.4f) / 0.6f;
        c.rho = 180 * t;
        c.theta = Rad(6 + (90 - 6) * std::sin(std::pow(u, 10.0f) * kPi / 2));
        c.apexZ = -3.5f - 11.5f * std::sin(u * u * kPi / 2);
    }
    return c;
}

// Wraps the sheet round a cone with its tip at (0, 0, apexZ): R is the distance from the tip, r
// the radius of the circle at that distance and beta the angle travelled round it. At 90 degrees r
// equals R and the height is 0, so a point with z above the apex stays where it was. The result
// ignores v.y, and theta must not be 0 because beta divides by its sine.
Vec3 PageCurlCone::Deform(Vec3 v) const {
    const float A = apexZ;
    const float R = std::sqrt(v.x * v.x + (v.z - A) * (v.z - A));
    if (R <= 0) return v;
    const float r = R * std::sin(theta);
    // The clamp keeps a ratio rounded to just over 1 from turning asin into NaN.
    const float beta = std::asin(std::clamp(v.x / R, -1.0f, 1.0f)) / std::sin(theta);
    return {r * std::sin(beta), r * (1 - std::cos(beta)) * std::cos(theta),
            (R + A) - r * (1 - std::cos(beta)) * std::sin(theta)};
}

// ---- item -------------------------------------------------------------------------------------

void GroupViewItem::SetDelta(float delta) {
    deltaT = delta;
    Cone = PageCurlCone::At(delta, Cone);
}

void GroupViewItem::Initialize(bool isNotSmileTutorial) {
    SetDelta(0);
    deltaT = 0;
    SheetMeshShown = false;
    FlatViewShown = true;
    FlatViewLocal = isNotSmileTutorial ? Vec3(0.5f, 0.5f, -0.04f) : Vec3(0.5f, 0, 0);
    // A pooled sheet may still carry tweens from its last use; they are stopped here before it is
    // shown again.
    BlinkAnimation(false);
    TurnListDown();
    tipSequence_.Kill();
}

void GroupViewItem::SetActiveCollider(bool active) {
    if (Collider) Collider->SetEnabled(active);
    // A sheet that has flown off is left hidden and high above the board, so making it selectable
    // also brings it back down.
    if (active) ResetPosition();
}

bool GroupViewItem::ColliderEnabled() const { return Collider && Collider->Enabled(); }

void GroupViewItem::ResetPosition() {
    PageViewLocal = {0, 0, 0};
    PageViewActive = true;
}

void GroupViewItem::UpdateFrameSize(bool zoomIn) {
    const float f = zoomIn ? GroupController::FrameWidthZoomIn : GroupController::FrameWidthZoomOut;
    FrameZoomIn = zoomIn;
    FrameSize = size + Vec2(f, f);
}

// Sets the edge or corner the page hangs from and its yaw. PageLocal counts in fractions of the
// zone's size in x and z, and of the sheet's thickness in y. Only Down sets PageScale; the other
// turns keep the scale already there.
void GroupViewItem::Turn(ListTurnAction turn) {
    switch (turn) {
    case ListTurnAction::Down:
        if (haveDiamonds) {
            PageLocal = {0, 0.5f, 0.47f};
            PageScale = {0.99f, 1, 0.99f};
        } else {
            PageLocal = {0, 0, 0.5f};
            PageScale = {1, 1, 1};
        }
        PageYaw = 90;
        break;
    case ListTurnAction::Up: PageLocal = {1, 0.5f, -0.53f}; PageYaw = 270; break;
    case ListTurnAction::Left: PageLocal = {0, 0.5f, -0.53f}; PageYaw = 0; break;
    case ListTurnAction::Right: PageLocal = {1, 0.5f, 0.47f}; PageYaw = 180; break;
    }
}

// Switching off kills whatever tweens target this item, a peel by Animate included, and restores
// the start colour. It leaves deltaT alone, so a half curled corner stays as it is for Animate to
// go on from.
void GroupViewItem::BlinkAnimation(bool isShow) {
    World& world = GetWorld();
    if (!isShow) {
        world.Tweens().KillTarget(&Object().GetTransform());
        world.Tweens().KillTarget(this);
        SheetMeshShown = false;
        SheetColor = StartColor;
        tipSequence_.Kill();
        tipSequence_ = Sequence();
        return;
    }
    TurnListDown();
    FlatViewShown = true;
    SheetMeshShown = true;
    SheetColor = StartColor;
    SetDelta(0);
    tipSequence_.Kill();
    auto curl = [this](float from, float to) {
        return GetWorld().Tweens().FromTo<float>([this](const float& t) { SetDelta(t); }, from, to,
                                                 TweenOptions(1).Target(this).Owner(Object().Token()));
    };
    auto colour = [this](Color to, double duration) {
        return GetWorld().Tweens().To<Color>([this] { return SheetColor; }, [this](const Color& c) { SheetColor = c; },
                                             to, TweenOptions(duration).Target(this).Owner(Object().Token()));
    };
    // A few loops, then the sheet rests flat until the overview is touched (WakeTip): a still
    // overview draws nothing.
    tipSequence_ = world.Tweens().CreateSequence(
        TweenOptions().Loops(TipLoops).Target(this).Owner(Object().Token()));
    // Both tracks last 3.5 per loop: the curl takes 1 + 1 and rests 1.5, while the colour takes
    // 1.75 each way. Changing one without the other puts the blink out of step with the curl.
    tipSequence_.Append(curl(0, 0.04f))
        .Append(curl(0.04f, 0))
        .AppendInterval(1.5)
        .Insert(0, colour(BlinkColor, 1.75))
        .Insert(1.75, colour(BlinkStartColor, 1.75));
}

Sequence GroupViewItem::Animate(ListTurnAction turn) {
    Turn(turn);
    BlinkAnimation(false);
    // Has to follow BlinkAnimation(false), which hides the mesh.
    SheetMeshShown = true;
    FlatViewShown = false;
    const float x = PageViewLocal.x, z = PageViewLocal.z;
    World& world = GetWorld();
    // Picks up the curl where the tip left it, so the corner doesn't snap flat first.
    const float from = deltaT;
    auto curl = world.Tweens().FromTo<float>([this](const float& t) { SetDelta(t); }, from, 0.08f,
                                             TweenOptions(AnimateTime).Target(this).Owner(Object().Token()));
    auto fly = world.Tweens().To<Vec3>([this] { return PageViewLocal; }, [this](const Vec3& v) { PageViewLocal = v; },
                                       Vec3(x, 60, z),
                                       TweenOptions(AnimateUpTime).Ease(Ease::InQuad).Target(this).Owner(Object().Token()));
    fly.OnComplete([this] {
        deltaT = 0;
        SheetMeshShown = false;
        PageViewActive = false;
    });
    tipSequence_ = world.Tweens().CreateSequence(TweenOptions().Target(this).Owner(Object().Token()));
    // Insert counts from the start of the sequence, not of the curl. The flight therefore begins
    // at 0.9 × AnimateTime, before the curl ends at 1 + AnimateTime.
    tipSequence_.AppendInterval(1).Append(curl).Insert(0.9 * AnimateTime, fly);
    return tipSequence_;
}

// The instant counterpart of Animate: the sheet is flat and hidden at once, with no tween left
// running.
void GroupViewItem::OffView() {
    SetDelta(0);
    SheetMeshShown = false;
    FlatViewShown = false;
    BlinkAnimation(false);
    TurnListDown();
}

// ---- controller -------------------------------------------------------------------------------

GroupViewItem& GroupController::MakeItem(std::int32_t index) {
    GameObject& o = GetWorld().CreateObject("sheet_" + std::to_string(index), &Object());
    auto& item = o.AddComponent<GroupViewItem>();
    item.PageIndex = index;
    item.Collider = &o.AddComponent<BoxCollider>();
    o.SetActive(false);
    pool_.push_back(&item);
    return item;
}

void GroupController::CreatePool() {
    if (isPoolCreate_) return;
    isPoolCreate_ = true;
    for (int i = 0; i < DefaultCount; ++i) MakeItem(i);
}

// Also returns inactive sheets, so a caller that needs a visible one has to check that itself.
GroupViewItem* GroupController::GetPageByNumber(std::int32_t number) const {
    for (GroupViewItem* item : pool_)
        if (item->PageIndex == number) return item;
    return nullptr;
}

GroupViewItem* GroupController::GetInstance(std::int32_t index) {
    if (index < 0) return nullptr;
    if (std::size_t(index) < pool_.size()) return GetPageByNumber(index);
    GroupViewItem* made = nullptr;
    while (pool_.size() <= std::size_t(index)) made = &MakeItem(std::int32_t(pool_.size()));
    return made;
}

void GroupController::SetUnzoomed(bool value) {
    if (value == Unzoomed) return;
    Unzoomed = value;
    // Raised only on a real change and after the value is stored, so listeners read the new state.
    OnUnzoomed.Raise();
}

void GroupController::Initialize(PageArea& area, GridManager& grid, bool isSelectMode, bool isNotSmileTutorial) {
    CreatePool();
    current = nullptr;
    for (GroupViewItem* item : pool_) item->Object().SetActive(false);
    pageCount_ = area.Pages.size();
    const float s = grid.spacing;
    for (PageInfo& page : area.Pages) {
        GroupViewItem* item = GetInstance(page.Index);
        if (!item) continue;
        const float w = s * float(page.XArea.Length()), d = s * float(page.YArea.Length());
        // Set before the skips below, so that a finished zone without a sheet still has the right
        // size for its frame.
        item->size = {w, d};
        if (page.IsComplete() && !isNotSmileTutorial) continue;
        page.RectArea = grid.CellsRect(page.XArea.First, page.XArea.End, page.YArea.First, page.YArea.End);
        // A picture with a single zone gets its size and rectangle but no sheet, and the selection
        // state is left as it was.
        if (area.Pages.size() == 1) return;
        // The item's pivot is the middle of the zone's left edge (as the player sees it); the
        // sheet extends from there along the columns.
        const float dir = GridManager::ColumnDirection;
        const Vec3 first = grid.GetPosition(page.XArea.First, page.YArea.First);
        // With spacing 1 and the first column at x = 0, the edge lies at 0.5. A sheet 10 wide then
        // has its collider centred 5 towards -x, covering 0.5 to -9.5.
        item->Object().GetTransform().SetPosition(
            {first.x - dir * s / 2, kTemplateY, page.RectArea.Y + page.RectArea.Height / 2});
        item->Collider->Size = {w, kTemplateHeight, d};
        item->Collider->Center = {dir * w / 2, 0, 0};
        item->Initialize(isNotSmileTutorial);
        item->Object().SetActive(true);
        item->PageViewActive = true;
    }
    // Comes after the loop because choosing the top left zone compares the positions just set.
    SetActiveSelectMode(isSelectMode, area);
    UpdatePlenka(!isSelectMode);
}

void GroupController::SetActiveSelectMode(bool isSelect, PageArea& area) {
    SelectionModeOn = isSelect;
    SetUnzoomed(isSelect ? true : area.Pages.size() == 1);
    // Finished zones can't be picked, even where they have a sheet.
    for (PageInfo& page : area.Pages)
        if (GroupViewItem* item = GetPageByNumber(page.Index)) item->SetActiveCollider(isSelect && !page.IsComplete());
    if (isSelect) {
        SelectLastZone(area);
        if (current) current->BlinkAnimation(true);
    }
}

void GroupController::WakeTip() {
    // Leaves a running tip alone instead of restarting its loops, and skips a sheet that is being
    // peeled, whose flat view is off.
    if (SelectionModeOn && current && current->FlatViewShown && !current->TipAnimating()) current->BlinkAnimation(true);
}

// Keeps the current zone while it is unfinished, then tries its neighbours, then the top left
// zone. With every zone finished current ends up null, which callers have to allow for.
void GroupController::SelectLastZone(PageArea& area) {
    if (current) {
        // The pool can hold more sheets than this picture has zones, so the index is checked
        // before it is used.
        if (current->PageIndex >= 0 && std::size_t(current->PageIndex) < area.Pages.size()) {
            PageInfo& page = area.Pages[std::size_t(current->PageIndex)];
            current->haveDiamonds = page.IsWorkStarted();
            if (page.IsComplete()) SelectClosestZone(area, page);
        } else {
            current = nullptr;
        }
    }
    if (!current) SelectTopLeftZone(area);
}

void GroupController::SelectClosestZone(PageArea& area, const PageInfo& page) {
    current = nullptr;
    static constexpr int offsets[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    std::vector<GroupViewItem*> candidates;
    for (auto& o : offsets) {
        for (PageInfo& q : area.Pages) {
            if (q.ColumnIndex != page.ColumnIndex + o[0] || q.RowIndex != page.RowIndex + o[1]) continue;
            if (q.IsComplete()) continue;
            if (GroupViewItem* item = GetPageByNumber(q.Index)) {
                // Refreshed for whichever sheet may be chosen, because the Down pose of the tip
                // depends on it.
                item->haveDiamonds = q.IsWorkStarted();
                candidates.push_back(item);
            }
        }
    }
    // Leaves current null for the caller's fallback; going on would make size() - 1 wrap round.
    if (candidates.empty()) return;
    // The eight neighbours have equal chances, whatever their order in the table: with three
    // candidates, one in three each.
    current = candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(random_)];
}

// For a sheet 10 wide and 8 deep, the Up pose (1, 0.5, -0.53) gives an offset of (-10, 0.025,
// -4.24).
Vec3 GroupController::PageWorldPosition(const GroupViewItem& item) const {
    const Vec3 o = item.Object().GetTransform().Position();
    return o + Vec3(GridManager::ColumnDirection * item.PageLocal.x * item.size.x, item.PageLocal.y * kTemplateHeight,
                    item.PageLocal.z * item.size.y);
}

void GroupController::SelectTopLeftZone(PageArea& area) {
    float a = 1000000, b = 0;
    for (PageInfo& page : area.Pages) {
        if (page.IsComplete()) continue;
        GroupViewItem* item = GetPageByNumber(page.Index);
        if (!item) continue;
        // x as the player sees it (columns run towards −x in the world).
        const Vec3 w = PageWorldPosition(*item);
        const Vec3 q{GridManager::ColumnDirection * w.x, w.y, w.z};
        // The smallest x - z wins, as left means a small x and top a large z. Of pages at (0, 20),
        // (10, 20) and (0, 0) the scores are -20, -10 and 0, so the first is taken. A tie keeps
        // the earlier zone.
        if (a - b > q.x - q.z) {
            current = item;
            item->haveDiamonds = page.IsWorkStarted();
            a = q.x;
            b = q.z;
        }
    }
}

void GroupController::ActivatePage(PageInfo& page, ListTurnAction turn, PageArea& area, bool instant) {
    if (audio) audio->Play(SoundId::Flip);
    GroupViewItem* item = GetPageByNumber(page.Index);
    // Without a visible sheet only the sound has happened: current and the selection mode stay
    // unchanged.
    if (!item || !item->Object().ActiveSelf()) return;
    if (cameraManager) cameraManager->NoKillFocus();
    // Done before current changes, or the previous sheet would go on blinking with nothing
    // pointing at it.
    if (current) current->BlinkAnimation(false);
    current = item;
    item->haveDiamonds = page.IsWorkStarted();
    if (instant) item->OffView();
    else item->Animate(turn);
    SelectionModeOn = false;
    SetUnzoomed(area.Pages.size() == 1);
}

void GroupController::UpdateFrameSize(PageArea& area, bool zoomIn) {
    const float f = zoomIn ? FrameWidthZoomIn : FrameWidthZoomOut;
    const bool one = area.Pages.size() == 1;
    // The larger size and the smaller scale nearly cancel out: 2.95 × 0.33 is about 0.97.
    const float c = one ? 2.95f : 1.0f;
    WhiteFrameScale = one ? 0.33f : 1.0f;
    WhiteFrameSize = (size + Vec2(f, f)) * c;
    WhiteFrameZoomIn = zoomIn;
    for (GroupViewItem* item : pool_) item->UpdateFrameSize(zoomIn);
}

void GroupController::SwapPlenkaAnimation(bool zoomIn, float duration) {
    const double half = duration / 2;
    World& world = GetWorld();
    // Two sequences at once would both write PlenkaAlpha.
    plenkaSequence_.Kill();
    auto fade = [this, &world](float to, double t) {
        return world.Tweens().To<float>([this] { return PlenkaAlpha; }, [this](const float& a) { PlenkaAlpha = a; }, to,
                                        TweenOptions(t).Owner(Object().Token()));
    };
    plenkaSequence_ = world.Tweens().CreateSequence(TweenOptions().Owner(Object().Token()));
    // The look is swapped at alpha 0, between the two halves, so the change itself isn't seen. A
    // duration of 0.6 fades out for 0.3 and in for 0.3.
    plenkaSequence_.Append(fade(0, half)).AppendCallback([this, zoomIn] { UpdatePlenka(zoomIn); }).Append(fade(1, half));
}

void GroupController::SetFrameVisible(std::int32_t pageIndex, bool visible) {
    if (GroupViewItem* item = GetPageByNumber(pageIndex)) item->FrameVisible = visible;
}

} // namespace pg
