// Advertising with the desktop's house ads, played through the real program.
#include "GameSteps.h"
#include "ScriptedProgram.h"

#include "platform/prefs/Prefs.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include <fstream>

namespace {

// Each call takes a new snapshot of the program's state. A value kept from an earlier call does
// not follow later changes, which is why the tests ask again after every step.
pg::json::Value Ads(pgtest::ScriptedProgram& program) { return program.State()["ads"]; }

// The menu on top, and a second for the ads to load.
void WaitForMenu(pgtest::ScriptedProgram& program) {
    EXPECT_TRUE(program.WaitForMenu());
    program.Ok("wait 1");
}

// Consent at the first start, then the menu.
void AcceptConsentAndWait(pgtest::ScriptedProgram& program) {
    EXPECT_TRUE(program.AcceptConsent());
    program.Ok("wait 1");
}

// Closing the settings gives the program an occasion to show an interstitial, so callers read the
// ad state right after this. A failed ASSERT ends only the helper, not the test that called it.
void OpenAndCloseSettings(pgtest::ScriptedProgram& program) {
    ASSERT_TRUE(program.TapWidget("settingsButton"));
    program.Ok("wait 0.6");
    ASSERT_TRUE(program.TapWidget("closeButton"));
    program.Ok("wait 0.3");
}

// Writes preferences into a data folder while the program is not running.
void SetPreferences(const std::filesystem::path& dir, const std::function<void(pg::prefs::PreferenceStore&)>& set) {
    // The store is local and released on return, so the database is no longer held here when the
    // next program starts on the same folder.
    auto store = pg::prefs::SqlitePreferenceStore::Open(dir / "preferences.sqlite");
    ASSERT_TRUE(store);
    set(*store);
}

// Counts matching lines, not matches, so a line holding the fragment twice counts once. A file
// that cannot be opened gives 0, the same as a file without a match.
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
        AcceptConsentAndWait(program);
        pg::json::Value ads = Ads(program);
        EXPECT_EQ(ads["banner"], "shown");
        EXPECT_EQ(ads["adFree"], false);
        // The banner offers the next library picture once its image has been read.
        EXPECT_TRUE(program.WaitUntil([](const pg::json::Value& s) {
            // The widget can be absent while the banner is still loading, so the pointer is tested
            // before its text is read.
            const pg::json::Value* title = pgtest::ScriptedProgram::Widget(s, "houseBanner/words/title");
            return title && (*title)["text"] == "New in the library";
        }));
        OpenAndCloseSettings(program);
        EXPECT_EQ(Ads(program)["interstitial"], false) << "no completed picture yet";
        EXPECT_EQ(program.Quit(), 0);
    }
    // Raises the count of completed pictures between two runs, after the first program has quit.
    // The same steps in the menu then give an interstitial, which ties the change to this one
    // value.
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
    // Repeats the steps that brought up the interstitial a moment ago. The completed picture still
    // counts, so only the pause can hold the next one back.
    OpenAndCloseSettings(program);
    EXPECT_EQ(Ads(program)["interstitial"], false) << "the pause between interstitials";
    EXPECT_EQ(program.Quit(), 0);
    std::filesystem::remove_all(dir);
}

TEST(HouseAds, SixOfferVideosInADayGiveAnAdFreeDayThatHidesTheBannerAndSurvivesARestart) {
    auto dir = pgtest::E2eFolder("ads_free");
    {
        // The offer needs a network: the connection check is told there is one.
        pgtest::ScriptedProgram program(dir, {"--assume-online"});
        AcceptConsentAndWait(program);
        EXPECT_EQ(Ads(program)["banner"], "shown");
        ASSERT_TRUE(program.TapWidget("settingsButton"));
        program.Ok("wait 0.6");
        ASSERT_TRUE(program.TapWidget("removeAdsButton"));
        program.Ok("wait 0.6");
        ASSERT_EQ(program.State()["top"], "NoAdsRewardOfferWindow");
        // The bar must follow the number of videos watched, and the ad-free state must change at
        // the sixth only: after video 5 the bar shows 5 and adFree is still false, after video 6
        // it shows 6 and adFree is true.
        for (int video = 1; video <= 6; ++video) {
            ASSERT_TRUE(program.TapWidget("NoAdsRewardOfferWindow/content/watchButton")) << video;
            ASSERT_EQ(Ads(program)["rewarded"], true) << video;
            program.Ok("wait 5.2"); // the promotion's countdown
            ASSERT_TRUE(program.TapWidget("houseAdCollect")) << video;
            program.Ok("wait 1"); // the next video loads
            pg::json::Value state = program.State();
            EXPECT_EQ(state["ads"]["rewarded"], false);
            const pg::json::Value* bar = pgtest::ScriptedProgram::Widget(state, "todayView/bar");
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ((*bar)["value"], video);
            EXPECT_EQ(state["ads"]["adFree"], video == 6) << video;
        }
        pg::json::Value state = program.State();
        EXPECT_EQ(state["ads"]["banner"], "hidden");
        const pg::json::Value* privilege = pgtest::ScriptedProgram::Widget(state, "todayView/privilege/text");
        ASSERT_NE(privilege, nullptr) << "the time left of the ad-free day";
        // The time left changes while the test runs, so only the colon of a clock-like text is
        // checked and not an exact value.
        EXPECT_NE((*privilege)["text"].get<std::string>().find(':'), std::string::npos);
        EXPECT_EQ(program.Quit(), 0);
    }
    // Starts twice on the same folder, so a privilege that the first restart used up or failed to
    // keep would show in the second.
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
    // With three completed pictures the rule about a first completed picture is already met, so
    // the missing fill is what keeps the interstitial away.
    SetPreferences(dir, [](pg::prefs::PreferenceStore& store) { pg::prefs::PrefsInt(store, "completed_images").Set(3); });
    pgtest::ScriptedProgram program(dir, {"--ads-fill", "never"});
    AcceptConsentAndWait(program);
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
    // Counted from the start of loading, the attempts fall at about 0.5, 2.5, 6.5 and 14.5
    // seconds. The scripted waits add up to nearly 12 seconds, which covers three, and a fourth is
    // allowed because start-up and taps can add time.
    EXPECT_GE(inter, 3);
    EXPECT_LE(inter, 4);
    // Zero would also be the answer for an unreadable file; the lower bound on attempts just above
    // shows that this file was read.
    EXPECT_EQ(CountLines(design, "\"action\":\"loaded\""), 0);
    std::filesystem::remove_all(dir);
}

namespace {
const std::string kTutorial = "1643264137996";
const std::string kTwoZones = "1641859200000";

// The game screen names its settings button differently from the menu, so the menu's helper does
// not work here. The close button is given by its path inside the window.
void OpenAndCloseGameSettings(pgtest::ScriptedProgram& program) {
    ASSERT_TRUE(program.TapWidget("settings_button")) << program.State()["widgets"];
    program.Ok("wait 0.6");
    ASSERT_TRUE(program.TapWidget("SettingsWindow/content/closeButton")) << program.State()["windows"];
    program.Ok("wait 0.3");
}
} // namespace

TEST(HouseAds, NoInterstitialOnTheFirstWinOrInAPicturesFirstSecondsAndNoAdOffersThePictureOnScreenOrTheTutorial) {
    auto dir = pgtest::E2eFolder("ads_moments", {}); // the shipped defaults: the tutorial opens by itself
    {
        pgtest::ScriptedProgram program(dir, {"--developer"});
        // Here a game follows the consent and not the menu, so the consent helper used by the
        // other tests, which then relies on the menu, does not fit.
        ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) { return pgtest::ScriptedProgram::Widget(s, "acceptButton"); }));
        ASSERT_TRUE(program.TapWidget("acceptButton"));
        ASSERT_TRUE(program.WaitUntil(pgtest::GameReady));
        program.Ok("wait 1");
        pg::json::Value state = program.State();
        ASSERT_EQ(state["game"]["key"], kTutorial);
        // At this point the tutorial is also the picture on screen, so one comparison covers both
        // rules for the banner.
        EXPECT_NE(state["ads"]["bannerOffer"], kTutorial);
        ASSERT_TRUE(program.TapWidget("force_win"));
        ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) { return s["top"] == "WinWindow"; }));
        // Gives an interstitial that comes with a delay time to appear, so the check does not pass
        // merely by looking too early.
        program.Ok("wait 3");
        state = program.State();
        EXPECT_EQ(state["top"], "WinWindow");
        EXPECT_EQ(state["ads"]["interstitial"], false) << "the first picture's win is the player's own";
        EXPECT_EQ(program.Quit(), 0);
    }
    // One finished picture: interstitials may come, but not in a picture's first seconds.
    pgtest::ScriptedProgram program(dir, {"--open", kTwoZones});
    // This run uses the same folder, so the win of the first run is what makes interstitials
    // possible now.
    ASSERT_TRUE(program.WaitUntil(pgtest::GameReady));
    program.Ok("wait 1");
    pg::json::Value state = program.State();
    EXPECT_EQ(state["ads"]["interstitial"], false);
    // In this run the picture on screen and the tutorial are two different pictures, so the banner
    // is checked against both.
    for (const char* offered : {kTwoZones.c_str(), kTutorial.c_str()}) EXPECT_NE(state["ads"]["bannerOffer"], offered);
    OpenAndCloseGameSettings(program);
    EXPECT_EQ(program.State()["ads"]["interstitial"], false) << "too soon after the picture opened";
    // The first settings window closed about 1.6 seconds after the game was ready, the next one
    // closes at about 7.5. The expected answers, none and then one, place the limit between these
    // two moments.
    program.Ok("wait 5");
    OpenAndCloseGameSettings(program);
    state = program.State();
    ASSERT_EQ(state["ads"]["interstitial"], true);
    // Kept for the end of the test, where the logged impression must name the same offer.
    const std::string offer = state["ads"]["interstitialOffer"];
    EXPECT_FALSE(offer.empty());
    EXPECT_NE(offer, kTwoZones);
    EXPECT_NE(offer, kTutorial);
    ASSERT_TRUE(program.TapWidget("houseAdClose"));
    program.Ok("wait 1");
    EXPECT_EQ(program.Quit(), 0);
    // The impression names the picture it covered.
    std::ifstream in(dir / "analytics" / "main.jsonl");
    int impressions = 0;
    for (std::string line; std::getline(in, line);) {
        auto v = pg::json::Parse(line);
        // Skips lines that do not parse, are not objects or record another event; the type is
        // tested first because the lookup by name needs an object.
        if (!v || !v->is_object() || (*v)["event"] != "ads_interstitial_impression") continue;
        ++impressions;
        EXPECT_EQ((*v)["params"]["picture_id"], kTwoZones);
        EXPECT_EQ((*v)["params"]["creative"], offer);
    }
    // The comparisons in the loop run only for impressions that were found, so without this count
    // a log with none would pass. It also rules out a second impression.
    EXPECT_EQ(impressions, 1);
    std::filesystem::remove_all(dir);
}
