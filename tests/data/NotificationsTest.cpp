/*
 * Tests the planning of reminders, the removal of emoji for old systems and the desktop schedule
 * file, with fakes for the device and the clock. In the fixture, LocalNotificationManager turns
 * session start, consent, language and pictures in progress into notifications, PushManager passes
 * them on, and RecordingPlatform keeps them for the checks. Creating a manager clears that
 * platform's list, so a test makes the manager before it looks at scheduled entries. The desktop
 * test instead works on a real file in a temporary folder and sets the time through the argument
 * of Poll.
 */
#include "data/notifications/LocalNotificationManager.h"
#include "platform/notifications/DesktopNotifications.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "services/ApplicationData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <fstream>
#include <unistd.h>

using namespace pg;
namespace fs = std::filesystem;

namespace {

// Keeps two separate records: List is the state a device would hold, Calls is the log of channel
// and cancel requests. Schedule adds nothing to Calls, so tests look in List for what was planned
// and in Calls for what was cleared.
class RecordingPlatform final : public notifications::NotificationPlatform {
public:
    // Above the emoji limit tested below (22 strips, 23 keeps), so titles arrive unchanged unless
    // a test lowers it.
    int Version = 34;
    std::vector<notifications::Scheduled> List;
    std::vector<std::string> Calls;
    int SystemVersion() const override { return Version; }
    void RegisterChannel(const notifications::Channel& c) override { Calls.push_back("channel " + c.Id + " " + c.Name); }
    // Appends even if the id is already present, so a manager that failed to withdraw its earlier
    // reminder would leave two entries to count.
    int Schedule(notifications::Scheduled n) override {
        List.push_back(n);
        return n.Id;
    }
    void CancelAll() override {
        Calls.push_back("cancel all");
        List.clear();
    }
    void Cancel(int id) override {
        Calls.push_back("cancel " + std::to_string(id));
        // An id that is not in the list removes nothing, yet the request has still been logged.
        std::erase_if(List, [&](const auto& n) { return n.Id == id; });
    }
    std::vector<notifications::Scheduled> Pending() const override { return List; }
};

// Zero padding gives a fixed width, so a caller can cut the time out with substr(11): "2024-03-14
// 10:59" gives "10:59".
std::string Stamp(DateTime t) {
    char s[32];
    std::snprintf(s, sizeof s, "%04d-%02d-%02d %02d:%02d", t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute());
    return s;
}

// The clock and the session run in a zone three hours east of universal time: the plan is in
// local wall-clock times.
class Notifications : public ::testing::Test {
protected:
    // The sign in a POSIX TZ string is reversed, so XYZ-3 means UTC+3. The members are already
    // built when this body runs; clock_ gets its first value as Utc and so does not depend on the
    // zone.
    Notifications() {
        ::setenv("TZ", "XYZ-3", 1);
        ::tzset();
    }
    // The environment belongs to the whole process, so tests that follow would otherwise run in
    // this zone. It is set to UTC, not to whatever value was there before.
    ~Notifications() override {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
    // Puts the clock and the session start at the same moment. 9:30 local becomes 06:30 universal,
    // a conversion that needs the zone set by the constructor.
    void StartSessionAt(int hour, int minute) {
        clock_.Set(DateTime::FromParts(2024, 3, 13, hour, minute, 0, DateTimeKind::Local).ToUniversal());
        app_->ThisSessionStartTime = clock_.Now();
    }
    // The callbacks capture the fixture and not copies of its values, so a change to language_,
    // tableLoaded_ or inProgress_ counts from the next call on. The manager must not outlive the
    // fixture. A fixed seed makes the choice of texts repeatable.
    LocalNotificationManager Make(std::uint64_t seed = 1) {
        return LocalNotificationManager({push_, *app_, clock_,
                                         [this](std::string_view key) -> std::optional<std::string> {
                                             if (!tableLoaded_) return std::nullopt;
                                             // The language goes in front of the key so that a
                                             // test can tell which one was current at lookup: "en"
                                             // and "local_1d_2_title" give "en:local_1d_2_title".
                                             return language_ + ":" + std::string(key);
                                         },
                                         [this] { return inProgress_; }, seed});
    }

    // Declaration order is construction order: app_ is built from store_ and clock_, and push_
    // from platform_. Moving either above what it uses would hand it an object that does not exist
    // yet.
    std::unique_ptr<prefs::SqlitePreferenceStore> store_ = prefs::SqlitePreferenceStore::OpenInMemory();
    ManualWallClock clock_{DateTime::FromParts(2024, 3, 13, 7, 0, 0, DateTimeKind::Utc)};
    std::unique_ptr<ApplicationData> app_ = std::make_unique<ApplicationData>(*store_, clock_, "3.0");
    RecordingPlatform platform_;
    PushManager push_{platform_};
    bool tableLoaded_ = true;
    std::string language_ = "en";
    int inProgress_ = 0;
};

TEST_F(Notifications, ANewSessionSchedulesTheThirtyDayPlanAtLocalTimes) {
    app_->GdprAccepted.Set(true);
    StartSessionAt(9, 30);
    auto manager = Make();
    EXPECT_EQ(platform_.Calls, (std::vector<std::string>{"cancel all"})) << "creating it clears the device";
    manager.CreateNotificationsOnNewSession();

    std::map<int, std::vector<std::string>> byDay; // day after the session -> "HH:MM group"
    const DateTime sessionDay = DateTime::FromParts(2024, 3, 13, 0, 0, 0, DateTimeKind::Local);
    // Two reminders on each of 30 days make 60, the second group on day 14 adds 2, and the
    // repeating daily one makes 63.
    ASSERT_EQ(platform_.List.size(), 63u);
    for (const auto& n : platform_.List) {
        if (n.IntentData == "1") continue;
        // Both sides are midnights, so the division gives whole days: any time on March 14 is day
        // 1.
        int day = int((n.FireTime.Date().Ticks - sessionDay.Ticks) / DateTime::TicksPerDay);
        // Without the language, "local_4d_2_title" is left. The search for '_' starts at index 6,
        // past the underscore at 5, and finds the one at 8, so the group is "local_4d".
        std::string title = n.Title.substr(3); // "en:local_4d_2_title"
        byDay[day].push_back(Stamp(n.FireTime).substr(11) + " " + title.substr(0, title.find('_', 6)));
        EXPECT_EQ(n.IntentData, "0");
        EXPECT_FALSE(n.RepeatSeconds);
        EXPECT_EQ(n.ChannelId, "notify_channel");
        EXPECT_EQ(n.SmallIcon, "icon_small");
    }
    const std::map<int, std::vector<std::string>> some{
        {1, {"10:59 local_1d", "16:59 local_1d"}},
        {14, {"10:59 local_4d", "10:59 local_9d", "16:59 local_4d", "16:59 local_9d"}},
        {30, {"10:59 local_6d", "16:59 local_6d"}},
    };
    for (const auto& [day, want] : some) {
        auto got = byDay[day];
        // Entries with the same time may come in either order, as with the two groups at 10:59 on
        // day 14; sorting makes the comparison independent of that.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << "day " << day;
    }
    std::set<int> days;
    for (const auto& [day, list] : byDay) days.insert(day);
    EXPECT_EQ(days.size(), 30u) << "one or more reminders on every day from 1 to 30";
    EXPECT_EQ(*days.begin(), 1);
    EXPECT_EQ(*days.rbegin(), 30);
    // Earliest first.
    for (std::size_t i = 1; i < platform_.List.size(); ++i)
        EXPECT_LE(platform_.List[i - 1].FireTime.Ticks, platform_.List[i].FireTime.Ticks);
}

// Runs the planner directly with 40 seeds, since one lucky seed could hide a repeated variant. The
// lookup returns the key itself, so titles and bodies can be taken apart without a language
// prefix.
TEST_F(Notifications, TheTwoRemindersOfADayNeverShareAVariant) {
    app_->GdprAccepted.Set(true);
    StartSessionAt(9, 0);
    std::set<std::string> twoVariantPairs;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        auto plan = LocalNotificationManager::NewSessionPlan(
            clock_.Now(), clock_.Now(), [](const std::string& key) { return key; },
            [rng = std::mt19937_64(seed)](int n) mutable { return int(rng() % std::uint64_t(n)); });
        std::map<std::pair<std::string, std::int64_t>, std::vector<int>> variants; // (group, day) -> variants
        for (const auto& n : plan) {
            if (n.Prefix == "nt_daily") continue;
            // Skips the prefix and its underscore; stoi then stops at the next one.
            // "local_1d_5_title" with prefix "local_1d" leaves "5_title", which gives 5.
            int v = std::stoi(n.Title.substr(n.Prefix.size() + 1));
            // The group is part of the key because a day can hold two groups, and variants of
            // different groups may well have equal numbers.
            variants[{n.Prefix, n.TargetTime.Date().Ticks}].push_back(v);
            EXPECT_EQ(n.Message, n.Prefix + "_" + std::to_string(v) + "_body");
        }
        for (const auto& [key, vs] : variants) {
            ASSERT_EQ(vs.size(), 2u);
            EXPECT_NE(vs[0], vs[1]) << key.first;
            // With a limit of 2, two different variants must be exactly 1 and 2; the groups with 8
            // leave the planner a real choice.
            int limit = key.first == "local_1d" || key.first == "local_2d" ? 8 : 2;
            for (int v : vs) EXPECT_TRUE(v >= 1 && v <= limit) << key.first << " " << v;
        }
    }
}

TEST_F(Notifications, TheDailyReminderComesAtOneOClockTodayOrTomorrow) {
    app_->GdprAccepted.Set(true);
    struct Case {
        int Hour;
        const char* Want;
    };
    for (Case c : {Case{12, "2024-03-13 13:00"}, Case{14, "2024-03-14 13:00"}}) {
        StartSessionAt(c.Hour, 0);
        // Making the manager clears the list, so the search below cannot find the daily reminder
        // of the previous case.
        auto manager = Make();
        manager.CreateNotificationsOnNewSession();
        auto daily = std::find_if(platform_.List.begin(), platform_.List.end(),
                                  [](const auto& n) { return n.IntentData == "1"; });
        ASSERT_NE(daily, platform_.List.end());
        EXPECT_EQ(Stamp(daily->FireTime), c.Want) << c.Hour;
        EXPECT_EQ(daily->RepeatSeconds, std::optional<std::int64_t>(86400));
        EXPECT_EQ(daily->Title, "en:local_daily_0_title");
        EXPECT_EQ(daily->Message, "en:local_daily_0_body");
    }
}

TEST_F(Notifications, ANewSessionReplacesThePlanInTheCurrentLanguage) {
    app_->GdprAccepted.Set(true);
    StartSessionAt(9, 0);
    auto manager = Make();
    manager.CreateNotificationsOnNewSession();
    language_ = "de";
    // The zone has no summer time, so 86400 seconds later is again 09:00 local, on March 14.
    clock_.AdvanceSeconds(86400);
    app_->ThisSessionStartTime = clock_.Now();
    manager.CreateNotificationsOnNewSession();
    ASSERT_EQ(platform_.List.size(), 63u) << "the old plan is gone";
    for (const auto& n : platform_.List) EXPECT_EQ(n.Title.substr(0, 3), "de:");
    // The daily reminder at 13:00 on the new session's own day comes first; the others begin a day
    // later. Without the clearing there would be 126 entries.
    EXPECT_EQ(Stamp(platform_.List.front().FireTime), "2024-03-14 13:00");
}

TEST_F(Notifications, NothingIsScheduledBeforeSessionConsentAndTable) {
    struct Case {
        const char* Name;
        bool Session, Consent, Table;
    };
    // Each case withholds one of the three conditions and grants the other two, so a missing check
    // shows up under its own name.
    for (Case c : {Case{"no session", false, true, true}, Case{"no consent", true, false, true},
                   Case{"no table", true, true, false}}) {
        // The new object sits on the same store, so consent is written in every round and not left
        // to what an earlier round saved.
        app_ = std::make_unique<ApplicationData>(*store_, clock_, "3.0");
        app_->GdprAccepted.Set(c.Consent);
        if (c.Session) StartSessionAt(9, 0);
        tableLoaded_ = c.Table;
        platform_.List.clear();
        auto manager = Make();
        manager.CreateNotificationsOnNewSession();
        manager.CreateNotificationsOnPause();
        EXPECT_TRUE(platform_.List.empty()) << c.Name;
    }
}

TEST_F(Notifications, LeavingTheGameAddsAReminderAnHourLaterOnlyInTheDaytime) {
    app_->GdprAccepted.Set(true);
    StartSessionAt(19, 30);
    auto manager = Make();
    manager.CreateNotificationsOnPause();
    ASSERT_EQ(platform_.List.size(), 1u);
    const auto& n = platform_.List[0];
    EXPECT_EQ(Stamp(n.FireTime), "2024-03-13 20:30");
    // The id is fixed, which lets the next pause find and withdraw this reminder.
    EXPECT_EQ(n.Id, 532);
    EXPECT_EQ(n.RepeatSeconds, std::optional<std::int64_t>(86400));
    // The seed decides between the two texts, so either is accepted.
    EXPECT_TRUE(n.Title == "en:local_0d_1_title" || n.Title == "en:local_0d_2_title") << n.Title;

    inProgress_ = 2;
    clock_.AdvanceSeconds(30 * 60); // 20:00 -> 21:00: too late; the earlier one goes
    manager.CreateNotificationsOnPause();
    EXPECT_TRUE(platform_.List.empty());
    // The earlier reminder is withdrawn even though no new one takes its place.
    EXPECT_EQ(platform_.Calls.back(), "cancel 532");

    clock_.AdvanceSeconds(-11 * 3600); // 09:00 -> 10:00, with pictures in progress
    manager.CreateNotificationsOnPause();
    ASSERT_EQ(platform_.List.size(), 1u);
    EXPECT_EQ(platform_.List[0].Title.rfind("en:local_0d_unfinished_", 0), 0u) << platform_.List[0].Title;
}

// Covers removal and its effect on spaces: "Hi", emoji, "there" keeps one space, and a space left
// at the end goes. Length in bytes cannot tell emoji from text, since the sun, the joiner and the
// selector take three bytes and not four. Accented and Cyrillic letters must pass unchanged.
TEST(PushManagerEmoji, OldSystemsGetTextWithoutEmoji) {
    const std::pair<const char*, const char*> cases[] = {
        {"Your picture is waiting \xF0\x9F\x92\x8E", "Your picture is waiting"},          // gem
        {"Hi \xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD there", "Hi there"},                       // wave + skin tone
        {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x8E\xA8 paints", "paints"},               // woman artist (joiner)
        {"Flag \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA!", "Flag !"},                            // regional indicators
        {"Sonne \xE2\x98\x80\xEF\xB8\x8F und Zeit", "Sonne und Zeit"},                   // sun + selector
        {"Caf\xC3\xA9 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "Caf\xC3\xA9 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
    };
    for (auto [in, want] : cases) EXPECT_EQ(PushManager::RemoveEmoji(in), want) << in;

    RecordingPlatform platform;
    PushManager push(platform);
    Notification n;
    n.Title = "Gem \xF0\x9F\x92\x8E";
    // 22 is the last version that gets stripped text and 23 the first that gets the original, so
    // the pair pins the limit from both sides.
    for (int version : {22, 23}) {
        platform.Version = version;
        push.SendNotification(n);
    }
    EXPECT_EQ(platform.List[0].Title, "Gem");
    EXPECT_EQ(platform.List[1].Title, n.Title);
    push.RegisterChannel();
    EXPECT_EQ(platform.Calls.back(), "channel notify_channel Local Notify Channel");
}

// ---- the desktop schedule -------------------------------------------------------------------

class RecordingPresenter final : public notifications::Presenter {
public:
    // Points to a list owned by the test, because the presenter is handed over to
    // DesktopNotifications and the first one is gone before the checks.
    std::vector<std::string>* Shown;
    explicit RecordingPresenter(std::vector<std::string>* shown) : Shown(shown) {}
    void Show(const notifications::Scheduled& n) override { Shown->push_back(n.Title); }
};

TEST(DesktopNotifications, TheScheduleOutlivesTheProcessAndDueRemindersAreShownOnce) {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    // The process id keeps parallel runs apart; leftovers from an earlier process with the same id
    // are removed next.
    fs::path dir = fs::temp_directory_path() / ("pixelgem_notif_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path file = dir / "notifications.json";
    auto at = [](int day, int hour) { return DateTime::FromParts(2024, 3, day, hour, 0, 0, DateTimeKind::Local); };
    std::vector<std::string> shown;
    {
        // This object ends with the inner block, which stands for the end of the process; what the
        // second one knows must come from the file.
        notifications::DesktopNotifications desk(file, std::make_unique<RecordingPresenter>(&shown));
        // Id 0 does not count as explicit: "later" and "daily" both pass it and both stay, while
        // the second 532 replaces the first. Four calls leave three entries.
        desk.Schedule({0, "later", "m", at(15, 10), std::nullopt, "icon_small", "0", "notify_channel"});
        desk.Schedule({0, "daily", "m", at(13, 13), 86400, "icon_small", "1", "notify_channel"});
        desk.Schedule({532, "leave", "m", at(13, 11), 86400, "icon_small", "0", "notify_channel"});
        desk.Schedule({532, "leave again", "m", at(13, 12), 86400, "icon_small", "0", "notify_channel"});
        ASSERT_EQ(desk.Pending().size(), 3u) << "an explicit id replaces its earlier notification";
    }
    EXPECT_FALSE(fs::exists(dir / "notifications.json.tmp"));
    auto listed = notifications::DesktopNotifications::ReadFile(file);
    ASSERT_EQ(listed.size(), 3u);
    // "leave again" was scheduled last but fires first, so the earliest entry heads the list.
    EXPECT_EQ(notifications::DesktopNotifications::Describe(listed[0]),
              "2024-03-13 12:00\tleave again\tm\tdata 0\tevery 86400 s");

    notifications::DesktopNotifications desk(file, std::make_unique<RecordingPresenter>(&shown));
    // The replaced "leave" would have been due at this hour, so a result of 0 also shows that it
    // did not survive in the file.
    EXPECT_EQ(desk.Poll(at(13, 11)), 0);
    // Two days later the daily one is shown once and moves on past now; the one-shot goes.
    EXPECT_EQ(desk.Poll(at(15, 14)), 3);
    // Shown in order of fire time: the 13th at 12:00, the 13th at 13:00, the 15th at 10:00. The
    // repeating ones missed several days but appear once.
    EXPECT_EQ(shown, (std::vector<std::string>{"leave again", "daily", "later"}));
    auto left = desk.Pending();
    ASSERT_EQ(left.size(), 2u);
    // Whole periods are added until the time is past now. From the 13th at 12:00, two days give
    // the 15th at 12:00, still before 14:00, so a third leads to the 16th.
    EXPECT_EQ(left[0].FireTime, at(16, 12));
    EXPECT_EQ(left[1].FireTime, at(16, 13));
    desk.Cancel(532);
    // Read while desk is still alive, so Cancel must have saved the change at once and not left it
    // to the destructor.
    EXPECT_EQ(notifications::DesktopNotifications::ReadFile(file).size(), 1u);

    // A damaged file is an empty schedule, not a crash.
    std::ofstream(file) << "{\"pending\": [{\"fire_ticks\": \"x\"}, 7";
    EXPECT_TRUE(notifications::DesktopNotifications::ReadFile(file).empty());
    fs::remove_all(dir);
}

} // namespace
