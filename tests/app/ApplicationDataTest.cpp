/*
 * Checks what the application remembers between runs: the marks of a first launch, the migration
 * from older versions, the numbering of sessions and the analytics events they cause. Launch()
 * reads its state from store_, so calling it twice in a test plays two runs on the same data, and
 * entries written to store_ beforehand pose as an earlier run. Time comes from clock_, which the
 * tests move by hand. Events are looked up in platform_ after TickAll() has passed them on.
 */
#include "AppFixture.h"

#include <cctype>


using namespace pg;
using pgtest::AppFixture;

namespace {
class ApplicationDataTest : public AppFixture {};
} // namespace

TEST_F(ApplicationDataTest, FirstLaunchFacts) {
    Launch();
    EXPECT_TRUE(app_->FirstLaunchThisRun());
    EXPECT_FALSE(app_->GdprAccepted.Value());
    // The value false alone would not show that the mark was written, so Exists is asserted beside
    // it.
    EXPECT_TRUE(app_->GdprAccepted.Exists());
    EXPECT_EQ(app_->CustomInstallDate.Value(), std::to_string(clock_.UtcNow().UnixSeconds()));
    EXPECT_EQ(app_->InstallVersion.Value(), "app_version");
    EXPECT_FALSE(app_->OldUser.Value());
    EXPECT_TRUE(app_->OldUser.Exists() && app_->UserVersion_1_7.Exists() && app_->OlderThenVersion_1_8.Exists());
    EXPECT_EQ(app_->AppVersion.Value(), "3.0");
    EXPECT_EQ(app_->FirstOpenTime.Value(), clock_.Now());
    EXPECT_EQ(app_->LastOpenTime, DateTime::FromParts(1999, 1, 1));
    // The date is kept without the time of day: the clock stands at 10:00 on 13 March, the stored
    // value is the start of that day.
    EXPECT_EQ(app_->LastLibraryReorderDate.Value(), DateTime::FromParts(2024, 3, 13));
    EXPECT_FALSE(app_->TutorialLevelComplited.Value());
    EXPECT_TRUE(app_->TutorialLevelComplited.Exists());

    clock_.AdvanceSeconds(3600);
    Launch();
    EXPECT_FALSE(app_->FirstLaunchThisRun());
    // The second start turns the first one's opening time, 10:00, into LastOpenTime and records
    // its own, 3600 seconds later, as the current one.
    EXPECT_EQ(app_->LastOpenTime, DateTime::FromParts(2024, 3, 13, 10, 0, 0));
    EXPECT_EQ(app_->CurrentOpenTime.Value(), DateTime::FromParts(2024, 3, 13, 11, 0, 0));
}

TEST_F(ApplicationDataTest, AStartCommitsItsMarksOnceAndANewSessionOnce) {
    // Each commit is a sync of the file: the first start's dozen marks must not be a dozen.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        const std::uint64_t before = store_->Commits();
        Launch();
        // The count is the same in both rounds, so a repeated start also costs one commit, and
        // NextSession adds one of its own.
        EXPECT_EQ(store_->Commits(), before + 1);
        app_->NextSession(*analytics_);
        EXPECT_EQ(store_->Commits(), before + 2);
    }
}

TEST_F(ApplicationDataTest, UpdateFromAnOldVersionGrantsConsentToPlayersWithSessions) {
    // Consent needs both a session and a stored version that is "1.0" or absent: "1.0" with 0
    // sessions and "2.0" with 3 both stay without it. InstallVersion depends on the sessions
    // alone, "2.6" with some and "app_version" with none.
    struct Case {
        const char* StoredVersion;
        int Sessions;
        bool Consent;
        const char* InstallVersion;
    } cases[] = {
        {"1.0", 3, true, "2.6"}, {"", 2, true, "2.6"}, {"1.0", 0, false, "app_version"}, {"2.0", 3, false, "2.6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.StoredVersion) + " / " + std::to_string(c.Sessions));
        // The cases share one store, so what the previous Launch wrote has to go first.
        ASSERT_TRUE(store_->DeleteAll().Ok());
        ASSERT_TRUE(store_->SetText("first_open", "0").Ok());
        ASSERT_TRUE(store_->SetInt("gdpr", 0).Ok());
        // An empty string in the table means that the entry is absent, not that it holds empty
        // text.
        if (*c.StoredVersion) {
            ASSERT_TRUE(store_->SetText("app_version", c.StoredVersion).Ok());
        }
        ASSERT_TRUE(store_->SetInt("session", c.Sessions).Ok());
        Launch();
        EXPECT_FALSE(app_->FirstLaunchThisRun());
        EXPECT_EQ(app_->GdprAccepted.Value(), c.Consent);
        EXPECT_EQ(app_->InstallVersion.Value(), c.InstallVersion);
        EXPECT_EQ(app_->OldUser.Value(), c.Sessions > 0);
        EXPECT_EQ(app_->CustomInstallDate.Value(), "0");
        EXPECT_EQ(store_->GetText("app_version"), "3.0");
    }
}

TEST_F(ApplicationDataTest, SessionIdCarriesTheSessionIndexInItsFirstBytes) {
    // The bytes run from a0 to af, and the first three groups print theirs in reverse. The first
    // would read a3a2a1a0, but the index takes the place of a3a2: 300 is 0x012c and gives
    // "012ca1a0". Two bytes hold the low 16 bits, so 65536 wraps to "0000". In the third group
    // a7a6 becomes 47a6 through the version digit, while a8 already has the variant bits.
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xa0 + i);
    struct Case {
        std::int32_t Index;
        const char* Prefix;
    } cases[] = {{1, "0001a1a0-"}, {300, "012ca1a0-"}, {65535, "ffffa1a0-"}, {65536, "0000a1a0-"}};
    for (const auto& c : cases) {
        std::string id = ApplicationData::MakeSessionId(bytes, c.Index);
        EXPECT_EQ(id.substr(0, 9), c.Prefix) << c.Index;
        EXPECT_EQ(id, std::string(c.Prefix) + "a5a4-47a6-a8a9-aaabacadaeaf");
    }

    Launch();
    // The store is changed between two launches, so the second one loads 299 and the next session
    // is 300, or 012c in the id.
    ASSERT_TRUE(store_->SetInt("session", 299).Ok());
    Launch();
    app_->NextSession(*analytics_);
    EXPECT_EQ(app_->SessionIndex.Value(), 300);
    std::string sid = app_->UniqueSessionId.Value();
    // The standard form: 8-4-4-4-12 lower-case hexadecimal digits, version 4, variant 10xx.
    ASSERT_EQ(sid.size(), 36u);
    for (std::size_t i = 0; i < sid.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        EXPECT_EQ(sid[i] == '-', dash) << sid;
        auto c = static_cast<unsigned char>(sid[i]);
        EXPECT_TRUE(dash || (std::isxdigit(c) && !std::isupper(c))) << sid;
    }
    EXPECT_EQ(sid.substr(0, 4), "012c");
    EXPECT_EQ(sid[14], '4');
    EXPECT_NE(std::string("89ab").find(sid[19]), std::string::npos) << sid;
    EXPECT_EQ(store_->GetText("sid"), sid);
}

TEST_F(ApplicationDataTest, SessionEventsAndOnceMarks) {
    Launch();
    Consent();
    int changes = 0;
    app_->OnSessionChanged.Add([&] { ++changes; });
    for (int i = 0; i < 10; ++i) app_->NextSession(*analytics_);
    // Session 5 counted again after a restore of the counter sends no second mark event.
    app_->SessionIndex.Set(4);
    app_->NextSession(*analytics_);
    TickAll();
    auto names = platform_.Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "app_session"), 11);
    EXPECT_EQ(std::count(names.begin(), names.end(), "ads_session_5"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "ads_session_10"), 1);
    // Five "app_session" events fill places 0 to 4, which also shows that nothing else was sent
    // before them.
    EXPECT_EQ(names[5], "ads_session_5"); // right after the fifth "app_session"
    // Ten sessions, the direct Set(4) and one more session make 12: writing the counter raises the
    // event just as a new session does.
    EXPECT_EQ(changes, 12);
}

TEST_F(ApplicationDataTest, DayAfterFirstLaunchAndWeekCounting) {
    clock_.Set(DateTime::FromParts(2024, 3, 10, 9, 0, 0, DateTimeKind::Utc)); // a Sunday
    Launch();
    Consent();
    app_->NextSession(*analytics_);
    EXPECT_EQ(app_->PrevWeekSessions.Value(), 0);
    app_->NextSession(*analytics_);
    EXPECT_FALSE(app_->Session1_2Tracked.Value()); // same day, not the day after
    // Monday: the day after the first launch, twice; then Tuesday to Friday.
    clock_.Set(DateTime::FromParts(2024, 3, 11, 8, 0, 0, DateTimeKind::Utc));
    app_->NextSession(*analytics_);
    EXPECT_TRUE(app_->Session1_2Tracked.Value());
    clock_.AdvanceSeconds(3600);
    app_->NextSession(*analytics_);
    // Two sessions on Monday add 1, because days are counted and not sessions; Sunday, the first
    // day, added nothing.
    EXPECT_EQ(app_->PrevWeekSessions.Value(), 1);
    for (int day = 12; day <= 15; ++day) {
        clock_.Set(DateTime::FromParts(2024, 3, day, 8, 0, 0, DateTimeKind::Utc));
        app_->NextSession(*analytics_);
    }
    // Monday's 1 plus the four days from the 12th to the 15th.
    EXPECT_EQ(app_->PrevWeekSessions.Value(), 5);
    TickAll();
    auto names = platform_.Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "app_week_login"), 0);

    // The next Sunday starts a new week after one with more than four session days.
    clock_.Set(DateTime::FromParts(2024, 3, 17, 8, 0, 0, DateTimeKind::Utc));
    app_->NextSession(*analytics_);
    // The count of 5 is above four, so the event goes out, and the counter starts again from 0 for
    // the new week.
    EXPECT_EQ(app_->PrevWeekSessions.Value(), 0);
    TickAll();
    EXPECT_EQ(platform_.Names().back(), "app_week_login");
    EXPECT_EQ(app_->ThisSessionStartTime, clock_.Now());
    EXPECT_EQ(app_->PrevOpenTime.Value(), clock_.Now());
}

TEST_F(ApplicationDataTest, SkinFollowsTheRemoteTheme) {
    Launch();
    remote_.HandDefaults();
    app_->UpdateABTestSkin(remote_);
    EXPECT_EQ(app_->Skin.Value(), SkinType::blue);
    EXPECT_EQ(store_->GetInt("skin-ab-test"), 0);
    // A changed default reaches the skin in two steps: HandDefaults passes the text to remote_,
    // then UpdateABTestSkin stores it as a number.
    config_.RemoteConfigDefaultValues[RemoteConfigs::app_thems] = "1";
    remote_.HandDefaults();
    app_->UpdateABTestSkin(remote_);
    EXPECT_EQ(store_->GetInt("skin-ab-test"), 1);
}
