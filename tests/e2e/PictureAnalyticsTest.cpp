// What the analytics reader gets from finished pictures, played through the real program: the
// start and end events with their parameters and units, the milestones of finished pictures, and
// the progression score.
#include "GameSteps.h"
#include "ScriptedProgram.h"

#include "platform/Files.h"
#include "platform/image/ImageCodec.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include <algorithm>
#include <fstream>

namespace {

using pg::json::Value;
using pgtest::ScriptedProgram;

const std::string kTwoZones = "1641859200000";

// Every line of an analytics file whose "event" (or "status" for progression lines) is `name`.
std::vector<Value> Lines(const std::filesystem::path& file, const std::string& member, const std::string& name) {
    std::ifstream in(file);
    std::vector<Value> out;
    for (std::string line; std::getline(in, line);) {
        auto v = pg::json::Parse(line);
        if (v && v->is_object() && v->contains(member) && (*v)[member] == name) out.push_back(*v);
    }
    return out;
}
std::vector<Value> Main(const std::filesystem::path& dir, const std::string& event) {
    return Lines(dir / "analytics" / "main.jsonl", "event", event);
}

// Opens the picture, lets `playSeconds` of play pass, finishes it with the developer button and
// waits for the win window.
void FinishPicture(const std::filesystem::path& dir, const std::string& key, double playSeconds,
                                       bool firstStart) {
    ScriptedProgram program(dir, {"--open", key, "--developer"});
    if (firstStart) {
        EXPECT_TRUE(program.WaitUntil([](const Value& s) { return ScriptedProgram::Widget(s, "acceptButton"); }));
        program.TapWidget("acceptButton");
    }
    EXPECT_TRUE(program.WaitUntil(pgtest::GameReady)) << key;
    if (playSeconds > 0) program.Ok("wait " + std::to_string(playSeconds));
    EXPECT_TRUE(program.TapWidget("force_win")) << key;
    EXPECT_TRUE(program.WaitUntil([](const Value& s) { return s["top"] == "WinWindow"; })) << key;
    program.Ok("wait 1.5");
    EXPECT_EQ(program.Quit(), 0);
}

void SetCompleted(const std::filesystem::path& dir, int completed) {
    auto store = pg::prefs::SqlitePreferenceStore::Open(dir / "preferences.sqlite");
    ASSERT_TRUE(store);
    pg::prefs::PrefsInt(*store, "completed_images").Set(completed);
}

} // namespace

TEST(PictureAnalytics, StartAndEndCarryTheirParametersInTheirUnitsAndTheMilestonesComeAtTheirCompletions) {
    // The rate dialog stays away (it would come before the win window at some counts).
    auto dir = pgtest::E2eFolder("picture_analytics", {{"tutorial_picture", "0"}, {"rate_us_levels_count", "100"}});
    // A little over a minute of play on the first picture.
    FinishPicture(dir, kTwoZones, 75, true);

    auto started = Main(dir, "app_game_started");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["params"]["picture_id"], kTwoZones);
    EXPECT_EQ(started[0]["params"]["picture_from"], "gallery");
    EXPECT_FALSE(started[0]["params"].contains("user_created"));
    EXPECT_EQ(Main(dir, "app_game_started_first").size(), 1u);

    auto ended = Main(dir, "app_game_ended");
    ASSERT_EQ(ended.size(), 1u);
    const Value& p = ended[0]["params"];
    EXPECT_EQ(p["time"], 1) << "whole minutes";
    EXPECT_FALSE(p.contains("time_second")) << "the score goes to the progression only";
    EXPECT_FALSE(p.contains("time_minutes"));
    EXPECT_FALSE(p.contains("user_created"));
    EXPECT_EQ(p["picture_from"], "gallery");
    EXPECT_EQ(p["picture_completed_total"], 1);
    for (const char* member : {"picture_id", "placement", "difficulty", "count_part", "stamp_1", "stamp_3_vertical",
                               "stamp_3_horizontal", "session_id"})
        EXPECT_TRUE(p.contains(member)) << member;

    auto first = Main(dir, "app_game_ended_first");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["params"]["time"], 1);
    const int seconds = first[0]["params"]["time_second"].get<int>();
    EXPECT_GE(seconds, 75);
    EXPECT_LT(seconds, 85);
    auto completion = Lines(dir / "analytics" / "design.jsonl", "status", "complete");
    ASSERT_EQ(completion.size(), 1u);
    EXPECT_EQ(completion[0]["score"], seconds) << "the play time in seconds is the progression's score";

    // The later milestones: the completed count before the picture, and the event it brings.
    // Shipped pictures other than these two, the smallest first (each is finished zone by zone,
    // which on a big picture takes long under the sanitizers).
    std::vector<std::pair<long, std::string>> bySize;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(PIXELGEM_SOURCE_DIR) / "assets/Images")) {
        const std::string k = e.path().stem().string();
        if (k == kTwoZones || k == "1643264137996") continue;
        auto bytes = pg::files::ReadAll(e.path());
        if (!bytes) continue;
        if (auto size = pg::image::ReadSize(*bytes)) bySize.emplace_back(long(size->Width) * size->Height, k);
    }
    std::sort(bySize.begin(), bySize.end());
    std::vector<std::string> library;
    for (const auto& [cells, key] : bySize) library.push_back(key);
    ASSERT_GE(library.size(), 4u);
    const std::vector<std::pair<int, std::string>> milestones = {
        {1, "app_game_ended_2"}, {2, ""}, {4, "app_game_ended_5"}, {9, "app_game_ended_10"}};
    for (std::size_t i = 0; i < milestones.size(); ++i) {
        const auto& [before, event] = milestones[i];
        SetCompleted(dir, before);
        FinishPicture(dir, library[i], 0, false);
        EXPECT_EQ(Main(dir, "app_game_ended").size(), i + 2) << library[i];
        for (const char* e : {"app_game_ended_2", "app_game_ended_5", "app_game_ended_10"}) {
            const bool due = [&] {
                for (std::size_t j = 0; j <= i; ++j)
                    if (milestones[j].second == e) return true;
                return false;
            }();
            EXPECT_EQ(Main(dir, e).size(), due ? 1u : 0u) << e << " after " << before + 1;
        }
    }
    EXPECT_EQ(Main(dir, "app_game_ended_first").size(), 1u);
    EXPECT_EQ(Main(dir, "app_game_started_first").size(), 1u) << "once per installation";
    std::filesystem::remove_all(dir);
}
