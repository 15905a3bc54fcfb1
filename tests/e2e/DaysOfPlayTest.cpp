// One player's private folder played over many starts and days, as a player comes back to the
// game: a first start, a quick second one, the next day, a new month, New Year's Day, 31 minutes
// away, 40 days away; some starts offline, some against a local content server. At every start
// the things a player relies on are checked: the tutorial only
// on the very first start, the works tab while pictures are in progress, the daily dot only on a
// day's first start, one session counted per session, a picture on today's banner, every diamond
// still there, and a fresh reminder plan.
#include "GameSteps.h"
#include "LocalRelease.h"
#include "ScriptedProgram.h"

#include "platform/Files.h"
#include "platform/image/ImageCodec.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <map>
#include <set>

namespace {

using pg::json::Value;
using pgtest::DragPenTo;
using pgtest::GameReady;
using pgtest::OpenZone;
using pgtest::ScriptedProgram;
using pgtest::Selectable;
using namespace std::chrono;

const std::string kTutorial = "1643264137996"; // 25 × 25, opens with 600 cells painted
const std::string kTwoZones = "1641859200000"; // 14 × 20

// A local date and time as --now takes it.
std::string At(sys_days day, int hour, int minute) {
    year_month_day d{day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:00", int(d.year()), unsigned(d.month()), unsigned(d.day()),
                  hour, minute);
    return text;
}

sys_days FirstDay() {
    std::tm today = pgtest::E2eToday();
    return sys_days{year{today.tm_year + 1900} / month{unsigned(today.tm_mon + 1)} / day{unsigned(today.tm_mday)}};
}

std::int64_t Sessions(const std::filesystem::path& dir) {
    auto store = pg::prefs::SqlitePreferenceStore::Open(dir / "preferences.sqlite");
    return store ? pg::prefs::PrefsInt(*store, "session").Value() : -1;
}

// Whether that window rectangle shows more than a plain card of one colour.
bool ShowsAPicture(const std::filesystem::path& png, const Value& rect) {
    auto bytes = pg::files::ReadAll(png);
    if (!bytes) return false;
    auto image = pg::image::DecodePng(*bytes);
    if (!image) return false;
    std::set<std::uint32_t> colours;
    const int x0 = rect[0].get<int>(), y0 = rect[1].get<int>(), w = rect[2].get<int>(), h = rect[3].get<int>();
    for (int y = y0 + h / 4; y < y0 + 3 * h / 4; y += 2)
        for (int x = x0 + w / 4; x < x0 + 3 * w / 4; x += 2) {
            const int row = image->Height() - 1 - y;
            if (!image->Contains(x, row)) continue;
            pg::Rgba8 c = image->GetPixel(x, row);
            colours.insert(std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B);
        }
    return colours.size() >= 2;
}

// The earliest one-off reminder of the plan, as "YYYY-MM-DD HH:MM:SS" local time.
std::string FirstOneOffReminder(const std::filesystem::path& dir) {
    auto text = pg::files::ReadText(dir / "notifications.json");
    if (!text) return {};
    auto plan = pg::json::Parse(*text);
    if (!plan || !plan->contains("pending")) return {};
    std::string first;
    for (const auto& n : (*plan)["pending"])
        if (!n.contains("repeat_seconds") && (first.empty() || n["fire_local"].get<std::string>() < first)) {
            first = n["fire_local"].get<std::string>();
        }
    return first;
}

struct Start {
    const char* what;
    sys_days day;
    int hour, minute;
    std::string open;        // --open KEY
    int place = 0;           // diamonds to place in the open picture
    bool awayFor31Minutes = false;
    bool online = false;
};

class DaysOfPlay {
public:
    // Every start runs the same installation: the shipped assets, configured for the local server.
    explicit DaysOfPlay(std::filesystem::path dir)
        : dir_(std::move(dir)), assets_(pgtest::PublishRelease(server_, dir_)) {}

    void Play(const Start& start) {
        SCOPED_TRACE(std::string(start.what) + " at " + At(start.day, start.hour, start.minute));
        const bool firstStart = sessions_ == 0;
        const bool firstOfDay = !days_.count(start.day.time_since_epoch().count());
        days_.insert(start.day.time_since_epoch().count());
        std::vector<std::string> args = {"--now", At(start.day, start.hour, start.minute)};
        if (!start.open.empty()) args.insert(args.end(), {"--open", start.open});
        const int fetchesBefore = server_.Hits("/release/remote_config.json");
        ScriptedProgram program(dir_, args, {{"PIXELGEM_ASSETS", assets_.string()}}, start.online);
        if (firstStart) {
            // The consent, then the tutorial picture by itself.
            ASSERT_TRUE(program.WaitUntil([](const Value& s) { return ScriptedProgram::Widget(s, "acceptButton"); }));
            ASSERT_TRUE(program.TapWidget("acceptButton"));
            ASSERT_TRUE(program.WaitUntil(GameReady));
            EXPECT_EQ(program.State()["game"]["key"], kTutorial);
            PlaceInOpenZone(program, kTutorial, 2);
            program.Ok("key Escape");
            program.Ok("wait 1");
        } else if (!start.open.empty()) {
            // Straight into the picture asked for, never the tutorial first.
            ASSERT_TRUE(program.WaitUntil(GameReady));
            EXPECT_EQ(program.State()["game"]["key"], start.open);
            OpenZone(program);
            PlaceInOpenZone(program, start.open, start.place);
            program.Ok("key Escape");
            program.Ok("wait 1");
        }
        ASSERT_TRUE(program.WaitForMenu());
        Value state = program.State();
        EXPECT_TRUE(state["game"].is_null()) << "a picture opened by itself";
        if (start.open.empty() && !firstStart) {
            EXPECT_EQ(state["menu"]["tab"], "MyWorks") << "pictures are in progress";
        }
        ++sessions_;
        CheckMenu(program, firstOfDay);
        if (start.awayFor31Minutes) {
            program.Ok("background 1860");
            program.Ok("wait 2");
            ASSERT_TRUE(program.WaitForMenu());
            ++sessions_;
            CheckMenu(program, false);
        }
        // SIGTERM, as a desktop logging out ends the program; it leaves as quit does.
        EXPECT_EQ(start.open.empty() ? program.Quit() : program.Signal(SIGTERM), 0);
        EXPECT_EQ(server_.Hits("/release/remote_config.json") > fetchesBefore, start.online)
            << "an online start asks the server, an offline one never";
        EXPECT_EQ(Sessions(dir_), sessions_) << "one session counted per session";
        std::string reminder = FirstOneOffReminder(dir_);
        std::string now = At(start.day, start.hour, start.minute);
        now[10] = ' ';
        EXPECT_GT(reminder, now) << "the reminder plan was made again from this start";
    }

private:
    static int Remaining(const Value& game) {
        int n = 0;
        for (const auto& p : game["palette"]) n += p["remaining"].get<int>();
        return n;
    }

    // The free cell nearest the middle of the screen, so the pen that rests there after the stamp
    // is never under the top panel or the palette.
    static std::string MiddleMost(const Value& game) {
        std::string best;
        int bestDistance = 0;
        for (const auto& c : game["cells"]) {
            if (!c["selected"].get<bool>() || c["filled"].get<bool>()) continue;
            const auto& r = c["rect"];
            const int dx = r[0].get<int>() + r[2].get<int>() / 2 - 270, dy = r[1].get<int>() + r[3].get<int>() / 2 - 450;
            if (best.empty() || dx * dx + dy * dy < bestDistance) {
                best = pgtest::Centre(r);
                bestDistance = dx * dx + dy * dy;
            }
        }
        return best;
    }

    void PlaceInOpenZone(ScriptedProgram& program, const std::string& key, int count) {
        program.WaitUntil([](const Value& s) { return !Selectable(s["game"]).empty(); }, 30);
        program.Ok("wait 1");
        for (int i = 0; i < count; ++i) {
            // A pen still settling after the camera's flight may miss a drag: the player tries again.
            const int before = Remaining(program.State()["game"]);
            for (int attempt = 0; attempt < 3 && Remaining(program.State()["game"]) == before; ++attempt) {
                Value game = program.State()["game"];
                ASSERT_FALSE(Selectable(game).empty());
                DragPenTo(program, game, MiddleMost(game));
            }
            // A drag may stamp more than one cell on its way; every one of them counts.
            const int after = Remaining(program.State()["game"]);
            if (after >= before) {
                program.Ok("shot " + (dir_ / "missed.png").string());
                FAIL() << "the diamond did not land: " << (dir_ / "missed.png") << " " << program.State()["game"].dump();
            }
            placed_[key] += before - after;
        }
    }

    // The works tab shows every picture with exactly its diamonds; the daily dot is there on a
    // day's first start until the daily tab is opened; the daily banner shows a picture.
    void CheckMenu(ScriptedProgram& program, bool firstOfDay) {
        if (program.State()["menu"]["tab"] != "MyWorks") {
            ASSERT_TRUE(program.TapWidget("myWorksButton"));
        }
        program.Ok("wait 1");
        ASSERT_TRUE(program.WaitUntil([&](const Value& s) { return s["menu"]["cells"].size() >= placed_.size(); }, 30));
        Value state = program.State();
        std::map<std::string, double> progress;
        for (const auto& c : state["menu"]["cells"]) progress[c["key"].get<std::string>()] = c["progress"].get<double>();
        for (const auto& [key, count] : placed_) {
            const double cells = key == kTutorial ? 625 : 280, before = key == kTutorial ? 600 : 0;
            ASSERT_TRUE(progress.count(key)) << key << " is not among the works";
            EXPECT_NEAR(progress[key] * cells, before + count, 0.01) << key;
        }
        EXPECT_EQ(ScriptedProgram::Widget(state, "dailyBadge") != nullptr, firstOfDay) << "the daily dot";
        ASSERT_TRUE(program.TapWidget("dailyButton"));
        program.Ok("wait 1");
        state = program.State();
        EXPECT_EQ(ScriptedProgram::Widget(state, "dailyBadge"), nullptr);
        const Value* banner = nullptr;
        for (const auto& w : state["widgets"])
            if (w["kind"] == "cell" && w["path"].get<std::string>().find("dailyBanner") != std::string::npos) {
                banner = &w;
            }
        ASSERT_NE(banner, nullptr) << "no picture on the daily banner";
        EXPECT_FALSE((*banner)["text"].get<std::string>().empty());
        const Value rect = (*banner)["rect"];
        const auto shot = dir_ / ("banner_" + std::to_string(++shots_) + ".png");
        program.Ok("wait 0.5");
        program.Ok("shot " + shot.string());
        EXPECT_TRUE(ShowsAPicture(shot, rect)) << "a blank banner card: " << shot;
    }

    std::filesystem::path dir_;
    pg::test::TestHttpServer server_;
    std::filesystem::path assets_;
    std::int64_t sessions_ = 0;
    std::set<long> days_;
    std::map<std::string, int> placed_;
    int shots_ = 0;
};

} // namespace

TEST(DaysOfPlay, TwentyStartsOverDaysKeepWhatAPlayerReliesOn) {
    const sys_days first = FirstDay();
    // The month after the first few days' starts, so that the starts keep going forward in time
    // even when the first day is near a month's end.
    const year_month_day ymd{first + days{3}};
    const sys_days nextMonth = sys_days{(ymd.year() / ymd.month() / 1) + months{1}};
    const sys_days newYear = sys_days{(year_month_day{nextMonth + days{2}}.year() + years{1}) / January / 1};
    const Start starts[] = {
        {"the first start", first, 12, 0, "", 0},
        {"a quick second start, online", first, 12, 3, "", 0, false, true},
        {"a third start that day", first, 18, 30, kTwoZones, 3},
        {"the next day, online", first + days{1}, 9, 0, "", 0, false, true},
        {"the next day again, then 31 minutes away", first + days{1}, 9, 40, "", 0, true},
        {"two days on", first + days{3}, 21, 15, kTwoZones, 2},
        {"a new month", nextMonth, 8, 0, "", 0},
        {"a new month, later, online", nextMonth, 8, 20, kTutorial, 1, false, true},
        {"the month's second day", nextMonth + days{1}, 23, 50, "", 0},
        {"just after midnight", nextMonth + days{2}, 0, 5, "", 0},
        {"New Year's Day", newYear, 10, 0, "", 0},
        {"New Year's Day again, online", newYear, 10, 1, kTwoZones, 4, false, true},
        {"40 days away", newYear + days{40}, 15, 0, "", 0},
        {"40 days away, online, then 31 minutes away", newYear + days{40}, 15, 30, "", 0, true, true},
        {"the day after", newYear + days{41}, 7, 45, "", 0},
        {"a week on", newYear + days{48}, 12, 0, kTutorial, 2},
        {"a week on again", newYear + days{48}, 12, 10, "", 0},
        {"a year on", newYear + days{400}, 12, 0, "", 0},
        {"a year on again, online", newYear + days{400}, 13, 0, kTwoZones, 1, false, true},
        {"the day after that", newYear + days{401}, 9, 0, "", 0},
    };
    DaysOfPlay play(pgtest::E2eFolder("days_of_play", {}));
    for (const Start& start : starts) {
        play.Play(start);
        if (::testing::Test::HasFatalFailure()) return;
    }
}
