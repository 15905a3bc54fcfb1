// Advertising with the desktop's house ads, played through the real program.
#include "ScriptedProgram.h"

#include "platform/prefs/Prefs.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include <fstream>

namespace {

pg::json::Value Ads(pgtest::ScriptedProgram& program) { return program.State()["ads"]; }

// The menu on top, and a second for the ads to load.
void WaitForMenu(pgtest::ScriptedProgram& program) {
    EXPECT_TRUE(program.WaitForMenu());
    program.Ok("wait 1");
}

// Consent at the first start, then the menu.
void Consent(pgtest::ScriptedProgram& program) {
    EXPECT_TRUE(program.AcceptConsent());
    program.Ok("wait 1");
}

void OpenAndCloseSettings(pgtest::ScriptedProgram& program) {
    ASSERT_TRUE(program.TapWidget("settingsButton"));
    program.Ok("wait 0.6");
    ASSERT_TRUE(program.TapWidget("closeButton"));
    program.Ok("wait 0.3");
}

// Writes preferences into a data folder while the program is not running.
void SetPreferences(const std::filesystem::path& dir, const std::function<void(pg::prefs::PreferenceStore&)>& set) {
    auto store = pg::prefs::SqlitePreferenceStore::Open(dir / "preferences.sqlite");
    ASSERT_TRUE(store);
    set(*store);
}

int CountLines(const std::filesystem::path& file, const std::string& fragment) {
    std::ifstream in(file);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(fragment) != std::string::npos ? 1 : 0;
    return n;
}

} // namespace

TEST(HouseAds, InterstitialsWaitForACompletedPictureAndThenForThePause) {
    auto dir = pgtest::E2eFolder("ads_inter");
    {
        pgtest::ScriptedProgram program(dir);
        Consent(program);
        pg::json::Value ads = Ads(program);
        EXPECT_EQ(ads["banner"], "shown");
        EXPECT_EQ(ads["adFree"], false);
        OpenAndCloseSettings(program);
        EXPECT_EQ(Ads(program)["interstitial"], false) << "no completed picture yet";
        EXPECT_EQ(program.Quit(), 0);
    }
    SetPreferences(dir, [](pg::prefs::PreferenceStore& store) { pg::prefs::PrefsInt(store, "completed_images").Set(1); });
    pgtest::ScriptedProgram program(dir);
    WaitForMenu(program);
    OpenAndCloseSettings(program);
    pg::json::Value state = program.State();
    EXPECT_EQ(state["ads"]["interstitial"], true);
    ASSERT_NE(pgtest::ScriptedProgram::Widget(state, "houseAdPaint"), nullptr) << "the card offers a picture";
    ASSERT_TRUE(program.TapWidget("houseAdClose"));
    program.Ok("wait 1");
    EXPECT_EQ(Ads(program)["interstitial"], false);
    OpenAndCloseSettings(program);
    EXPECT_EQ(Ads(program)["interstitial"], false) << "the pause between interstitials";
    EXPECT_EQ(program.Quit(), 0);
    std::filesystem::remove_all(dir);
}

TEST(HouseAds, AnAdFreeDayHidesTheBannerAndSurvivesARestart) {
    auto dir = pgtest::E2eFolder("ads_free");
    {
        pgtest::ScriptedProgram program(dir);
        Consent(program);
        EXPECT_EQ(Ads(program)["banner"], "shown");
        EXPECT_EQ(program.Quit(), 0);
    }
    // Five videos watched today already: the sixth (through the offer) earns the rest of the day.
    // The offer needs the network; here the counter's result is written as the game would.
    SetPreferences(dir, [](pg::prefs::PreferenceStore& store) {
        pg::DateTime tomorrow = pg::SystemWallClock().Now().Date().AddDays(1);
        pg::prefs::PrefsDateTime(store, "no-ads-timeout").Set(tomorrow);
    });
    for (int run = 0; run < 2; ++run) {
        pgtest::ScriptedProgram program(dir);
        WaitForMenu(program);
        pg::json::Value ads = Ads(program);
        EXPECT_EQ(ads["adFree"], true) << "run " << run;
        EXPECT_EQ(ads["banner"], "hidden") << "run " << run;
        EXPECT_EQ(program.Quit(), 0);
    }
    std::filesystem::remove_all(dir);
}

TEST(HouseAds, WithoutFillNothingBreaksAndLoadsAreRetriedWithGrowingPauses) {
    auto dir = pgtest::E2eFolder("ads_never");
    SetPreferences(dir, [](pg::prefs::PreferenceStore& store) { pg::prefs::PrefsInt(store, "completed_images").Set(3); });
    pgtest::ScriptedProgram program(dir, {"--ads-fill", "never"});
    Consent(program);
    pg::json::Value ads = Ads(program);
    EXPECT_EQ(ads["banner"], "hidden");
    OpenAndCloseSettings(program);
    EXPECT_EQ(Ads(program)["interstitial"], false);
    EXPECT_NE(program.State()["top"].get<std::string>().find("Menu"), std::string::npos);
    // Loads at 0.5 s, then 2, 4 and 8 s after each failure: four attempts in the first 16 s.
    program.Ok("wait 10");
    EXPECT_EQ(program.Quit(), 0);
    auto design = dir / "analytics" / "design.jsonl";
    int inter = CountLines(design, "\"ad_type\":\"interstitial\"");
    EXPECT_GE(inter, 3);
    EXPECT_LE(inter, 4);
    EXPECT_EQ(CountLines(design, "\"action\":\"loaded\""), 0);
    std::filesystem::remove_all(dir);
}
