// Every way the program ends with a picture open keeps every diamond placed, as leaving the
// picture does: quit, the end of the script, and the signals that ask a program to end.
#include "GameSteps.h"
#include "ScriptedProgram.h"

#include <csignal>

namespace {

using pg::json::Value;
using pgtest::DragPenTo;
using pgtest::GameReady;
using pgtest::OpenZone;
using pgtest::ScriptedProgram;
using pgtest::Selectable;

const std::string kTutorial = "1643264137996";
const std::string kTwoZones = "1641859200000";

void AcceptConsentInto(ScriptedProgram& program) {
    program.WaitUntil([](const Value& s) { return GameReady(s) || ScriptedProgram::Widget(s, "acceptButton"); }, 60);
    if (program.TapWidget("acceptButton")) program.Ok("wait 1");
    program.WaitUntil(GameReady, 60);
    program.Ok("wait 0.6");
}

// The cells of the open zone still to paint.
int Remaining(const Value& game) {
    int n = 0;
    for (const auto& p : game["palette"]) n += p["remaining"].get<int>();
    return n;
}

// Places `count` single diamonds in the open zone.
void Place(ScriptedProgram& program, int count) {
    for (int i = 0; i < count; ++i) {
        Value game = program.State()["game"];
        auto cells = Selectable(game);
        ASSERT_FALSE(cells.empty());
        DragPenTo(program, game, cells[0].rect);
    }
}

struct WayOut {
    const char* name;
    int signal; // 0: a script ending
    bool quitCommand;
    pgtest::RemoteValues remote;
};

} // namespace

TEST(Leaving, EveryWayOutWithAPictureOpenKeepsItsDiamonds) {
    const pgtest::RemoteValues plain{{"tutorial_picture", "0"}};
    pgtest::RemoteValues crashHandler = plain;
    crashHandler["hide_signals_enable"] = "1";
    crashHandler["hide_signals"] = "1,2,11,15";
    const WayOut ways[] = {
        {"quit", 0, true, plain},
        {"end of input", 0, false, plain},
        {"SIGTERM", SIGTERM, false, plain},
        {"SIGINT", SIGINT, false, plain},
        {"SIGHUP", SIGHUP, false, plain},
        {"SIGHUP under the crash-signal handler", SIGHUP, false, crashHandler},
        {"SIGTERM under the crash-signal handler", SIGTERM, false, crashHandler},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        auto dir = pgtest::E2eFolder("leaving", way.remote);
        int left = 0; // cells of the zone still to paint when the program ends
        {
            ScriptedProgram program(dir, {"--open", kTwoZones});
            AcceptConsentInto(program);
            OpenZone(program, 0);
            const int before = Remaining(program.State()["game"]);
            Place(program, 6);
            // The last drag's path may still be stamping: until half a second passes without a
            // new diamond.
            left = Remaining(program.State()["game"]);
            for (int tries = 0; tries < 20; ++tries) {
                program.Ok("wait 0.5");
                const int now = Remaining(program.State()["game"]);
                if (now == left) break;
                left = now;
            }
            ASSERT_LE(left, before - 6);
            int status = way.quitCommand ? program.Quit() : way.signal ? program.Signal(way.signal) : program.EndInput();
            EXPECT_EQ(status, 0);
        }
        ScriptedProgram again(dir, {"--open", kTwoZones});
        again.WaitUntil(GameReady, 60);
        OpenZone(again, 0);
        EXPECT_EQ(Remaining(again.State()["game"]), left) << "diamonds lost";
        EXPECT_EQ(again.Quit(), 0);
    }
}

// The tutorial opens with most of its grid painted; its first diamond still makes its record.
TEST(Leaving, TheTutorialKeepsItsDiamondsWhenTheProgramEnds) {
    auto dir = pgtest::E2eFolder("leaving_tutorial", {});
    int left = 0;
    {
        ScriptedProgram program(dir, {});
        AcceptConsentInto(program);
        Value game = program.State()["game"];
        ASSERT_TRUE(game.is_object());
        ASSERT_EQ(game["key"], kTutorial);
        ASSERT_EQ(Remaining(game), 25);
        Place(program, 1);
        program.WaitUntil([](const Value& s) { return s["saves"]["pending"] == 0; }, 30);
        EXPECT_TRUE(std::filesystem::exists(dir / "Progress" / (kTutorial + ".sfs"))) << "the first diamond is a save point";
        Place(program, 5);
        left = Remaining(program.State()["game"]);
        EXPECT_EQ(program.Signal(SIGTERM), 0);
    }
    ScriptedProgram again(dir, {"--open", kTutorial});
    again.WaitUntil(GameReady, 60);
    OpenZone(again, 3);
    EXPECT_EQ(Remaining(again.State()["game"]), left);
    EXPECT_LE(left, 19);
    EXPECT_EQ(again.Quit(), 0);
}
