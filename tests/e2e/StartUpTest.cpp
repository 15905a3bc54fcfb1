// Start-up and sessions, played through the real program.
#include "ScriptedProgram.h"

#include "model/ImageProgressData.h"
#include "platform/image/ImageCodec.h"

#include <cstdlib>
#include <fstream>

namespace {

// Counts matching lines rather than matches within a line. The search text includes both quotes
// around the name, so "app_session" does not match a longer name that begins with it. A file that
// does not exist yet gives 0, since the first getline on an unopened stream fails.
int CountEvents(const std::filesystem::path& dataDir, const std::string& name) {
    std::ifstream in(dataDir / "analytics" / "secondary.jsonl");
    int count = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"event\":\"" + name + "\"") != std::string::npos) ++count;
    return count;
}

// Keeps the order of the state's list, which the tests rely on: they compare whole lists, or take
// the last entry as the window in front.
std::vector<std::string> Windows(const pg::json::Value& state) {
    std::vector<std::string> names;
    for (const auto& w : state["windows"]) names.push_back(w.get<std::string>());
    return names;
}

} // namespace

// Two programs run one after the other on the same folder. The inner block ends the first before
// the second starts, so the second can know of the consent only through what was left in the
// folder.
TEST(StartUp, FirstRunAsksForConsentOnceThenOpensTheMenu) {
    auto dir = pgtest::E2eFolder("consent");
    {
        pgtest::ScriptedProgram program(dir);
        ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) {
            return pgtest::ScriptedProgram::Widget(s, "acceptButton") != nullptr;
        }));
        pg::json::Value state = program.State();
        // The splash window stays open underneath while consent is asked for, so both are listed,
        // with the consent window last.
        EXPECT_EQ(Windows(state), (std::vector<std::string>{"SplashWindow", "GdprWindow"}));
        const pg::json::Value* accept = pgtest::ScriptedProgram::Widget(state, "acceptButton");
        ASSERT_NE(accept, nullptr);
        EXPECT_TRUE((*accept)["interactable"].get<bool>());
        // Back never closes the consent window.
        program.Ok("key Escape");
        EXPECT_EQ(program.State()["top"], "GdprWindow");
        ASSERT_TRUE(program.TapWidget("acceptButton"));
        EXPECT_TRUE(program.WaitForMenu());
        state = program.State();
        // Accepting closes both earlier windows: the count goes from two to one, and the one left
        // is a menu.
        EXPECT_EQ(state["windows"].size(), 1u);
        EXPECT_NE(state["top"].get<std::string>().find("Menu"), std::string::npos) << state["top"];
        EXPECT_EQ(program.Quit(), 0);
    }
    // Read after the first program has quit and before the second starts, so the counts cover the
    // first run alone.
    EXPECT_EQ(CountEvents(dir, "app_gdpr1_shown"), 1);
    EXPECT_EQ(CountEvents(dir, "app_gdpr1_action"), 1);
    pgtest::ScriptedProgram again(dir);
    EXPECT_TRUE(again.WaitForMenu()); // no consent window the second time
    EXPECT_EQ(again.State()["windows"].size(), 1u);
    EXPECT_EQ(again.Quit(), 0);
    std::filesystem::remove_all(dir);
}

// Checks both sides of the limit of 1800: the session count stays at 1 after exactly 1800 and
// becomes 2 after 1801.
TEST(StartUp, OnlyALongerAbsenceThanTheLimitStartsANewSession) {
    auto dir = pgtest::E2eFolder("session");
    pgtest::ScriptedProgram program(dir);
    ASSERT_TRUE(program.AcceptConsent());
    EXPECT_EQ(CountEvents(dir, "app_session"), 1);
    program.Ok("background 1800"); // exactly the limit: the same session
    program.Ok("wait 2");
    EXPECT_EQ(CountEvents(dir, "app_session"), 1);
    program.Ok("background 1801");
    // Short on purpose: the splash must still be up when the state is read on the next line. A
    // longer wait could find the menu already back.
    program.Ok("wait 0.5");
    EXPECT_EQ(Windows(program.State()).back(), "SplashWindow"); // the splash covers the return to the menu
    EXPECT_TRUE(program.WaitForMenu());
    EXPECT_EQ(CountEvents(dir, "app_session"), 2);
    pg::json::Value state = program.State();
    EXPECT_EQ(state["windows"].size(), 1u);
    EXPECT_EQ(program.Quit(), 0);
    std::filesystem::remove_all(dir);
}

TEST(StartUp, ScriptErrorsAreReportedAndPlayGoesOn) {
    auto dir = pgtest::E2eFolder("errors");
    pgtest::ScriptedProgram program(dir);
    // The number in a reply is the command's place in the run: this is the first command and the
    // next is the second, and a failed command counts too.
    EXPECT_EQ(program.Run("jump 3"), "error 1: unknown command \"jump\"");
    // rfind with start position 0 can match only at the very beginning, so this tests the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(program.Run("state /proc/no-such-folder/state.json").rfind("error 2: ", 0), 0u);
    // Still accepted after two errors, which shows that a failed command does not end the run.
    program.Ok("wait 0.1");
    EXPECT_EQ(program.Quit(), 0);
    std::filesystem::remove_all(dir);
}

TEST(Menu, TabsShowTheirListsAndTheNotificationChoosesTheDailyTab) {
    auto dir = pgtest::E2eFolder("tabs");
    {
        pgtest::ScriptedProgram program(dir);
        ASSERT_TRUE(program.AcceptConsent());
        pg::json::Value state = program.State();
        ASSERT_TRUE(state["menu"].is_object());
        EXPECT_EQ(state["menu"]["tab"], "Library");
        EXPECT_GE(state["menu"]["cells"].size(), 4u); // the shipped pictures
        // The library button comes last, so the check after the loop expects the tab the menu
        // began with. For the tabs in between, only the tap itself is checked.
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
    // Uses the folder where consent was already given, so the menu comes up without a consent step
    // and the argument alone accounts for the different first tab.
    pgtest::ScriptedProgram daily(dir, {"--notification", "1"});
    EXPECT_TRUE(daily.WaitForMenu());
    pg::json::Value state = daily.State();
    EXPECT_EQ(state["menu"]["tab"], "Daily");
    EXPECT_EQ(daily.Quit(), 0);
    std::filesystem::remove_all(dir);
}

TEST(Settings, SoundSwitchedOffStaysOffAfterARestart) {
    auto dir = pgtest::E2eFolder("settings");
    // Returns the switch's value as a copy, because the state it is read from ends with the call.
    // A missing switch gives a null value, which equals neither true nor false, so the caller's
    // check fails instead of following a null pointer.
    auto soundValue = [](pgtest::ScriptedProgram& program) {
        pg::json::Value state = program.State();
        EXPECT_EQ(state["top"], "SettingsWindow");
        const pg::json::Value* sw = pgtest::ScriptedProgram::Widget(state, "soundElement/switch");
        return sw ? (*sw)["value"] : pg::json::Value();
    };
    {
        pgtest::ScriptedProgram program(dir);
        ASSERT_TRUE(program.AcceptConsent());
        ASSERT_TRUE(program.TapWidget("settingsButton"));
        program.Ok("wait 0.5");
        EXPECT_EQ(soundValue(program), true);
        // The tap goes to the whole row, while the value is read from the switch inside it.
        ASSERT_TRUE(program.TapWidget("soundElement"));
        program.Ok("wait 0.5");
        EXPECT_EQ(soundValue(program), false);
        program.Ok("key Escape");
        program.Ok("wait 0.5");
        EXPECT_EQ(program.State()["top"], "MenuWindow");
        EXPECT_EQ(program.Quit(), 0);
    }
    pgtest::ScriptedProgram again(dir);
    ASSERT_TRUE(again.WaitForMenu());
    ASSERT_TRUE(again.TapWidget("settingsButton"));
    again.Ok("wait 0.5");
    EXPECT_EQ(soundValue(again), false);
    EXPECT_EQ(again.Quit(), 0);
    std::filesystem::remove_all(dir);
}

// The consent window's options: both on at first; switched off, the choice lasts, the ads are
// no longer chosen from what the player does and no usage statistics are written.
TEST(StartUp, TheConsentOptionsAreKeptAndFollowed) {
    auto dir = pgtest::E2eFolder("consent_options");
    auto option = [](const pg::json::Value& s, const std::string& name) {
        const pg::json::Value* w = pgtest::ScriptedProgram::Widget(s, name + "/switch");
        return w ? (*w)["value"] : pg::json::Value(nullptr);
    };
    {
        pgtest::ScriptedProgram program(dir);
        ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) {
            return pgtest::ScriptedProgram::Widget(s, "acceptButton") != nullptr;
        }));
        EXPECT_TRUE(option(program.State(), "analyticsOption").is_null()); // shown only under Options
        ASSERT_TRUE(program.TapWidget("optionsButton"));
        pg::json::Value state = program.State();
        EXPECT_EQ(option(state, "personalisedAdsOption"), true);
        EXPECT_EQ(option(state, "analyticsOption"), true);
        ASSERT_TRUE(program.TapWidget("personalisedAdsOption/switch"));
        ASSERT_TRUE(program.TapWidget("analyticsOption/switch"));
        state = program.State();
        EXPECT_EQ(option(state, "personalisedAdsOption"), false);
        EXPECT_EQ(option(state, "analyticsOption"), false);
        ASSERT_TRUE(program.TapWidget("okButton"));
        ASSERT_TRUE(program.TapWidget("acceptButton"));
        ASSERT_TRUE(program.WaitForMenu());
        program.Ok("wait 1");
        EXPECT_EQ(program.State()["ads"]["personalised"], false);
        EXPECT_EQ(program.Quit(), 0);
    }
    {
        pgtest::ScriptedProgram again(dir);
        ASSERT_TRUE(again.WaitForMenu());
        again.Ok("wait 1");
        EXPECT_EQ(again.State()["ads"]["personalised"], false);
        // The settings show the choice and change it.
        ASSERT_TRUE(again.TapWidget("settingsButton"));
        ASSERT_TRUE(again.WaitUntil([](const pg::json::Value& s) { return s["top"] == "SettingsWindow"; }));
        again.Ok("wait 0.5");
        pg::json::Value state = again.State();
        EXPECT_EQ(option(state, "analyticsElement"), false);
        EXPECT_EQ(option(state, "personalisedAdsElement"), false);
        ASSERT_TRUE(again.TapWidget("personalisedAdsElement"));
        again.Ok("wait 0.5");
        state = again.State();
        EXPECT_EQ(option(state, "personalisedAdsElement"), true);
        EXPECT_EQ(state["ads"]["personalised"], true);
        EXPECT_EQ(again.Quit(), 0);
    }
    // No event was written (a property of the player kept before the choice may be).
    for (const char* file : {"main.jsonl", "secondary.jsonl", "design.jsonl"}) {
        auto text = pg::files::ReadText(dir / "analytics" / file);
        EXPECT_TRUE(!text || text->find("\"event") == std::string::npos) << file << ": " << *text;
    }
    std::filesystem::remove_all(dir);
}

TEST(StartUp, ADataFolderThatCannotBeWrittenGivesOneMessageAndTheGameRuns) {
    auto dir = pgtest::E2eFolder("readonly");
    // A folder below a plain file can never be made, not even by root.
    ASSERT_TRUE(pg::files::WriteAtomic(dir / "file", std::string_view("x")));
    auto data = dir / "file" / "data";
    {
        // Told in the player's language.
        pgtest::ScriptedProgram program(data, {"--locale", "de"});
        program.Ok("wait 1");
        auto file = dir / "state.json";
        EXPECT_EQ(program.Run("state " + file.string()), "ok 2");
        auto text = pg::files::ReadText(file);
        ASSERT_TRUE(text);
        auto state = pg::json::Parse(*text);
        ASSERT_TRUE(state);
        ASSERT_EQ((*state)["toasts"].size(), 1u);
        EXPECT_NE((*state)["toasts"][0].get<std::string>().find("nicht gespeichert"), std::string::npos);
        EXPECT_EQ((*state)["top"], "GdprWindow");
        EXPECT_EQ(program.Quit(), 0);
    }
    std::filesystem::remove_all(dir);
}

TEST(Menu, CarouselSwipesToTheNextBannerAndATapOpensTodaysPicture) {
    auto dir = pgtest::E2eFolder("carousel");
    pgtest::ScriptedProgram program(dir);
    ASSERT_TRUE(program.AcceptConsent());
    pg::json::Value state = program.State();
    // Reads from the captured state, not from the program, so state must be fetched again before
    // each call that should see a change.
    auto index = [&state]() -> pg::json::Value {
        const pg::json::Value* carousel = pgtest::ScriptedProgram::Widget(state, "bannerScroller");
        return carousel ? (*carousel)["value"] : pg::json::Value();
    };
    ASSERT_NE(pgtest::ScriptedProgram::Widget(state, "bannerScroller"), nullptr);
    // The rectangle is x, y, width, height, as the sums below use it. With x 0 and width 1000,
    // left is 40, right is 960 and nearRight is 940: a full swipe covers 920 pixels and the short
    // move 20.
    const pg::json::Value r = (*pgtest::ScriptedProgram::Widget(state, "bannerScroller"))["rect"];
    std::string y = std::to_string(r[1].get<int>() + r[3].get<int>() / 2);
    std::string left = std::to_string(r[0].get<int>() + 40), right = std::to_string(r[0].get<int>() + r[2].get<int>() - 40);
    std::string nearRight = std::to_string(r[0].get<int>() + r[2].get<int>() - 60);
    // The carousel moves on by itself every few seconds of play, and the time the menu took to
    // come up varies: swipe back to the daily banner first (every touch restarts its timer; a touch
    // during its own slide is ignored, hence the retries).
    for (int i = 0; i < 2; ++i) { // a held press, no click: the timer starts again
        program.Ok("down " + right + " " + y);
        program.Ok("wait 0.3");
        program.Ok("up " + right + " " + y);
        program.Ok("wait 0.7");
    }
    state = program.State();
    // Swipes to the right until banner 0 shows, with at most 8 tries so that a carousel that does
    // not respond fails the check below instead of looping forever.
    for (int i = 0; i < 8 && index() != 0; ++i) {
        program.Ok("drag " + left + " " + y + " " + right + " " + y + " 0.2");
        program.Ok("wait 0.6");
        state = program.State();
    }
    ASSERT_EQ(index(), 0);
    // A short move only snaps back; a swipe to the left shows the next banner, one to the right
    // the previous one (of two banners, the other one either way). Each is measured from the
    // banner shown just before it.
    auto step = [&](const std::string& from, const std::string& to, const char* seconds) {
        state = program.State();
        int before = index().get<int>();
        program.Ok("drag " + from + " " + y + " " + to + " " + y + " " + seconds);
        program.Ok("wait 0.6");
        state = program.State();
        return std::make_pair(before, index().get<int>());
    };
    auto [a0, a1] = step(right, nearRight, "0.1");
    EXPECT_EQ(a1, a0);
    auto [b0, b1] = step(right, left, "0.2");
    // 1 - b0 turns 0 into 1 and 1 into 0, so this check and the one after the next swipe hold only
    // for exactly two banners.
    EXPECT_EQ(b1, 1 - b0);
    auto [c0, c1] = step(left, right, "0.2");
    EXPECT_EQ(c1, 1 - c0);
    // Normally the two swipes cancel out, 0 to 1 to 0. If the carousel moved by itself in between,
    // one more swipe brings the daily banner back.
    if (c1 != 0) step(right, left, "0.2");
    state = program.State();
    ASSERT_EQ(index(), 0); // the daily banner
    // None of the presses and drags so far may have counted as a tap, so the 1 expected below
    // comes from the tap alone.
    EXPECT_EQ(CountEvents(dir, "app_game_banner_tapped"), 0);
    // A tap on the daily banner opens today's picture.
    program.Ok("tap " + right + " " + y);
    program.Ok("wait 0.5");
    EXPECT_EQ(CountEvents(dir, "app_game_banner_tapped"), 1);
    EXPECT_EQ(program.Quit(), 0);
    std::filesystem::remove_all(dir);
}

// A picture being painted whose entry the library no longer has (a page the server broke, a
// picture withdrawn) stays in the works, shown from its record and its image, and opens.
TEST(StartUp, APictureInProgressStaysInTheWorksWhenTheLibraryLostIt) {
    auto dir = pgtest::E2eFolder("lost_entry");
    const std::string key = "1999999999999";
    std::filesystem::create_directories(dir / "Progress");
    std::filesystem::create_directories(dir / "Downloads/Images");
    pg::Image picture(16, 16, {200, 40, 40, 255});
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 8; ++y) picture.SetPixel(x, y, {40, 40, 200, 255});
    ASSERT_TRUE(pg::files::WriteAtomic(dir / "Downloads/Images" / (key + ".png"), *pg::image::EncodePng(picture)).Ok());
    pg::ImageProgressData record(key);
    record.Progress = pg::ProgressGrid(16, 16);
    for (int x = 0; x < 5; ++x) record.Progress->Set(x, 0, true);
    record.UpdateProgress();
    const std::vector<std::uint8_t> bytes = record.ToBytes();
    ASSERT_TRUE(pg::files::WriteAtomic(dir / "Progress" / (key + ".sfs"), bytes).Ok());

    pgtest::ScriptedProgram program(dir);
    ASSERT_TRUE(program.AcceptConsent());
    auto listed = [&key](const pg::json::Value& s) {
        if (!s["menu"].is_object() || s["menu"]["tab"] != "MyWorks") return false;
        for (const auto& c : s["menu"]["cells"])
            if (c["key"] == key) return true;
        return false;
    };
    ASSERT_TRUE(program.TapWidget("tabBar/myWorksButton"));
    EXPECT_TRUE(program.WaitUntil(listed, 20)) << program.State()["menu"];
    // The cell shows the picture from its image (its thumbnail is drawn once the image is read).
    EXPECT_TRUE(program.WaitUntil([](const pg::json::Value& s) { return s["menu"]["thumbnails"].get<int>() > 0; }, 10));
    program.Ok("wait 0.5");
    // PIXELGEM_SHOTS=DIR keeps the screenshot for a look.
    const char* shots = std::getenv("PIXELGEM_SHOTS");
    program.Ok("shot " + ((shots ? std::filesystem::path(shots) : dir) / "lost_entry_works.png").string());
    // It opens with its diamonds.
    pg::json::Value state = program.State();
    for (const auto& c : state["menu"]["cells"]) {
        if (c["key"] != key) continue;
        const auto& r = c["rect"];
        program.Ok("tap " + std::to_string(r[0].get<int>() + r[2].get<int>() / 2) + " " +
                   std::to_string(r[1].get<int>() + r[3].get<int>() / 2));
    }
    EXPECT_TRUE(program.WaitUntil([](const pg::json::Value& s) { return s["game"].is_object() && s["game"]["ready"] == true; }, 30))
        << program.State()["windows"];
    program.Ok("key Escape");
    EXPECT_EQ(program.Quit(), 0);
    auto after = pg::ImageProgressData::FromBytes(pg::files::ReadAll(dir / "Progress" / (key + ".sfs")).Value());
    ASSERT_TRUE(after.Ok());
    EXPECT_EQ(after->Progress->FilledCount(), 5) << "the record keeps its diamonds";
    auto log = pg::files::ReadText(dir / "program.log");
    EXPECT_NE(log->find("pictures in progress are not in the library"), std::string::npos);
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}
