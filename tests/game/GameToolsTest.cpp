/*
 * Checks how game tools are counted, stored, selected and refilled. A test sets the values the
 * fetcher will deliver, then builds a run, whose constructor initialises the remote configuration
 * before the test touches the tools. The runs of one test share a preference store and a state
 * file, so a second run acts as a restart and meets the counts and remote values the first one
 * left. Clicks go through the manager, which selects the tool or first asks a callback for a
 * rewarded video.
 */
#include "game/tools/GameToolsManager.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pg;
using namespace pg::remoteconfig;

namespace {

// Answers before Fetch returns, so no waiting is needed, but Next has to be set before Start(). An
// empty Next is still a successful fetch and leaves the configured defaults in force.
class FixedFetcher : public RemoteConfigFetcher {
public:
    Values Next;
    void Fetch(std::function<void(Result<Values>)> done) override { done(Next); }
};

// One application run: remote configuration and the tools over a store that outlives runs.
struct AppRun {
    AppRun(prefs::PreferenceStore& store, const GameConfig& config, FixedFetcher& fetcher, const fs::path& state)
        : Platform(state, &fetcher), Remote(config, Platform), Tools(store, Remote) {
        // The tools already exist here, so they must take in values that arrive after their own
        // construction.
        Remote.InitializeNow();
    }
    // Declaration order is construction order: Remote is built from Platform and Tools from
    // Remote, so these three cannot be reordered.
    LocalRemoteConfig Platform;
    RemoteConfigService Remote;
    GameToolsManager Tools;
};

class GameTools : public ::testing::Test {
protected:
    GameTools() {
        // The process id keeps test processes running side by side apart. Tests within one process
        // share the name, hence the removal before and after each.
        state_ = fs::temp_directory_path() / ("pixelgem_tools_" + std::to_string(::getpid()) + ".json");
        fs::remove(state_);
        // One use each, so a single Use() empties a tool; the rewards differ so that mixing up the
        // two tools would show.
        config_.RemoteConfigDefaultValues = {
            {RemoteConfigs::unlim_tools, "0"},
            {RemoteConfigs::game_tool_vertical_default, "1"},
            {RemoteConfigs::game_tool_horizontal_default, "1"},
            {RemoteConfigs::game_tool_vertical_reward, "3"},
            {RemoteConfigs::game_tool_horizontal_reward, "4"},
        };
    }
    ~GameTools() override { fs::remove(state_); }
    std::unique_ptr<AppRun> Start() { return std::make_unique<AppRun>(*store_, config_, fetcher_, state_); }

    std::unique_ptr<prefs::SqlitePreferenceStore> store_ = prefs::SqlitePreferenceStore::OpenInMemory();
    GameConfig config_;
    FixedFetcher fetcher_;
    fs::path state_;
};

struct Selection {
    GameToolType Previous, Selected;
    bool ByUser;
    bool operator==(const Selection&) const = default;
};

} // namespace

TEST_F(GameTools, StartsWithSingleSelectedAndToolsInTheirOrder) {
    auto run = Start();
    auto& tools = run->Tools;
    EXPECT_EQ(tools.Tool(0).ToolType(), GameToolType::TripleVerctical);
    EXPECT_EQ(tools.Tool(1).ToolType(), GameToolType::TripleHorizontal);
    EXPECT_EQ(tools.Tool(2).ToolType(), GameToolType::Single);
    EXPECT_EQ(&tools.Selected(), &tools.Tool(2));
    EXPECT_TRUE(tools.Tool(2).Unlimit());
    // Counts are stored under this exact spelling, so changing it would orphan them.
    EXPECT_EQ(GameTool::PrefsKey(GameToolType::TripleVerctical), "TripleVerctical_gameTool");

    int raised = 0;
    tools.SelectionUpdate.Add([&](GameTool&, GameTool&, bool) { ++raised; });
    tools.SetSelected(tools.Tool(2), true);
    EXPECT_EQ(raised, 0);
}

TEST_F(GameTools, RemoteDefaultSeedsOnlyUntilACountIsStored) {
    fetcher_.Next = {{"game_tool_vertical_default", "5"}};
    {
        auto run = Start();
        GameTool& vertical = run->Tools.Tool(GameToolType::TripleVerctical);
        EXPECT_EQ(vertical.Count(), 5);
        for (int i = 0; i < 3; ++i) vertical.Use();
        // Use() writes through to the store: the fetched 5 wins over the configured 1, and 5 - 3 =
        // 2.
        EXPECT_EQ(store_->GetInt("TripleVerctical_gameTool"), 2);
    }
    fetcher_.Next = {{"game_tool_vertical_default", "9"}};
    auto run = Start();
    EXPECT_EQ(run->Tools.Tool(GameToolType::TripleVerctical).Count(), 2);
    // A stored 0 is kept too.
    GameTool& horizontal = run->Tools.Tool(GameToolType::TripleHorizontal);
    // The configured default of 1 drops to 0. Were 0 taken for "nothing stored", the next run
    // would show 1 again.
    horizontal.Use();
    auto again = Start();
    EXPECT_EQ(again->Tools.Tool(GameToolType::TripleHorizontal).Count(), 0);
}

TEST_F(GameTools, RunningOutFallsBackToSingleAndARewardRefills) {
    auto run = Start();
    auto& tools = run->Tools;
    GameTool& horizontal = tools.Tool(GameToolType::TripleHorizontal);
    std::vector<Selection> selections;
    tools.SelectionUpdate.Add([&](GameTool& from, GameTool& to, bool byUser) {
        selections.push_back({from.ToolType(), to.ToolType(), byUser});
    });

    int videos = 0;
    bool grant = false;
    // Calls one of the two continuations at once, so count and selection are settled when
    // ClickedGameTool returns.
    auto showRewarded = [&](std::string_view placement, std::function<void()> onReward, std::function<void()> onFail) {
        ++videos;
        EXPECT_EQ(placement, "game_tools");
        if (grant) onReward();
        else onFail();
    };

    // One use is left, so the click selects without a video.
    tools.ClickedGameTool(horizontal, showRewarded);
    horizontal.Use(); // the last use
    EXPECT_EQ(horizontal.Count(), 0);
    EXPECT_FALSE(horizontal.CanUse());
    // The fallback is reported with byUser false, which tells it from a click.
    EXPECT_EQ(selections, (std::vector<Selection>{{GameToolType::Single, GameToolType::TripleHorizontal, true},
                                                  {GameToolType::TripleHorizontal, GameToolType::Single, false}}));
    horizontal.Use(); // nothing left: no change
    EXPECT_EQ(horizontal.Count(), 0);

    tools.ClickedGameTool(horizontal, showRewarded); // video not completed
    EXPECT_EQ(videos, 1);
    EXPECT_EQ(horizontal.Count(), 0);
    EXPECT_EQ(tools.Selected().ToolType(), GameToolType::Single);

    grant = true;
    // The reward gives 0 + 4 = 4, is stored, and selects the tool as the user's own choice.
    tools.ClickedGameTool(horizontal, showRewarded);
    EXPECT_EQ(videos, 2);
    EXPECT_EQ(horizontal.Count(), 4);
    EXPECT_EQ(store_->GetInt("TripleHorizontal_gameTool"), 4);
    EXPECT_EQ(tools.Selected().ToolType(), GameToolType::TripleHorizontal);
    EXPECT_TRUE(selections.back().ByUser);

    // An unselected tool that runs out also sends the selection back to the single cell.
    GameTool& vertical = tools.Tool(GameToolType::TripleVerctical);
    vertical.Use();
    EXPECT_EQ(tools.Selected().ToolType(), GameToolType::Single);
}

TEST_F(GameTools, UnlimitedToolsAreNeverSpent) {
    fetcher_.Next = {{"unlim_tools", "1"}};
    {
        auto run = Start();
        auto& tools = run->Tools;
        GameTool& vertical = tools.Tool(GameToolType::TripleVerctical);
        EXPECT_TRUE(vertical.Unlimit());
        int videos = 0;
        tools.ClickedGameTool(vertical, [&](auto, auto, auto) { ++videos; });
        EXPECT_EQ(&tools.Selected(), &vertical);
        // Five uses exceed the default of 1, so a limited tool would have run out and lost the
        // selection.
        for (int i = 0; i < 5; ++i) vertical.Use();
        EXPECT_EQ(videos, 0);
        EXPECT_EQ(&tools.Selected(), &vertical);
        // Neither the uses nor the seeded default may leave a count behind.
        EXPECT_FALSE(store_->HasKey("TripleVerctical_gameTool"));
    }
    // Created unlimited, then limited by the remote values: the count stored earlier is used.
    ASSERT_TRUE(store_->SetInt("TripleVerctical_gameTool", 7).Ok());
    fetcher_.Next = {{"unlim_tools", "0"}};
    auto run = Start(); // the previous run's unlimited value is active until the fetch
    EXPECT_FALSE(run->Tools.Tool(GameToolType::TripleVerctical).Unlimit());
    EXPECT_EQ(run->Tools.Tool(GameToolType::TripleVerctical).Count(), 7);
}
