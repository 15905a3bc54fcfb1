/*
 * Owns the tools, tracks the selected one and announces changes through SelectionUpdate. Counts
 * and the unlimited switch are read from the remote configuration at construction and again in
 * SetupDefault after fetching. A tool's Updated event leads back here, so one that runs out hands
 * the selection to the single tool, while a press on an empty tool goes through a rewarded video
 * first.
 */
#include "game/tools/GameToolsManager.h"

namespace pg {

GameToolsManager::GameToolsManager(prefs::PreferenceStore& store, RemoteConfigService& remoteConfig)
    : remoteConfig_(remoteConfig), self_(std::make_shared<GameToolsManager*>(this)) {
    // Values read here may still be the built-in defaults; SetupDefault corrects them once the
    // fetched values are in.
    bool unlimited = remoteConfig_.GetValueBool(RemoteConfigs::unlim_tools);
    tools_[0] = std::make_unique<GameTool>(store, GameToolType::TripleVerctical,
                                           remoteConfig_.GetValueInt(RemoteConfigs::game_tool_vertical_default), unlimited);
    tools_[1] = std::make_unique<GameTool>(store, GameToolType::TripleHorizontal,
                                           remoteConfig_.GetValueInt(RemoteConfigs::game_tool_horizontal_default), unlimited);
    tools_[2] = std::make_unique<GameTool>(store, GameToolType::Single, 0, true);
    selected_ = tools_[DefaultToolIndex].get();
    for (int i = 0; i < ToolCount; ++i) tools_[static_cast<std::size_t>(i)]->Updated.Add([this, i] { Updated(i); });

    std::weak_ptr<GameToolsManager*> weak = self_;
    remoteConfig_.CallAfterFetching([weak] {
        if (auto self = weak.lock(); self && *self) (*self)->SetupDefault();
    });
}

// Clears the shared pointer's content, so a callback that locked it or still holds a weak
// reference finds null and leaves the manager alone.
GameToolsManager::~GameToolsManager() { *self_ = nullptr; }

GameTool& GameToolsManager::Tool(GameToolType type) {
    for (auto& tool : tools_)
        if (tool->ToolType() == type) return *tool;
    return *tools_[DefaultToolIndex];
}

void GameToolsManager::SetSelected(GameTool& tool, bool byUser) {
    if (&tool == selected_) return;
    GameTool& previous = *selected_;
    // Changed before the event, because listeners such as the pen ask Selected() for the new tool.
    selected_ = &tool;
    SelectionUpdate.Raise(previous, tool, byUser);
}

void GameToolsManager::SetupDefault() {
    bool unlimited = remoteConfig_.GetValueBool(RemoteConfigs::unlim_tools);
    // The switch goes first: UpdateIfNotSaved returns early for an unlimited tool, so a tool that
    // has just become limited would otherwise miss its count.
    tools_[0]->ApplyUnlim(unlimited);
    tools_[1]->ApplyUnlim(unlimited);
    tools_[0]->UpdateIfNotSaved(remoteConfig_.GetValueInt(RemoteConfigs::game_tool_vertical_default));
    tools_[1]->UpdateIfNotSaved(remoteConfig_.GetValueInt(RemoteConfigs::game_tool_horizontal_default));
}

void GameToolsManager::Updated(int index) {
    GameTool& tool = *tools_[static_cast<std::size_t>(index)];
    if (!tool.Unlimit() && tool.Count() <= 0) SetSelected(*tools_[DefaultToolIndex], false);
}

void GameToolsManager::ClickedGameTool(GameTool& tool, const ShowRewarded& showRewarded) {
    if (tool.CanUse()) {
        SetSelected(tool, true);
        return;
    }
    if (!showRewarded) return;
    std::weak_ptr<GameToolsManager*> weak = self_;
    // A tool from tools_ lives as long as the manager, so the check on self covers this pointer
    // too.
    GameTool* target = &tool;
    showRewarded(
        kRewardedPlacement,
        [weak, target] {
            auto self = weak.lock();
            if (!self || !*self) return;
            GameToolsManager& manager = **self;
            if (target->ToolType() == GameToolType::TripleVerctical)
                target->Reward(manager.remoteConfig_.GetValueInt(RemoteConfigs::game_tool_vertical_reward));
            else if (target->ToolType() == GameToolType::TripleHorizontal)
                target->Reward(manager.remoteConfig_.GetValueInt(RemoteConfigs::game_tool_horizontal_reward));
            // The reward is stored before this, so the tool has its new count when listeners hear
            // of the selection.
            manager.SetSelected(*target, true);
        },
        [] {});
}

} // namespace pg

