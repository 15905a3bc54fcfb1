// Taking placements back and the hint, played through the real program: what the board and the
// palette show after an undo, and what a second start finds on disk.
#include "GameSteps.h"
#include "ScriptedProgram.h"

#include "platform/prefs/Prefs.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include <map>

namespace {

using pg::json::Value;
using pgtest::Cell;
using pgtest::Consent;
using pgtest::DragPenTo;
using pgtest::Events;
using pgtest::Filled;
using pgtest::Nearest;
using pgtest::OpenZone;
using pgtest::ScriptedProgram;
using pgtest::Selectable;

const std::string kTwoZones = "1641859200000"; // 14 × 20, two zones of 7 columns

std::map<int, int> Remaining(const Value& game) {
    std::map<int, int> out;
    for (const auto& p : game["palette"]) out[p["number"].get<int>()] = p["remaining"].get<int>();
    return out;
}

int Count(const std::vector<std::string>& events, const std::string& name) {
    return int(std::count(events.begin(), events.end(), name));
}

} // namespace

TEST(UndoAndHint, AHintPlacesNothingAndThreeUndosOfFivePlacementsLeaveTheBoardAndTheRecordAsAfterTwo) {
    auto dir = pgtest::E2eFolder("undo");
    {
        // The tutorial was seen, so the row of tools (with the hint and undo) is offered.
        auto store = pg::prefs::SqlitePreferenceStore::Open(dir / "preferences.sqlite");
        ASSERT_TRUE(store);
        pg::prefs::PrefsBool(*store, "tutor").Set(true);
    }
    std::set<std::pair<int, int>> afterTwo;
    std::map<int, int> remainingAfterTwo;
    {
        ScriptedProgram program(dir, {"--open", kTwoZones});
        Consent(program);
        OpenZone(program, 1);
        Value game = program.State()["game"];
        ASSERT_TRUE(Filled(game).empty());

        // Five placements, one cell each; after the first the pen stands on a filled cell, and the
        // hint flies it onto a free cell of the selected number, placing nothing.
        for (int placed = 1; placed <= 5; ++placed) {
            DragPenTo(program, game, Nearest(game, Selectable(game)).rect);
            game = program.State()["game"];
            ASSERT_EQ(Filled(game).size(), std::size_t(placed));
            if (placed == 1) {
                program.Ok("key h");
                program.Ok("wait 0.5");
                game = program.State()["game"];
                ASSERT_TRUE(game["pen"]["cell"].is_array());
                const int px = game["pen"]["cell"][0], py = game["pen"]["cell"][1];
                bool onFreeCell = false;
                for (const Cell& c : Selectable(game)) onFreeCell = onFreeCell || (c.x == px && c.y == py);
                EXPECT_TRUE(onFreeCell) << "pen at " << px << ", " << py;
                EXPECT_EQ(Filled(game).size(), 1u);
                EXPECT_EQ(game["history"]["undo"], 1);
            }
            if (placed == 2) {
                afterTwo = Filled(game);
                remainingAfterTwo = Remaining(game);
            }
        }
        // Three undos: the button once, then the keys.
        ASSERT_TRUE(program.TapWidget("undo_button"));
        program.Ok("wait 0.1");
        program.Ok("key ctrl+z");
        program.Ok("key ctrl+z");
        program.Ok("wait 0.1");
        game = program.State()["game"];
        EXPECT_EQ(Filled(game), afterTwo);
        EXPECT_EQ(Remaining(game), remainingAfterTwo);
        EXPECT_EQ(game["history"]["undo"], 2);
        EXPECT_EQ(game["history"]["redo"], 3);
        // Both redo keys put placements down again; undo takes them back once more.
        program.Ok("key ctrl+y");
        program.Ok("wait 0.2");
        program.Ok("key ctrl+shift+z");
        program.Ok("wait 0.2");
        game = program.State()["game"];
        EXPECT_EQ(Filled(game).size(), 4u);
        EXPECT_EQ(game["history"]["redo"], 1);
        program.Ok("key ctrl+z");
        program.Ok("key ctrl+z");
        program.Ok("wait 0.1");
        game = program.State()["game"];
        EXPECT_EQ(Filled(game), afterTwo);
        EXPECT_EQ(Remaining(game), remainingAfterTwo);
        program.Ok("key Escape");
        program.Ok("wait 1");
    }
    {
        // A new start reads the record from disk.
        ScriptedProgram program(dir, {"--open", kTwoZones});
        Consent(program);
        OpenZone(program, 1);
        const Value game = program.State()["game"];
        EXPECT_EQ(Filled(game), afterTwo);
        EXPECT_EQ(Remaining(game), remainingAfterTwo);
        EXPECT_EQ(game["history"]["undo"], 0) << "the history does not outlive the zone";
        EXPECT_EQ(program.Quit(), 0);
    }
    const auto events = Events(dir);
    EXPECT_EQ(Count(events, "app_game_hint"), 1);
    EXPECT_EQ(Count(events, "app_game_undo"), 5);
    std::filesystem::remove_all(dir);
}
