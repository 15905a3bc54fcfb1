#pragma once
// The three tools and the selected one. Index 0 is the vertical tool, 1 the horizontal, 2 the
// single cell, which is always available and is what a tool that runs out falls back to.
#include "services/config/RemoteConfigService.h"
#include "game/tools/GameTool.h"

#include <array>
#include <functional>
#include <memory>
#include <string_view>

namespace pg {

class GameToolsManager {
public:
    static constexpr int DefaultToolIndex = 2;
    static constexpr std::string_view kRewardedPlacement = "game_tools";

    // Shows a rewarded video for a placement; calls exactly one of the two callbacks, maybe later.
    using ShowRewarded = std::function<void(std::string_view placement, std::function<void()> onReward,
                                            std::function<void()> onFail)>;

    GameToolsManager(prefs::PreferenceStore& store, RemoteConfigService& remoteConfig);
    ~GameToolsManager();
    GameToolsManager(const GameToolsManager&) = delete;
    GameToolsManager& operator=(const GameToolsManager&) = delete;

    GameTool& Tool(int index) { return *tools_.at(static_cast<std::size_t>(index)); }
    GameTool& Tool(GameToolType type);
    static constexpr int ToolCount = 3;
    GameTool& Selected() { return *selected_; }

    // Selecting the selected tool does nothing.
    void SetSelected(GameTool& tool, bool byUser);
    // Applies the remote values: the unlimited switch, and the first counts while none is stored.
    void SetupDefault();
    // A tool button was pressed: a usable tool is selected, otherwise a rewarded video may refill it.
    void ClickedGameTool(GameTool& tool, const ShowRewarded& showRewarded);

    // (previous, selected, chosen by the player)
    Event<GameTool&, GameTool&, bool> SelectionUpdate;

private:
    void Updated(int index);

    RemoteConfigService& remoteConfig_;
    std::array<std::unique_ptr<GameTool>, 3> tools_;
    GameTool* selected_;
    // Callbacks handed to longer-lived services check this before touching the manager.
    std::shared_ptr<GameToolsManager*> self_;
};

} // namespace pg
