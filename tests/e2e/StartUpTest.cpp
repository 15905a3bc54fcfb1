// Start-up and sessions, played through the real program.
#include "ScriptedProgram.h"

#include <fstream>

namespace {

int CountEvents(const std::filesystem::path& dataDir, const std::string& name) {
    std::ifstream in(dataDir / "analytics" / "secondary.jsonl");
    int count = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"event\":\"" + name + "\"") != std::string::npos) ++count;
    return count;
}

std::vector<std::string> Windows(const pg::json::Value& state) {
    std::vector<std::string> names;
    for (const auto& w : state["windows"]) names.push_back(w.get<std::string>());
    return names;
}

} // namespace

TEST(StartUp, FirstRunAsksForConsentOnceThenOpensTheMenu) {
    auto dir = pgtest::E2eFolder("consent");
    {
        pgtest::ScriptedProgram program(dir);
        program.Ok("wait 1.5");
        pg::json::Value state = program.State();
        EXPECT_EQ(Windows(state), (std::vector<std::string>{"GdprWindow", "SplashWindow"}));
        const pg::json::Value* accept = pgtest::ScriptedProgram::Widget(state, "acceptButton");
        ASSERT_NE(accept, nullptr);
        EXPECT_TRUE((*accept)["interactable"].get<bool>());
        // Back never closes the consent window.
        program.Ok("key Escape");
        EXPECT_EQ(program.State()["windows"][0], "GdprWindow");
        ASSERT_TRUE(program.TapWidget("acceptButton"));
        program.Ok("wait 2");
        state = program.State();
        EXPECT_EQ(state["windows"].size(), 1u);
        EXPECT_NE(state["top"].get<std::string>().find("Menu"), std::string::npos) << state["top"];
        EXPECT_EQ(program.Quit(), 0);
    }
    EXPECT_EQ(CountEvents(dir, "app_gdpr1_shown"), 1);
    EXPECT_EQ(CountEvents(dir, "app_gdpr1_action"), 1);
    pgtest::ScriptedProgram again(dir);
    again.Ok("wait 1.5");
    EXPECT_NE(again.State()["top"].get<std::string>().find("Menu"), std::string::npos);
    EXPECT_EQ(again.Quit(), 0);
    std::filesystem::remove_all(dir);
}

TEST(StartUp, OnlyALongerAbsenceThanTheLimitStartsANewSession) {
    auto dir = pgtest::E2eFolder("session");
    pgtest::ScriptedProgram program(dir);
    program.Ok("wait 1.5");
    ASSERT_TRUE(program.TapWidget("acceptButton"));
    program.Ok("wait 2");
    EXPECT_EQ(CountEvents(dir, "app_session"), 1);
    program.Ok("background 1800"); // exactly the limit: the same session
    program.Ok("wait 2");
    EXPECT_EQ(CountEvents(dir, "app_session"), 1);
    program.Ok("background 1801");
    program.Ok("wait 0.5");
    EXPECT_EQ(Windows(program.State()).back(), "SplashWindow"); // the splash covers the return to the menu
    program.Ok("wait 2");
    EXPECT_EQ(CountEvents(dir, "app_session"), 2);
    pg::json::Value state = program.State();
    EXPECT_EQ(state["windows"].size(), 1u);
    EXPECT_EQ(program.Quit(), 0);
    std::filesystem::remove_all(dir);
}

TEST(StartUp, ScriptErrorsAreReportedAndPlayGoesOn) {
    auto dir = pgtest::E2eFolder("errors");
    pgtest::ScriptedProgram program(dir);
    EXPECT_EQ(program.Run("jump 3"), "error 1: unknown command \"jump\"");
    EXPECT_EQ(program.Run("state /proc/no-such-folder/state.json").rfind("error 2: ", 0), 0u);
    program.Ok("wait 0.1");
    EXPECT_EQ(program.Quit(), 0);
    std::filesystem::remove_all(dir);
}

TEST(Menu, TabsShowTheirListsAndTheNotificationChoosesTheDailyTab) {
    auto dir = pgtest::E2eFolder("tabs");
    {
        pgtest::ScriptedProgram program(dir);
        program.Ok("wait 1.5");
        ASSERT_TRUE(program.TapWidget("acceptButton"));
        program.Ok("wait 2");
        pg::json::Value state = program.State();
        ASSERT_TRUE(state["menu"].is_object());
        EXPECT_EQ(state["menu"]["tab"], "Library");
        EXPECT_GE(state["menu"]["cells"].size(), 4u); // the shipped pictures
        for (const char* tab : {"dailyButton", "myWorksButton", "cameraButton", "libraryButton"}) {
            ASSERT_TRUE(program.TapWidget(tab)) << tab;
            program.Ok("wait 0.3");
        }
        state = program.State();
        EXPECT_EQ(state["menu"]["tab"], "Library");
        program.Ok("key Escape"); // refused on the menu
        EXPECT_EQ(program.State()["top"], "MenuWindow");
        EXPECT_EQ(program.Quit(), 0);
    }
    pgtest::ScriptedProgram daily(dir, {"--notification", "1"});
    daily.Ok("wait 2");
    pg::json::Value state = daily.State();
    EXPECT_EQ(state["menu"]["tab"], "Daily");
    EXPECT_EQ(daily.Quit(), 0);
    std::filesystem::remove_all(dir);
}

TEST(Settings, SoundSwitchedOffStaysOffAfterARestart) {
    auto dir = pgtest::E2eFolder("settings");
    auto soundValue = [](pgtest::ScriptedProgram& program) {
        pg::json::Value state = program.State();
        EXPECT_EQ(state["top"], "SettingsWindow");
        const pg::json::Value* sw = pgtest::ScriptedProgram::Widget(state, "soundElement/switch");
        return sw ? (*sw)["value"] : pg::json::Value();
    };
    {
        pgtest::ScriptedProgram program(dir);
        program.Ok("wait 1.5");
        ASSERT_TRUE(program.TapWidget("acceptButton"));
        program.Ok("wait 2");
        ASSERT_TRUE(program.TapWidget("settingsButton"));
        program.Ok("wait 0.5");
        EXPECT_EQ(soundValue(program), true);
        ASSERT_TRUE(program.TapWidget("soundElement"));
        program.Ok("wait 0.5");
        EXPECT_EQ(soundValue(program), false);
        program.Ok("key Escape");
        program.Ok("wait 0.5");
        EXPECT_EQ(program.State()["top"], "MenuWindow");
        EXPECT_EQ(program.Quit(), 0);
    }
    pgtest::ScriptedProgram again(dir);
    again.Ok("wait 2");
    ASSERT_TRUE(again.TapWidget("settingsButton"));
    again.Ok("wait 0.5");
    EXPECT_EQ(soundValue(again), false);
    EXPECT_EQ(again.Quit(), 0);
    std::filesystem::remove_all(dir);
}
