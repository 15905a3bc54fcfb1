// The library's sub-tabs and the daily calendar, played through the real program.
#include "ScriptedProgram.h"

#include <algorithm>
#include <ctime>
#include <fstream>

namespace {

using pgtest::ScriptedProgram;

// The widgets of that kind, from the top of the screen down.
std::vector<const pg::json::Value*> OfKind(const pg::json::Value& state, const std::string& kind) {
    std::vector<const pg::json::Value*> found;
    for (const auto& w : state["widgets"])
        if (w["kind"] == kind) found.push_back(&w);
    std::stable_sort(found.begin(), found.end(), [](const pg::json::Value* a, const pg::json::Value* b) {
        return (*a)["rect"][1].get<int>() < (*b)["rect"][1].get<int>();
    });
    return found;
}

void Tap(ScriptedProgram& program, const pg::json::Value& widget) {
    const auto& r = widget["rect"];
    program.Ok("tap " + std::to_string(r[0].get<int>() + r[2].get<int>() / 2) + " " +
               std::to_string(r[1].get<int>() + r[3].get<int>() / 2));
}

} // namespace

TEST(Menu, DailyCalendarListsEarlierMonthsAndFoldsThemAndTheBadgeMarksANewDay) {
    std::tm today = pgtest::E2eToday();
    static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    auto dir = pgtest::E2eFolder("daily");
    {
        ScriptedProgram program(dir);
        ASSERT_TRUE(program.AcceptConsent());
        EXPECT_NE(ScriptedProgram::Widget(program.State(), "dailyBadge"), nullptr); // the first start on this day
        ASSERT_TRUE(program.TapWidget("dailyButton"));
        ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) { return !OfKind(s, "monthHeader").empty(); }));
        pg::json::Value state = program.State();
        EXPECT_EQ(ScriptedProgram::Widget(state, "dailyBadge"), nullptr);
        EXPECT_EQ(state["menu"]["tab"], "Daily");

        // Newest month first: this one (which lists the days before today) open, with its count
        // of finished days out of the listed ones; only the rows in view have cells. Once the
        // shipped calendar (to the end of 2030) has ended, its last month, whole, comes first.
        auto headers = OfKind(state, "monthHeader");
        ASSERT_GE(headers.size(), 1u);
        const bool ended = today.tm_year + 1900 > 2030;
        const int listed = ended ? 31 : today.tm_mday - 1;
        bool listsThisMonth = listed > 0;
        int newest = ended ? 11 : listsThisMonth ? today.tm_mon : (today.tm_mon + 11) % 12;
        EXPECT_EQ((*headers[0])["text"], months[newest]);
        EXPECT_EQ((*headers[0])["value"]["expanded"], listsThisMonth);
        EXPECT_EQ((*headers[0])["value"]["finished"], 0);
        if (listsThisMonth) {
            EXPECT_EQ((*headers[0])["value"]["days"], listed);
            std::size_t cells = state["menu"]["cells"].size();
            EXPECT_GE(cells, std::size_t(std::min(2, listed)));
            EXPECT_LE(cells, 8u);
            // Folding it takes its cells away and brings the month before into view, closed.
            Tap(program, *headers[0]);
            program.Ok("wait 0.5");
            state = program.State();
            EXPECT_EQ((*OfKind(state, "monthHeader")[0])["value"]["expanded"], false);
            EXPECT_TRUE(state["menu"]["cells"].empty());
        }
        headers = OfKind(state, "monthHeader");
        ASSERT_GE(headers.size(), 2u);
        EXPECT_EQ((*headers[1])["text"], months[(newest + 11) % 12]);
        EXPECT_EQ((*headers[1])["value"]["expanded"], false);
        // Opening it shows its days (offline their pictures may be missing: the cells still show).
        std::size_t shownCells = OfKind(state, "cell").size(); // the banner's
        Tap(program, *headers[1]);
        program.Ok("wait 0.5");
        state = program.State();
        EXPECT_EQ((*OfKind(state, "monthHeader")[1])["value"]["expanded"], true);
        EXPECT_GE(OfKind(state, "cell").size(), shownCells + 2);

        // Far down the list the years are labelled, back to December 2021.
        for (int i = 0; i < 25; ++i) program.Ok("drag 270 700 270 150 0.1");
        program.Ok("wait 3");
        state = program.State();
        EXPECT_NE(state.dump().find("\"text\":\"2021\""), std::string::npos);
        EXPECT_EQ((*OfKind(state, "monthHeader").back())["text"], "December");
        EXPECT_EQ(program.Quit(), 0);
    }
    // The second start on the same day shows no badge.
    ScriptedProgram again(dir);
    ASSERT_TRUE(again.WaitForMenu());
    EXPECT_EQ(ScriptedProgram::Widget(again.State(), "dailyBadge"), nullptr);
    EXPECT_EQ(again.Quit(), 0);
    std::filesystem::remove_all(dir);
}

TEST(Menu, LibrarySubtabsSwitchTheListAndTheirBarStopsAtTheTop) {
    auto dir = pgtest::E2eFolder("subtabs");
    ScriptedProgram program(dir);
    ASSERT_TRUE(program.AcceptConsent());
    pg::json::Value state = program.State();
    const pg::json::Value* all = ScriptedProgram::Widget(state, "allButton");
    ASSERT_NE(all, nullptr);
    int restY = (*all)["rect"][1].get<int>();
    std::string first = state["menu"]["cells"][0]["key"].get<std::string>();

    // Scrolling far moves the carousel away; the sub-tab bar stays at the top of the tab.
    for (int i = 0; i < 3; ++i) program.Ok("drag 270 700 270 200 0.1");
    program.Ok("wait 2");
    state = program.State();
    EXPECT_EQ(ScriptedProgram::Widget(state, "bannerScroller"), nullptr);
    int stuckY = (*ScriptedProgram::Widget(state, "allButton"))["rect"][1].get<int>();
    EXPECT_LT(stuckY, restY);
    for (int i = 0; i < 3; ++i) program.Ok("drag 270 700 270 200 0.1");
    program.Ok("wait 2");
    EXPECT_EQ((*ScriptedProgram::Widget(program.State(), "allButton"))["rect"][1].get<int>(), stuckY);

    // The bonuses list nothing and claim no loading that never ends; back on all pictures the
    // list shows again.
    ASSERT_TRUE(program.TapWidget("bonusesButton"));
    program.Ok("wait 0.5");
    state = program.State();
    EXPECT_TRUE(state["menu"]["cells"].empty());
    EXPECT_EQ(state["widgets"].dump().find("Loading"), std::string::npos);
    // The empty list says so, under the bar.
    const pg::json::Value* none = ScriptedProgram::Widget(state, "noBonuses/text");
    ASSERT_NE(none, nullptr);
    EXPECT_NE((*none)["text"].get<std::string>().find("bonus"), std::string::npos);
    EXPECT_GT((*none)["rect"][1].get<int>(), (*ScriptedProgram::Widget(state, "bonusesButton"))["rect"][1].get<int>());
    ASSERT_TRUE(program.TapWidget("allButton"));
    ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) { return !s["menu"]["cells"].empty(); }));
    EXPECT_EQ(ScriptedProgram::Widget(program.State(), "noBonuses/text"), nullptr);
    // Tapping the chosen sub-tab again goes back to the top.
    ASSERT_TRUE(program.TapWidget("allButton"));
    program.Ok("wait 0.5");
    state = program.State();
    EXPECT_EQ(state["menu"]["cells"][0]["key"], first);
    EXPECT_EQ((*ScriptedProgram::Widget(state, "allButton"))["rect"][1].get<int>(), restY);
    EXPECT_EQ(program.Quit(), 0);
    std::filesystem::remove_all(dir);
}

TEST(Menu, TheLibraryTellsWhereThePlayerCameBackFromEachTimeItShowsAndMarksTheFinishedPicture) {
    auto dir = pgtest::E2eFolder("menu_reason");
    {
        ScriptedProgram program(dir, {"--developer"});
        ASSERT_TRUE(program.AcceptConsent());
        auto openFirstCell = [&program] {
            const pg::json::Value cells = program.State()["menu"]["cells"];
            ASSERT_FALSE(cells.empty());
            Tap(program, cells[0]);
            ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) {
                return s["game"].is_object() && s["game"]["ready"] == true;
            }));
            program.Ok("wait 0.6");
        };
        openFirstCell();
        program.Ok("key Escape");
        ASSERT_TRUE(program.WaitForMenu());
        openFirstCell();
        const std::string finished = program.State()["game"]["key"];
        ASSERT_TRUE(program.TapWidget("force_win"));
        ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) { return s["top"] == "WinWindow"; }));
        program.Ok("wait 1");
        program.Ok("key Escape");
        ASSERT_TRUE(program.WaitForMenu());
        program.Ok("wait 0.5");
        // The finished picture carries its mark in the list, the others none.
        int marked = 0;
        const pg::json::Value menu = program.State()["menu"];
        for (const auto& c : menu["cells"]) {
            EXPECT_EQ(c["done"], c["key"] == finished) << c["key"];
            marked += c["done"].get<bool>() ? 1 : 0;
        }
        EXPECT_EQ(marked, 1);
        EXPECT_EQ(program.Quit(), 0);
    }
    std::ifstream in(dir / "analytics" / "main.jsonl");
    std::vector<std::string> reasons;
    for (std::string line; std::getline(in, line);) {
        auto v = pg::json::Parse(line);
        if (v && v->is_object() && (*v)["event"] == "app_game_library_shown") reasons.push_back((*v)["params"]["reason"]);
    }
    EXPECT_EQ(reasons, (std::vector<std::string>{"start", "game", "win"}));
    std::filesystem::remove_all(dir);
}
