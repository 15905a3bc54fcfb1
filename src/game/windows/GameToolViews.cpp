/*
 * Keeps the row of tool buttons on the painting screen in step with the tools. A press runs from
 * the ui::Button through GameToolView::OnClick and its Clicked event to GameToolViewsManager,
 * which passes it to the GameToolsManager. The answer comes back through the tool's Updated event
 * and the SelectionUpdate event, which repaint badges and colours. Buttons that are no tool share
 * the look and the row but take their handlers from the caller. The tools pointer must be set
 * before Build, which binds the views and the selection only when it finds one.
 */
#include "game/windows/GameToolViews.h"

#include "services/skins/SkinElements.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/art/GameArt.h"
#include "game/tools/GameToolsManager.h"
#include "services/ui/Widgets.h"

#include <algorithm>

namespace pg {

namespace {
const Color kIconSelected{1, 1, 1, 1};
} // namespace

// The old link goes first, so a view given another tool hears only the new one. Null leaves the
// view unbound: CountChanged and OnClick then do nothing.
void GameToolView::SetGameTool(GameTool* tool) {
    link_.Disconnect();
    gameTool_ = tool;
    if (tool) link_ = tool->Updated.Add([this] { CountChanged(); });
}

void GameToolView::OnDestroy() { link_.Disconnect(); }

void GameToolView::UpdateView(bool selected) {
    CountChanged();
    ActivationChange(selected);
}

void GameToolView::CountChanged() {
    if (!gameTool_ || !countObject) return;
    if (gameTool_->Unlimit()) {
        countObject->SetActive(false);
        return;
    }
    countObject->SetActive(true);
    // A count of 3 shows "3"; a count of 0 shows "AD".
    if (countText) countText->Content = gameTool_->Count() > 0 ? std::to_string(gameTool_->Count()) : "AD";
}

void GameToolView::ActivationChange(bool activated) {
    isActive = activated;
    UpdateActive();
    if (button) button->NormalColor = activated ? Selected : Idle;
    if (back) back->Tint = activated ? Selected : Idle;
    if (icon) icon->Tint = activated ? kIconSelected : Selected;
    Object().Rect()->SetLocalScale(activated ? Vec2(1.08f) : Vec2(1));
}

// Undoes HideTool and sets the side to 46 × 1.6 = 73.6 units. ActivationChange calls it before it
// colours the button.
void GameToolView::UpdateActive() {
    Object().Rect()->SetSizeDelta({46 * 1.6f, 46 * 1.6f});
    hide = false;
    if (button) button->Interactable = true;
}

void GameToolView::HideTool() {
    Object().Rect()->SetLocalScale({1, 1});
    hide = true;
    if (button) button->Interactable = false;
}

void GameToolView::OnClick() {
    if (!hide && gameTool_) Clicked.Raise(*gameTool_);
}

namespace {
constexpr float kButtonStep = 92; // from one button's middle to the next
constexpr float kActionsGap = 24; // between the tools and the other buttons
} // namespace

// One round-cornered button with its icon, recoloured with the skin.
GameObject& GameToolViewsManager::MakeButton(const std::string& name, const SpritePtr& icon, GameToolView*& out) {
    GameObject& o = GetWorld().CreateUiObject(name, &Object());
    o.Rect()->SetSizeDelta({74, 74});
    auto& view = o.AddComponent<GameToolView>();
    view.back = &widgets::AddPanel(o, view.Idle, 22);
    view.button = &o.AddComponent<ui::Button>();
    view.button->TargetGraphic = view.back;
    view.button->NormalColor = view.Idle;
    GameObject& iconObject = widgets::Child(o, "icon");
    iconObject.Rect()->Stretch({10, 10}, {10, 10});
    view.icon = &iconObject.AddComponent<ui::Image>();
    view.icon->Sprite = icon;
    view.icon->RaycastTarget = false;
    view.icon->Tint = view.Selected;
    // The bindings keep this pointer, not the out parameter, and write the new colour into the
    // view before ActivationChange repaints from Selected and Idle.
    GameToolView* v = &view;
    o.AddComponent<SkinChangeableColorAction>().Bind(ChangeableElementType::GameAccent, [v](Color c) {
        v->Selected = c;
        v->ActivationChange(v->isActive);
    });
    o.AddComponent<SkinChangeableColorAction>().Bind(ChangeableElementType::GameToolIdle, [v](Color c) {
        v->Idle = c;
        v->ActivationChange(v->isActive);
    });
    out = &view;
    return o;
}

void GameToolViewsManager::Build() {
    const GameArt& art = GameArt::Get();
    const SpritePtr icons[3] = {art.ToolColumn, art.ToolRow, art.ToolSingle};
    for (int i = 0; i < 3; ++i) {
        GameToolView* made = nullptr;
        GameObject& o = MakeButton("tool_" + std::to_string(i), icons[i], made);
        GameToolView& view = *made;
        GameObject& badge = widgets::Child(o, "count");
        badge.Rect()->SetAnchors({1, 1}, {1, 1});
        badge.Rect()->SetSizeDelta({34, 26});
        badge.Rect()->SetAnchoredPosition({-4, -4});
        widgets::AddPanel(badge, Color(0.98f, 0.36f, 0.46f, 1), 13).RaycastTarget = false;
        view.countText = &widgets::AddLabel(badge, "text", "", 17, colors::White);
        view.countObject = &badge;
        view.button->OnClick.Add([&view] { view.OnClick(); });
        view.Clicked.Add([this](GameTool& tool) { ClickedGameTool(tool); });
        if (tools) view.SetGameTool(&tools->Tool(i));
        gameToolViews[std::size_t(i)] = &view;
    }
    LayOut();
    if (tools) selectionLink_ = tools->SelectionUpdate.Add([this](GameTool&, GameTool&, bool) { OnSelectionUpdate(); });
    OnSelectionUpdate();
}

// The new view is not entered in gameToolViews and has no tool, so selection updates and
// SetToolsActive pass it by; the caller wires and enables the returned button.
ui::Button& GameToolViewsManager::AddAction(const std::string& name, const SpritePtr& icon) {
    GameToolView* view = nullptr;
    GameObject& o = MakeButton(name, icon, view);
    view->ActivationChange(false);
    actions_.push_back(&o);
    LayOut();
    return *view->button;
}

// Three tools and two actions stand at 0, 92, 184 and, after the gap, at 300 and 392. Half of 392
// is taken off each, giving -196 to 196, and the row is 392 + 116 = 508 wide.
void GameToolViewsManager::LayOut() {
    std::vector<std::pair<GameObject*, float>> row;
    float x = 0;
    for (GameToolView* view : gameToolViews)
        if (view) row.emplace_back(&view->Object(), x), x += kButtonStep;
    if (!row.empty() && !actions_.empty()) x += kActionsGap;
    for (GameObject* o : actions_) row.emplace_back(o, x), x += kButtonStep;
    if (row.empty()) return;
    const float middle = row.back().second / 2;
    for (auto& [o, at] : row) o->Rect()->SetAnchoredPosition({at - middle, 0});
    // The span of the middles and the outer halves of the end buttons, with a margin.
    rowWidth_ = row.back().second + 116;
    Object().Rect()->SetSizeDelta({rowWidth_, Object().Rect()->SizeDelta().y});
}

void GameToolViewsManager::LateUpdate(float) {
    // A row 508 wide needs 508 - 26 = 482: with 400 free it is drawn at about 0.83, with 600 at 1,
    // and never below 0.5. A width of 0 means that no button has been laid out yet.
    if (!FreeWidth || !(rowWidth_ > 0)) return;
    // The margin of the row may reach under its neighbours; its buttons may not.
    const float scale = std::clamp(FreeWidth() / (rowWidth_ - 26), 0.5f, 1.0f);
    if (Object().Rect()->LocalScale().x != scale) Object().Rect()->SetLocalScale({scale, scale});
}

void GameToolViewsManager::OnDestroy() { selectionLink_.Disconnect(); }

void GameToolViewsManager::SetActive(bool active) {
    Object().SetActive(active);
    if (active && tools) tools->SetupDefault();
    if (active) OnSelectionUpdate();
}

void GameToolViewsManager::SetToolsActive(bool isActive) {
    for (GameToolView* view : gameToolViews) {
        if (!view) continue;
        if (isActive) view->UpdateActive();
        else view->HideTool();
    }
}

void GameToolViewsManager::ClickedGameTool(GameTool& tool) {
    if (!tools) return;
    // Without a way to show a video the request fails at once, so the tool still gets its answer
    // through onFail.
    tools->ClickedGameTool(tool, [this](std::string_view, std::function<void()> onReward, std::function<void()> onFail) {
        if (showRewarded) showRewarded(std::move(onReward), std::move(onFail));
        else if (onFail) onFail();
    });
}

// The selected tool is told by its address, so a view must hold the GameToolsManager's own object,
// as Build gives it.
void GameToolViewsManager::OnSelectionUpdate() {
    for (GameToolView* view : gameToolViews)
        if (view && view->Tool()) view->UpdateView(tools && &tools->Selected() == view->Tool());
}

} // namespace pg
