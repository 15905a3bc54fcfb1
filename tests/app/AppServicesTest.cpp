/*
 * Starts the full set of services on real folders, plays one short session with consent given, and
 * checks the files it leaves behind; a second start then reads the counters back. Both folders are
 * set before Start, and Stop comes before the files are read and before the next Start.
 */
#include "app/AppServices.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pg;

namespace {

// A file that cannot be read counts as 0, the same as an empty one. Newlines are what is counted,
// so a last line without one is left out.
std::size_t LineCount(const fs::path& file) {
    auto text = files::ReadText(file);
    return text ? static_cast<std::size_t>(std::count(text->begin(), text->end(), '\n')) : 0;
}

} // namespace

TEST(AppServices, ARunOnTheRealFoldersCountsSessionsAndWritesEveryAnalyticsFile) {
    fs::path dir = fs::temp_directory_path() / ("pixelgem_services_" + std::to_string(::getpid()));
    // Leftovers under the same process id would carry old counters into what has to be a first
    // launch.
    fs::remove_all(dir);
    paths::SetPrivateFolder(dir);
    paths::SetAssetsFolder(fs::path(PIXELGEM_SOURCE_DIR) / "assets");

    {
        AppServices& app = AppServices::Start();
        app.RemoteConfig().InitializeNow();
        EXPECT_TRUE(app.RemoteConfig().Initialized());
        EXPECT_EQ(app.Tools().Tool(GameToolType::TripleHorizontal).Count(), 5); // the asset's default

        app.AppData().NextSession(app.Analytics());
        app.Analytics().Init();
        app.AppData().GdprAccepted.Set(true);
        app.MainAnalytics().SetServiceInitialized(true);
        app.Analytics().SendEvent("app_game_started", analytics::Params{{"picture_id", "p1"}});
        for (int frame = 0; frame < 3; ++frame) app.Analytics().Tick();
        AppServices::Stop();
    }
    EXPECT_TRUE(files::Exists(dir / "preferences.sqlite"));
    EXPECT_TRUE(files::Exists(dir / "remote_config.json"));
    EXPECT_EQ(LineCount(dir / "analytics" / "main.jsonl"), 2u);
    EXPECT_EQ(LineCount(dir / "analytics" / "secondary.jsonl"), 2u);
    EXPECT_EQ(LineCount(dir / "analytics" / "design.jsonl"), 3u); // two design events and one progression

    // The next run continues the counters from the file.
    AppServices& again = AppServices::Start();
    EXPECT_FALSE(again.AppData().FirstLaunchThisRun());
    // Still 1: starting alone does not count a session, NextSession does.
    EXPECT_EQ(again.AppData().SessionIndex.Value(), 1);
    AppServices::Stop();
    fs::remove_all(dir);
}
