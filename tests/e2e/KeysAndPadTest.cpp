// The whole game without the pointer: the consent, the hint, an undo, the tutorial's zone and its win
// window with the keyboard alone and with a game controller alone, the menu walked into a picture
// by keys, and the stamp walked over a zone's edge into the next zone.
#include "GameSteps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using pg::json::Value;
using pgtest::Consent;
using pgtest::ScriptedProgram;

const std::string kTutorial = "1643264137996";
const std::string kTwoZones = "1641859200000"; // 14 × 20, two zones of 7 columns

// The commands of one way of playing: the four ways, the press, the next element.
struct Controls {
    const char* Name;
    std::string Left, Right, Up, Down, Press, Next, Undo, Hint;
};
const Controls kKeys{"keys", "key Left", "key Right", "key Up", "key Down", "key Return", "key Tab", "key ctrl+z", "key h"};
const Controls kPad{"pad",    "pad dpleft", "pad dpright",       "pad dpup", "pad dpdown",
                    "pad a",  "pad rightshoulder", "pad x",      "pad y"};

std::string Focus(ScriptedProgram& program) {
    const Value focus = program.State()["focus"];
    return focus.is_string() ? focus.get<std::string>() : std::string();
}

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Moves the focus with `next` until it stands on the element whose path ends so, and presses it.
void PressByFocus(ScriptedProgram& program, const Controls& c, const std::string& pathEnd) {
    for (int i = 0; i < 12 && !EndsWith(Focus(program), pathEnd); ++i) program.Ok(c.Next);
    ASSERT_TRUE(EndsWith(Focus(program), pathEnd)) << Focus(program);
    program.Ok(c.Press);
}

void AcceptConsent(ScriptedProgram& program, const Controls& c) {
    ASSERT_TRUE(program.WaitUntil([](const Value& s) {
        const Value* accept = ScriptedProgram::Widget(s, "acceptButton");
        return accept && (*accept)["interactable"] == true;
    }));
    PressByFocus(program, c, "GdprWindow/content/acceptButton");
}

// Walks the stamp onto a cell with the arrows and places there.
void PlaceAt(ScriptedProgram& program, const Controls& c, const Value& game, int x, int y) {
    const Value cell = game["pen"]["cell"];
    ASSERT_TRUE(cell.is_array()) << game["pen"];
    const int px = cell[0], py = cell[1];
    for (int i = px; i < x; ++i) program.Ok(c.Right);
    for (int i = px; i > x; --i) program.Ok(c.Left);
    for (int j = py; j < y; ++j) program.Ok(c.Up);
    for (int j = py; j > y; --j) program.Ok(c.Down);
    program.Ok(c.Press);
    program.Ok("wait 0.1");
}

int Remaining(const Value& game) {
    int n = 0;
    for (const auto& p : game["palette"]) n += p["remaining"].get<int>();
    return n;
}

} // namespace

TEST(KeysAndPad, TheTutorialsZoneIsPaintedToTheWinWindowWithTheKeysAloneAndWithTheControllerAlone) {
    for (const Controls& c : {kKeys, kPad}) {
        SCOPED_TRACE(c.Name);
        auto dir = pgtest::E2eFolder(std::string("controls_") + c.Name, {}); // the tutorial opens by itself
        ScriptedProgram program(dir, {});
        AcceptConsent(program, c);
        ASSERT_TRUE(program.WaitUntil(pgtest::GameReady, 30));
        program.Ok("wait 0.6");
        Value game = program.State()["game"];
        ASSERT_EQ(game["openZone"], 3);
        ASSERT_EQ(Remaining(game), 25);
        // A cell that does not take the number: the press places nothing.
        const auto filled = pgtest::Filled(game);
        program.Ok(c.Press);
        program.Ok("wait 0.1");
        EXPECT_EQ(pgtest::Filled(program.State()["game"]), filled);
        // The hint brings the stamp onto a free cell of the number; a placement there is undone.
        program.Ok(c.Hint);
        program.Ok("wait 1");
        game = program.State()["game"];
        bool onFree = false;
        for (const auto& cell : pgtest::Selectable(game))
            onFree |= game["pen"]["cell"] == Value::array({cell.x, cell.y});
        EXPECT_TRUE(onFree) << game["pen"];
        program.Ok(c.Press);
        program.Ok("wait 0.3");
        EXPECT_EQ(Remaining(program.State()["game"]), 24);
        program.Ok(c.Undo);
        program.Ok("wait 0.3");
        game = program.State()["game"];
        EXPECT_EQ(Remaining(game), 25);
        // Every cell of the block in turn, the numbers handing over as they finish.
        int placements = 0;
        for (int i = 0; i < 120 && game.is_object() && Remaining(game) > 0; ++i) {
            auto cells = pgtest::Selectable(game);
            if (cells.empty()) {
                program.Ok("wait 0.3");
            } else {
                const auto& pen = game["pen"]["cell"];
                auto nearest = cells.front();
                int best = 1 << 30;
                for (const auto& cell : cells) {
                    const int d = std::abs(cell.x - pen[0].get<int>()) + std::abs(cell.y - pen[1].get<int>());
                    if (d < best) best = d, nearest = cell;
                }
                PlaceAt(program, c, game, nearest.x, nearest.y);
                ++placements;
            }
            game = program.State()["game"];
        }
        EXPECT_GE(placements, 25);
        ASSERT_TRUE(program.WaitUntil([](const Value& s) { return s["top"] == "WinWindow"; }, 60))
            << program.State()["windows"];
        // The win window is walked the same way: its focus shows on one of its buttons.
        program.Ok("wait 1.5");
        program.Ok(c.Next);
        EXPECT_EQ(Focus(program).rfind("WinWindow/", 0), 0u) << Focus(program);
        EXPECT_EQ(program.Quit(), 0);
        std::filesystem::remove_all(dir);
    }
}

TEST(KeysAndPad, TheMenuIsWalkedIntoAPictureByKeysAndTheStampCrossesIntoTheNextZone) {
    auto dir = pgtest::E2eFolder("controls_menu");
    ScriptedProgram program(dir, {});
    AcceptConsent(program, kKeys);
    ASSERT_TRUE(program.WaitForMenu());
    ASSERT_TRUE(program.WaitUntil([](const Value& s) { return s["menu"].is_object() && !s["menu"]["cells"].empty(); }));
    program.Ok("wait 1");
    // Down the grid: rows of cells, scrolled into view as the focus goes below the screen.
    std::string focus;
    for (int i = 0; i < 12 && focus.find("/cell") == std::string::npos; ++i) {
        program.Ok("key Down");
        focus = Focus(program);
    }
    ASSERT_NE(focus.find("/cell"), std::string::npos) << focus;
    for (int i = 0; i < 4; ++i) program.Ok("key Down");
    Value state = program.State();
    focus = state["focus"].get<std::string>();
    const Value* widget = ScriptedProgram::Widget(state, focus.substr(focus.find('/')));
    ASSERT_NE(widget, nullptr) << focus;
    const Value& rect = (*widget)["rect"];
    EXPECT_GE(rect[1].get<int>(), 0);
    EXPECT_LE(rect[1].get<int>() + rect[3].get<int>(), 960) << "the focused cell is in view";
    std::string key;
    for (const auto& cell : state["menu"]["cells"])
        if (cell["rect"] == rect) key = cell["key"];
    ASSERT_FALSE(key.empty()) << rect;
    program.Ok("key Return");
    ASSERT_TRUE(program.WaitUntil(pgtest::GameReady, 30));
    EXPECT_EQ(program.State()["game"]["key"], key);
    program.Ok("key Escape");
    ASSERT_TRUE(program.WaitForMenu());
    EXPECT_EQ(program.Quit(), 0);

    // A picture of two zones side by side: Z opens the suggested zone, the arrows walk to its
    // right edge and one more step opens the zone beyond, the stamp on the cell next door.
    ScriptedProgram game(dir, {"--open", kTwoZones});
    ASSERT_TRUE(game.WaitUntil(pgtest::GameReady, 30));
    game.Ok("wait 0.6");
    Value g = game.State()["game"];
    if (g["openZone"].is_null()) {
        game.Ok("key z");
        ASSERT_TRUE(game.WaitUntil([](const Value& s) { return s["game"]["openZone"].is_number(); }, 30));
        game.Ok("wait 2.6");
    }
    g = game.State()["game"];
    const int zone = g["openZone"];
    ASSERT_TRUE(zone == 0 || zone == 1) << g["openZone"];
    // Toward the other zone, whichever side it lies.
    const Value& own = g["zones"][std::size_t(zone)]["cells"];
    const Value& other = g["zones"][std::size_t(1 - zone)]["cells"];
    const bool right = other[0].get<int>() >= own[2].get<int>();
    const std::string toward = right ? "key Right" : "key Left";
    const int edge = right ? own[2].get<int>() - 1 : own[0].get<int>(), beyond = right ? edge + 1 : edge - 1;
    for (int i = 0; i < 8 && g["pen"]["cell"][0] != edge; ++i) {
        game.Ok(toward);
        game.Ok("wait 0.15"); // the stamp glides there
        g = game.State()["game"];
    }
    ASSERT_EQ(g["pen"]["cell"][0], edge) << g["pen"] << g["zones"];
    EXPECT_EQ(g["openZone"], zone) << "the edge is still the zone's own";
    const int row = g["pen"]["cell"][1];
    game.Ok(toward);
    ASSERT_TRUE(game.WaitUntil([&](const Value& s) { return s["game"]["openZone"] == 1 - zone; }, 30));
    game.Ok("wait 2");
    g = game.State()["game"];
    EXPECT_EQ(g["pen"]["cell"], Value::array({beyond, row}));
    // Zoomed in close, the view follows the stamp walking up the zone: it stays on the screen,
    // clear of the panels.
    game.Ok("wheel 270 480 6");
    game.Ok("wait 0.5");
    for (int i = 0; i < 8; ++i) {
        game.Ok("key Up");
        game.Ok("wait 0.15");
    }
    g = game.State()["game"];
    EXPECT_EQ(g["pen"]["cell"], Value::array({beyond, row + 8})) << g["pen"];
    const int penY = g["pen"]["screen"][1];
    EXPECT_GT(penY, g["topPanel"][1].get<int>() + g["topPanel"][3].get<int>()) << g["pen"];
    EXPECT_LT(penY, g["paletteBar"][1].get<int>()) << g["pen"];
    EXPECT_EQ(game.Quit(), 0);
    std::filesystem::remove_all(dir);
}
