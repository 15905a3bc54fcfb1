// The colour symbols through the real program: the setting in the settings window, what the board
// and the palette show with it, and that it is kept for the next start.
#include "GameSteps.h"

using namespace pgtest;
using pg::json::Value;

namespace {

// A shipped picture with 15 numbers, so the palette runs past the first round of shapes.
constexpr const char* kManyColours = "1641556800000";

} // namespace

TEST(ColourSymbols, TheSettingDrawsEachNumbersSymbolOnItsCellsAndIsKept) {
    auto dir = E2eFolder("symbols");
    {
        ScriptedProgram program(dir, {"--open", kManyColours});
        Consent(program);
        Value state = program.State();
        EXPECT_EQ(state["settings"], Value({{"music", true}, {"sounds", true}, {"vibration", true}, {"symbols", false}}));
        for (const auto& e : state["game"]["palette"]) EXPECT_TRUE(e["symbol"].is_null()) << "off by default";

        ASSERT_TRUE(program.TapWidget("settings_button"));
        program.Ok("wait 0.6");
        ASSERT_TRUE(program.TapWidget("symbolsElement"));
        program.Ok("wait 0.4");
        EXPECT_EQ(program.State()["settings"]["symbols"], true);
        program.Ok("key Escape");
        program.Ok("wait 0.6");
        OpenZone(program);

        const Value game = program.State()["game"];
        std::map<int, std::string> symbols;
        std::string previous;
        for (const auto& e : game["palette"]) {
            const std::string symbol = e["symbol"].get<std::string>();
            EXPECT_NE(symbol, previous) << "number " << e["number"] << " looks like the one before it";
            EXPECT_TRUE(symbols.emplace(e["number"].get<int>(), symbol).second);
            previous = symbol;
        }
        ASSERT_EQ(symbols.size(), 15u);
        ASSERT_FALSE(game["cells"].empty());
        for (const auto& c : game["cells"]) {
            if (c["filled"].get<bool>()) continue;
            EXPECT_EQ(c["symbol"], symbols[c["number"].get<int>()]) << c.dump();
        }
        program.Ok("quit");
    }
    // The next start shows them from the first frame.
    ScriptedProgram again(dir, {"--open", kManyColours});
    again.WaitUntil(GameReady, 30);
    EXPECT_EQ(again.State()["settings"]["symbols"], true);
    OpenZone(again);
    const Value cells = again.State()["game"]["cells"];
    ASSERT_FALSE(cells.empty());
    EXPECT_TRUE(cells[0]["symbol"].is_string());
}
