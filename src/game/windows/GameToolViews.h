#pragma once
// The row of tool buttons on the painting screen: one button per tool with its icon and a badge
// with the uses left ("AD" when a rewarded video would refill it; none for an unlimited tool).
#include "engine/Event.h"
#include "engine/scene/Component.h"
#include "base/Math.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pg {

class GameTool;
class GameToolsManager;
class GameObject;
namespace ui {
class Button;
class Image;
class Text;
} // namespace ui

class GameToolView : public Component {
public:
    GameObject* countObject = nullptr;
    ui::Text* countText = nullptr;
    ui::Image* back = nullptr;
    ui::Image* icon = nullptr;
    ui::Button* button = nullptr;
    bool isActive = false;
    // The skin's colours: a chosen tool's button (its icon white) and an unchosen one's (its icon
    // in the chosen colour).
    Color Selected{0.47f, 0.33f, 0.90f, 1};
    Color Idle{1, 1, 1, 0.95f};
    bool hide = false;
    Event<GameTool&> Clicked;

    void SetGameTool(GameTool* tool);
    GameTool* Tool() const { return gameTool_; }
    void UpdateView(bool selected);
    void CountChanged();
    void ActivationChange(bool activated);
    void HideTool();
    void UpdateActive();
    void OnClick();

protected:
    void OnDestroy() override;

private:
    GameTool* gameTool_ = nullptr;
    Connection link_;
};

class GameToolViewsManager : public Component {
public:
    std::array<GameToolView*, 3> gameToolViews{};
    GameToolsManager* tools = nullptr;
    // Shows a rewarded video (the advertising seam); none: a tool that has run out stays empty.
    std::function<void(std::function<void()> onReward, std::function<void()> onFail)> showRewarded;

    // Builds the three buttons under this object and binds them to the tools.
    void Build();
    // A button of the row that is no tool (hint, undo): the tools' look, laid out after them.
    ui::Button& AddAction(const std::string& name, const std::shared_ptr<struct Sprite>& icon);
    // Places the buttons side by side about the row's middle, the actions a little apart.
    void LayOut();
    // The width the row may take (design units); a wider row is drawn smaller to fit. Unset: any.
    std::function<float()> FreeWidth;
    void SetActive(bool active);
    void SetToolsActive(bool isActive);
    void ClickedGameTool(GameTool& tool);
    void OnSelectionUpdate();

protected:
    void OnDestroy() override;
    void LateUpdate(float dt) override;

private:
    GameObject& MakeButton(const std::string& name, const std::shared_ptr<struct Sprite>& icon, GameToolView*& view);
    Connection selectionLink_;
    std::vector<GameObject*> actions_;
    float rowWidth_ = 0;
};

} // namespace pg
