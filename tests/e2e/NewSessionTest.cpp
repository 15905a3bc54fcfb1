// Coming back after a long absence (more than app_new_session_start seconds in the background),
// played through the real program: what it unwinds, what it counts, and what holds it off.
#include "ScriptedProgram.h"

#include "platform/prefs/Prefs.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include <fstream>

namespace {

using pg::json::Value;
using pgtest::ScriptedProgram;

std::int64_t Sessions(const std::filesystem::path& dir) {
    auto store = pg::prefs::SqlitePreferenceStore::Open(dir / "preferences.sqlite");
    return store ? pg::prefs::PrefsInt(*store, "session").Value() : -1;
}

int CountLines(const std::filesystem::path& file, const std::string& fragment) {
    std::ifstream in(file);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(fragment) != std::string::npos ? 1 : 0;
    return n;
}

bool Has(const Value& state, const std::string& window) {
    for (const auto& w : state["windows"])
        if (w == window) return true;
    return false;
}

// Starts on a folder that has completed a picture (so interstitials are due), past the consent.
std::filesystem::path PlayedFolder(const std::string& name) {
    auto dir = pgtest::E2eFolder(name);
    {
        auto store = pg::prefs::SqlitePreferenceStore::Open(dir / "preferences.sqlite");
        pg::prefs::PrefsInt(*store, "completed_images").Set(1);
    }
    ScriptedProgram first(dir);
    EXPECT_TRUE(first.AcceptConsent());
    EXPECT_EQ(first.Quit(), 0);
    return dir;
}

} // namespace

// Three things a long absence meets: the settings window (the unwind closes it without the
// interstitial its close button brings; the offline program looks for a network on the return),
// a rewarded video on screen (no new session over it), and the game's own gallery picker,
// answered before leaving (the next absence counts).
TEST(NewSession, ALongAbsenceUnwindsQuietlyWaitsForAVideoAndIsNotSwallowedByTheGallery) {
    {
        SCOPED_TRACE("settings open");
        auto dir = PlayedFolder("new_session_settings");
        ScriptedProgram program(dir);
        ASSERT_TRUE(program.WaitForMenu());
        program.Ok("wait 1"); // the interstitial loads
        ASSERT_TRUE(program.TapWidget("settingsButton"));
        program.Ok("wait 0.6");
        ASSERT_EQ(program.State()["top"], "SettingsWindow");
        program.Ok("background 1860");
        program.Ok("wait 2");
        ASSERT_TRUE(program.WaitForMenu());
        Value state = program.State();
        EXPECT_EQ(state["ads"]["interstitial"], false) << "an interstitial for a window the player did not close";
        EXPECT_EQ(program.Quit(), 0);
        EXPECT_EQ(Sessions(dir), 3);
        EXPECT_EQ(CountLines(dir / "analytics" / "design.jsonl", "settings_closed"), 0);
        // The settings window asked for the connection, so the return checks it once more.
        EXPECT_EQ(CountLines(dir / "program.log", "back from the background without a network"), 1);
    }
    {
        SCOPED_TRACE("a rewarded video");
        auto dir = PlayedFolder("new_session_video");
        ScriptedProgram program(dir, {"--assume-online"});
        ASSERT_TRUE(program.WaitForMenu());
        program.Ok("wait 1");
        ASSERT_TRUE(program.TapWidget("settingsButton"));
        program.Ok("wait 0.6");
        ASSERT_TRUE(program.TapWidget("removeAdsButton"));
        program.Ok("wait 0.6");
        ASSERT_TRUE(program.TapWidget("NoAdsRewardOfferWindow/content/watchButton"));
        ASSERT_EQ(program.State()["ads"]["rewarded"], true);
        program.Ok("background 1860");
        program.Ok("wait 2");
        Value state = program.State();
        EXPECT_EQ(state["ads"]["rewarded"], true) << "the video is still on screen";
        EXPECT_TRUE(Has(state, "NoAdsRewardOfferWindow")) << "no unwind to the menu under the video";
        program.Ok("wait 4");
        EXPECT_TRUE(program.TapWidget("houseAdCollect"));
        EXPECT_EQ(program.Quit(), 0);
        EXPECT_EQ(Sessions(dir), 2) << "no new session over the video";
    }
    {
        SCOPED_TRACE("the gallery");
        auto dir = PlayedFolder("new_session_gallery");
        ScriptedProgram program(dir, {"--photo", std::string(PIXELGEM_SOURCE_DIR) + "/tests/create/photos/chelsea.png"});
        ASSERT_TRUE(program.WaitUntil([](const Value& s) { return s["top"] == "CreatePictureWindow"; }, 30));
        program.Ok("wait 1");
        ASSERT_TRUE(program.WaitUntil([](const Value& s) { return ScriptedProgram::Widget(s, "confirm_image/remake") != nullptr; }, 10));
        ASSERT_TRUE(program.TapWidget("confirm_image/remake"));
        program.Ok("wait 0.6");
        ASSERT_TRUE(program.TapWidget("gallery"));
        program.Ok("wait 0.6");
        ASSERT_EQ(program.State()["top"], "GalleryPickerWindow");
        ASSERT_TRUE(program.TapWidget("GalleryPickerWindow/sheet/cancel"));
        program.Ok("wait 0.6");
        program.Ok("background 1860");
        program.Ok("wait 2");
        ASSERT_TRUE(program.WaitForMenu()) << "the absence after the gallery is a new session";
        EXPECT_EQ(program.Quit(), 0);
        EXPECT_EQ(Sessions(dir), 3);
    }
}
