// The painting game played through the real program: opening, placing with every tool, leaving and
// coming back, the developer fill, the win window and what lands on disk and in the analytics.
#include "GameSteps.h"
#include "ScriptedProgram.h"

#include "platform/Files.h"
#include "platform/image/ImageCodec.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include <fstream>
#include <map>
#include <set>

namespace {

using pg::json::Value;
using pgtest::ScriptedProgram;
using pgtest::Cell;
using pgtest::Centre;
using pgtest::DragPenTo;
using pgtest::Events;
using pgtest::Filled;
using pgtest::GameReady;
using pgtest::OpenZone;
using pgtest::Selectable;

const std::string kTutorial = "1643264137996";
const std::string kTwoZones = "1641859200000"; // 14 × 20, two zones of 7 columns

// Pictures load on background reads, so a loaded machine takes more frames.
template <class F>
bool WaitFor(ScriptedProgram& program, F done, double seconds = 30) {
    return program.WaitUntil(done, seconds);
}

bool Has(const std::set<std::pair<int, int>>& cells, int x, int y) { return cells.count({x, y}) != 0; }

// A cell whose neighbours along the tool's line also take a diamond now.
std::optional<Cell> TripleCentre(const Value& game, bool vertical) {
    std::set<std::pair<int, int>> free;
    for (const Cell& c : Selectable(game)) free.insert({c.x, c.y});
    std::vector<Cell> centres;
    for (const Cell& c : Selectable(game)) {
        const int dx = vertical ? 0 : 1, dy = vertical ? 1 : 0;
        if (Has(free, c.x - dx, c.y - dy) && Has(free, c.x + dx, c.y + dy)) centres.push_back(c);
    }
    if (centres.empty()) return std::nullopt;
    return Nearest(game, centres);
}

// The cells of the open zone still to paint, from the palette's counts.
int Remaining(const Value& game) {
    int n = 0;
    for (const auto& p : game["palette"]) n += p["remaining"].get<int>();
    return n;
}

// The centre of a free run of three along the tool's line, selecting the palette's numbers in
// turn until one has such a run.
std::optional<Cell> SelectTriple(ScriptedProgram& program, bool vertical) {
    Value game = program.State()["game"];
    if (auto centre = TripleCentre(game, vertical)) return centre;
    for (const auto& p : game["palette"]) {
        if (p["remaining"].get<int>() < 3 || p["rect"].is_null()) continue;
        program.Ok("tap " + Centre(p["rect"]));
        if (auto centre = TripleCentre(program.State()["game"], vertical)) return centre;
    }
    return std::nullopt;
}

} // namespace

TEST(GameScript, TheTutorialPictureIsPaintedWithEveryToolToTheWinWindow) {
    auto dir = pgtest::E2eFolder("tutorial", {}); // the shipped remote defaults
    {
        // First visit: the consent opens the tutorial picture by itself, straight in its zone 3
        // with all but a 5 × 5 block painted and the hand showing what to do; no tools yet. A few
        // single diamonds (the first touch sends the hand away), back to the menu.
        ScriptedProgram program(dir, {});
        Consent(program);
        Value state = program.State();
        Value game = state["game"];
        ASSERT_TRUE(game.is_object()) << "the game window did not open";
        EXPECT_EQ(game["key"], kTutorial);
        EXPECT_EQ(game["zones"].size(), 4u);
        EXPECT_EQ(game["openZone"], 3);
        EXPECT_EQ(game["tutorHand"], true) << "the hand shows the step for zone 3";
        EXPECT_EQ(Remaining(game), 25);
        EXPECT_EQ(ScriptedProgram::Widget(state, "tool_0"), nullptr) << "the tools come after the tutorial";
        for (int i = 0; i < 3; ++i) {
            game = program.State()["game"];
            auto cells = Selectable(game);
            ASSERT_FALSE(cells.empty());
            DragPenTo(program, game, Nearest(game, cells).rect);
        }
        game = program.State()["game"];
        EXPECT_EQ(Remaining(game), 22);
        EXPECT_EQ(game["tutorHand"], false);
        program.Ok("key Escape");
        program.Ok("wait 1");
        EXPECT_TRUE(program.State()["game"].is_null());
        EXPECT_EQ(program.Quit(), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "Progress" / (kTutorial + ".sfs")));
    {
        // Second visit: the overview, where only zone 3 is left; the tools are offered now: a
        // column, a row, then single cells to the last one.
        ScriptedProgram program(dir, {"--open", kTutorial});
        Consent(program);
        Value game = program.State()["game"];
        ASSERT_EQ(game["zones"].size(), 4u);
        for (const auto& z : game["zones"]) EXPECT_EQ(z["complete"], z["index"] != 3) << z;
        OpenZone(program, 3);
        game = program.State()["game"];
        EXPECT_EQ(game["tutorHand"], false) << "the hand is shown once";
        EXPECT_EQ(Remaining(game), 22);
        for (auto [tool, name, vertical] : {std::tuple{"tool_0", "TripleVerctical", true},
                                            std::tuple{"tool_1", "TripleHorizontal", false}}) {
            ASSERT_TRUE(program.TapWidget(tool));
            ASSERT_EQ(program.State()["game"]["tool"], name);
            auto centre = SelectTriple(program, vertical);
            ASSERT_TRUE(centre) << name;
            game = program.State()["game"];
            const int before = Remaining(game);
            DragPenTo(program, game, centre->rect);
            EXPECT_EQ(Remaining(program.State()["game"]), before - 3) << name;
        }
        ASSERT_TRUE(program.TapWidget("tool_2"));
        game = program.State()["game"];
        EXPECT_EQ(game["tool"], "Single");
        // A finished number hands over to the next after its animation.
        for (int i = 0; i < 80 && game.is_object() && Remaining(game) > 0; ++i) {
            auto cells = Selectable(game);
            if (cells.empty()) program.Ok("wait 0.3");
            else DragPenTo(program, game, Nearest(game, cells).rect);
            game = program.State()["game"];
        }
        EXPECT_TRUE(WaitFor(program, [](const Value& s) { return s["top"] == "WinWindow"; }))
            << program.State()["windows"];
        EXPECT_EQ(program.Quit(), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "Progress" / (kTutorial + ".cfs")));
    EXPECT_FALSE(std::filesystem::exists(dir / "Progress" / (kTutorial + ".sfs")));
    // The game's events in their order.
    const auto events = Events(dir);
    std::vector<std::string> game;
    const std::set<std::string> wanted = {"app_game_started", "app_area_tapped", "app_area_opened",
                                          "app_game_diamond_first", "app_game_quit", "app_game_continue",
                                          "app_change_tool", "app_game_number_ended", "app_game_part_ended",
                                          "app_game_ended"};
    for (const auto& e : events)
        if (wanted.count(e) && (game.empty() || game.back() != e)) game.push_back(e);
    // The tutorial opens with every cell but its block painted, so it has no first diamond.
    const std::vector<std::string> opening = {"app_game_started", "app_area_opened", "app_game_quit",
                                              "app_game_continue", "app_area_tapped", "app_area_opened",
                                              "app_change_tool"};
    ASSERT_GE(game.size(), opening.size());
    EXPECT_EQ(std::vector<std::string>(game.begin(), game.begin() + std::ptrdiff_t(opening.size())), opening);
    EXPECT_EQ(game.back(), "app_game_ended");
    EXPECT_NE(std::find(game.begin(), game.end(), "app_game_part_ended"), game.end());
    std::filesystem::remove_all(dir);
}

TEST(GameScript, LeavingAPictureAndRestartingFindsExactlyTheFilledCells) {
    auto dir = pgtest::E2eFolder("restart");
    std::set<std::pair<int, int>> painted;
    {
        ScriptedProgram program(dir, {"--open", kTwoZones});
        Consent(program);
        Value game = program.State()["game"];
        ASSERT_TRUE(game.is_object());
        ASSERT_EQ(game["zones"].size(), 2u);
        OpenZone(program, 1);
        // A placement on a cell of another number is refused and counted nowhere.
        game = program.State()["game"];
        const int selected = game["selectedNumber"];
        std::vector<Cell> others;
        for (const auto& c : game["cells"])
            if (c["number"].get<int>() != selected && c["selected"] == false && !c["filled"].get<bool>())
                others.push_back({c["x"], c["y"], Centre(c["rect"])});
        ASSERT_FALSE(others.empty());
        DragPenTo(program, game, Nearest(game, others).rect);
        EXPECT_TRUE(Filled(program.State()["game"]).empty());
        // Four drags, each to the cell of the number nearest to the pen: four diamonds.
        for (int i = 0; i < 10 && Filled(game).size() < 4; ++i) {
            DragPenTo(program, game, Nearest(game, Selectable(game)).rect);
            game = program.State()["game"];
        }
        painted = Filled(game);
        EXPECT_EQ(painted.size(), 4u);
        // The zoom button's ring shows the finished share of the zone.
        const double ring = program.State()["game"]["zoomProgress"].get<double>();
        EXPECT_GT(ring, 0.0);
        EXPECT_LT(ring, 0.5);
        program.Ok("key Escape");
        program.Ok("wait 1");
        // No quit: the program is killed (kill -9) here; leaving the picture was the save point.
    }
    {
        ScriptedProgram program(dir, {"--open", kTwoZones});
        Consent(program);
        OpenZone(program, 1);
        Value game = program.State()["game"];
        EXPECT_EQ(Filled(game), painted);
        // The keyboard: a digit picks a palette entry of the page, Z is the zoom button.
        const int before = game["selectedNumber"];
        program.Ok("key 2");
        program.Ok("wait 0.1");
        EXPECT_NE(program.State()["game"]["selectedNumber"].get<int>(), before);
        program.Ok("key z");
        program.Ok("wait 1.5");
        EXPECT_TRUE(program.State()["game"]["openZone"].is_null());
        EXPECT_EQ(program.Quit(), 0);
    }
    std::filesystem::remove_all(dir);
}

TEST(GameScript, TheDeveloperFillPaintsAWholePictureTheDueRateDialogPrecedesTheWinWindowItsStarsRateAndAMissingPictureGoesBackToTheMenu) {
    // The rate dialog is due at the first and the second finished picture.
    auto dir = pgtest::E2eFolder("fill", {{"tutorial_picture", "0"}, {"rate_us_levels_count", "1,2"}});
    ScriptedProgram program(dir, {"--open", kTwoZones, "--developer"});
    Consent(program);
    ASSERT_TRUE(program.TapWidget("force_win"));
    EXPECT_TRUE(WaitFor(program, [](const Value& s) {
        const Value* cancel = ScriptedProgram::Widget(s, "cancelButton");
        return s["top"] == "RateWindow" && cancel && (*cancel)["interactable"] == true;
    })) << program.State()["windows"] << program.State()["widgets"];
    ASSERT_TRUE(program.TapWidget("cancelButton"));
    EXPECT_TRUE(WaitFor(program, [](const Value& s) { return s["top"] == "WinWindow"; })) << program.State()["windows"];
    Value state;
    EXPECT_EQ(program.Quit(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "Progress" / (kTwoZones + ".cfs")));

    // An unknown key: one line and the menu.
    {
        ScriptedProgram again(dir, {"--open", "4242"});
        Consent(again, false);
        state = again.State();
        EXPECT_TRUE(state["game"].is_null());
        EXPECT_NE(state["top"].get<std::string>().find("Menu"), std::string::npos);
        EXPECT_EQ(again.Quit(), 0);
    }

    // At the second picture a tap on a star rates the game: the dialog closes onto the win window.
    ScriptedProgram second(dir, {"--open", "1643090400000", "--developer"});
    Consent(second);
    ASSERT_TRUE(second.TapWidget("force_win"));
    EXPECT_TRUE(WaitFor(second, [](const Value& s) {
        const Value* star = ScriptedProgram::Widget(s, "stars/star_4");
        return s["top"] == "RateWindow" && star && (*star)["interactable"] == true;
    })) << second.State()["windows"];
    ASSERT_TRUE(second.TapWidget("stars/star_4"));
    EXPECT_TRUE(WaitFor(second, [](const Value& s) { return s["top"] == "WinWindow"; })) << second.State()["windows"];
    EXPECT_EQ(second.Quit(), 0);
    std::ifstream events(dir / "analytics" / "secondary.jsonl");
    std::vector<std::string> actions;
    for (std::string line; std::getline(events, line);)
        if (line.find("\"app_rr_action\"") != std::string::npos)
            actions.push_back(line.find("\"rate\"") != std::string::npos ? "rate" : line.find("\"cancel\"") != std::string::npos ? "cancel" : line);
    EXPECT_EQ(actions, (std::vector<std::string>{"cancel", "rate"}));
    std::filesystem::remove_all(dir);
}

TEST(GameScript, ARewardedVideoRefillsAnEmptyToolWhichThenPlacesThreeDiamonds) {
    auto dir = pgtest::E2eFolder("refill");
    {
        // The tutorial was seen, so the tools are offered; the column tool is used up.
        auto store = pg::prefs::SqlitePreferenceStore::Open(dir / "preferences.sqlite");
        ASSERT_TRUE(store);
        pg::prefs::PrefsBool(*store, "tutor").Set(true);
        pg::prefs::PrefsInt(*store, "TripleVerctical_gameTool").Set(0);
    }
    ScriptedProgram program(dir, {"--open", kTwoZones});
    Consent(program);
    ASSERT_TRUE(WaitFor(program, GameReady));
    OpenZone(program, 0);
    auto badge = [&program] {
        Value state = program.State();
        const Value* tool = ScriptedProgram::Widget(state, "tool_0"); // the button shows its count badge
        return tool ? (*tool)["text"].get<std::string>() : std::string("<none>");
    };
    ASSERT_EQ(badge(), "AD");
    const std::string before = program.State()["game"]["tool"];

    ASSERT_TRUE(program.TapWidget("tool_0"));
    Value state = program.State();
    ASSERT_EQ(state["ads"]["rewarded"], true) << "an empty tool offers a video";
    EXPECT_EQ(state["game"]["tool"], before);
    program.Ok("wait 5.2"); // the promotion's countdown
    ASSERT_TRUE(program.TapWidget("houseAdCollect"));
    program.Ok("wait 0.2");
    state = program.State();
    EXPECT_EQ(state["ads"]["rewarded"], false);
    EXPECT_EQ(state["game"]["tool"], "TripleVerctical") << "the refilled tool is selected";
    EXPECT_EQ(badge(), "3");

    Value game = program.State()["game"];
    auto centre = TripleCentre(game, true);
    ASSERT_TRUE(centre);
    const std::size_t filled = Filled(game).size();
    DragPenTo(program, game, centre->rect);
    EXPECT_EQ(Filled(program.State()["game"]).size(), filled + 3);
    EXPECT_EQ(badge(), "2");
    EXPECT_EQ(program.Quit(), 0);
    std::filesystem::remove_all(dir);
}

namespace {

// Whether the window's square around (x, y) (window pixels from the top left) shows a picture
// rather than a plain card: no one colour covers most of it (the win window's sparkles that
// drift over a blank card do not make it a picture).
bool ShowsMoreThanACard(const std::filesystem::path& png, int x, int y, int half) {
    auto bytes = pg::files::ReadAll(png);
    if (!bytes) return false;
    auto image = pg::image::DecodePng(*bytes);
    if (!image) return false;
    std::map<std::uint32_t, int> colours;
    int samples = 0;
    for (int py = y - half; py < y + half; py += 2)
        for (int px = x - half; px < x + half; px += 2) {
            const int row = image->Height() - 1 - py;
            if (!image->Contains(px, row)) continue;
            pg::Rgba8 c = image->GetPixel(px, row);
            ++colours[std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B];
            ++samples;
        }
    int most = 0;
    for (const auto& [colour, count] : colours) most = std::max(most, count);
    return samples > 0 && most < samples * 7 / 10;
}

} // namespace

TEST(GameScript, AFinishedPictureOpenedAgainShowsItsPhotographOnTheWinWindow) {
    auto dir = pgtest::E2eFolder("reopen_finished", {{"tutorial_picture", "0"}, {"min_images_count_for_inter", "100"}});
    {
        ScriptedProgram program(dir, {"--open", kTwoZones, "--developer"});
        Consent(program);
        ASSERT_TRUE(program.TapWidget("force_win"));
        ASSERT_TRUE(WaitFor(program, [](const Value& s) { return s["top"] == "WinWindow"; })) << program.State()["windows"];
        program.Ok("wait 1");
        program.Ok("shot " + (dir / "first.png").string());
        EXPECT_TRUE(ShowsMoreThanACard(dir / "first.png", 270, 365, 50));
        EXPECT_EQ(program.Quit(), 0);
    }
    ScriptedProgram again(dir, {"--open", kTwoZones});
    ASSERT_TRUE(WaitFor(again, [](const Value& s) { return s["top"] == "WinWindow"; })) << again.State()["windows"];
    again.Ok("wait 1");
    again.Ok("shot " + (dir / "again.png").string());
    EXPECT_TRUE(ShowsMoreThanACard(dir / "again.png", 270, 365, 50)) << "a blank photograph: " << (dir / "again.png");
    EXPECT_EQ(again.Quit(), 0);
}
