/*
 * Runs RemoteConfigService over a LocalRemoteConfig that keeps its state in a temporary JSON file,
 * with a stub in place of the network. Defaults come from the config, fetched values go over them,
 * and the getters read the platform's text until start-up completes and the cache afterwards. A
 * further run of the game is imitated by building a new platform and service on the same file, so
 * values fetched by one run can be activated by the next. Callbacks and events are registered
 * before start-up begins, so that their counts and order can be compared.
 */
#include "services/config/RemoteConfigService.h"
#include "base/Log.h"
#include "engine/testing/RunUntilDone.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pg;
using namespace pg::remoteconfig;

namespace {

// Answers inside Fetch itself, so the result has been delivered when the call returns. An empty
// Next stands for being offline; a set one is copied, not used up, so later fetches get the same
// values.
class FixedFetcher : public RemoteConfigFetcher {
public:
    std::optional<Values> Next;
    void Fetch(std::function<void(Result<Values>)> done) override {
        if (Next) done(*Next);
        else done(Error("offline"));
    }
};

// Each test gets a new fixture, so changes to config_ and fetcher_ do not reach the next test.
// Only the state file outlives the objects, which is why it is removed both before and after.
class RemoteConfigServiceTest : public ::testing::Test {
protected:
    RemoteConfigServiceTest() {
        // The process id keeps test programs that run at the same time from sharing one state
        // file.
        state_ = fs::temp_directory_path() / ("pixelgem_rcs_" + std::to_string(::getpid()) + ".json");
        fs::remove(state_);
        config_.RemoteConfigDefaultValues = {{RemoteConfigs::inter_time_delay, "60"},
                                             {RemoteConfigs::tutorial_picture, "0"},
                                             {RemoteConfigs::unlim_tools, "0"}};
    }
    ~RemoteConfigServiceTest() override { fs::remove(state_); }

    fs::path state_;
    GameConfig config_;
    FixedFetcher fetcher_;
};

} // namespace

TEST_F(RemoteConfigServiceTest, TypedGettersOnServiceText) {
    // The whole text must be a number of the asked type, blanks around it aside: "5abc" gives 0,
    // not 5, and "2.5" is 0 as an integer. 99999999999 is too large for 32 bits and gives 0, yet
    // reads as a float. The bool follows the integer, so "2.5" is false.
    struct Case {
        const char* Text;
        std::int32_t Int;
        float Float;
        bool Bool;
    } cases[] = {
        {"12", 12, 12.0f, true}, {"0", 0, 0.0f, false},  {"-3", -3, -3.0f, true}, {" 7 ", 7, 7.0f, true},
        {"5abc", 0, 0.0f, false}, {"2.5", 0, 2.5f, false}, {"", 0, 0.0f, false},  {"yes", 0, 0.0f, false},
        {"99999999999", 0, 99999999999.0f, false},
        // A downloaded value may end in a line break: integers and decimals both read past it.
        {"60\n", 60, 60.0f, true}, {"0.05\n", 0, 0.05f, false}, {"\t+4\r\n", 4, 4.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // ab_test_name accepts any text. A key with a range would have a bad text replaced by its
        // default, which would hide the parsing rules tested here.
        config_.RemoteConfigDefaultValues[RemoteConfigs::ab_test_name] = c.Text;
        LocalRemoteConfig platform(state_);
        RemoteConfigService service(config_, platform);
        // Only the defaults are handed over and start-up is not completed, so the getters parse
        // the platform's text and not the cache.
        service.HandDefaults();
        EXPECT_EQ(service.GetValueString(RemoteConfigs::ab_test_name), c.Text);
        EXPECT_EQ(service.GetValueInt(RemoteConfigs::ab_test_name), c.Int);
        EXPECT_EQ(service.GetValueFloat(RemoteConfigs::ab_test_name), c.Float);
        EXPECT_EQ(service.GetValueBool(RemoteConfigs::ab_test_name), c.Bool);
    }
}

TEST_F(RemoteConfigServiceTest, CachedTextRulesAndFallThrough) {
    // The cache is filled at completion; a cached text that does not parse falls through to the
    // service's text, and a cached bool is true unless exactly "0".
    struct Case {
        // The empty text shows the difference: the test above reads it as false before completion,
        // while from the cache it is true.
        const char* Text;
        bool Bool;
    } cases[] = {{"1", true}, {"word", true}, {"", true}, {"0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        config_.RemoteConfigDefaultValues[RemoteConfigs::ab_test_name] = c.Text;
        LocalRemoteConfig platform(state_);
        RemoteConfigService service(config_, platform);
        service.InitializeNow();
        ASSERT_TRUE(service.Initialized());
        EXPECT_EQ(service.GetValueBool(RemoteConfigs::ab_test_name), c.Bool);
    }
}

TEST_F(RemoteConfigServiceTest, StartUpFlagsAndCallbacksOverTwoRuns) {
    struct Counts {
        int Fetching = 0, Defaults = 0, FetchingAndNow = 0, UpdateAndNow = 0;
    };
    // Registers all four callbacks before starting, so nothing is missed. The two AndNow forms
    // also run once at registration, which adds 1 to their counts in every run.
    auto run = [&](Counts& counts, RemoteConfigService& service) {
        service.CallAfterFetching([&] { ++counts.Fetching; });
        service.CallAfterDefaultSetted([&] { ++counts.Defaults; });
        service.CallAfterFetchingAndNow([&] { ++counts.FetchingAndNow; });
        service.CallAfterUpdateAndNow([&] { ++counts.UpdateAndNow; });
        service.InitializeNow();
    };

    // First run, no network: defaults only.
    {
        // Each run has its own scope, so its service and platform are gone before the next pair
        // opens the same state file.
        LocalRemoteConfig platform(state_, &fetcher_);
        RemoteConfigService service(config_, platform);
        Counts counts;
        run(counts, service);
        EXPECT_TRUE(service.DefaultSetted() && service.Initialized());
        EXPECT_FALSE(service.ActivatedPrevious() || service.FetchedAndActivated() || service.FetchedAnyTime());
        EXPECT_EQ(service.GetValueInt(RemoteConfigs::inter_time_delay), 60);
        // The fetch failed, so the plain fetching callback stays at 0, and the two AndNow counts
        // of 1 come from registration alone.
        EXPECT_EQ((std::array{counts.Fetching, counts.Defaults, counts.FetchingAndNow, counts.UpdateAndNow}),
                  (std::array{0, 1, 1, 1}));
    }
    // Second run with network.
    fetcher_.Next = Values{{"inter_time_delay", "90"}, {"tutorial_picture", "1"}};
    {
        LocalRemoteConfig platform(state_, &fetcher_);
        RemoteConfigService service(config_, platform);
        Counts counts;
        run(counts, service);
        // ActivatedPrevious is true here although the first run fetched nothing, so the flag alone
        // does not tell that an earlier run left values behind.
        EXPECT_TRUE(service.FetchedAndActivated() && service.ActivatedPrevious() && service.FetchedAnyTime());
        EXPECT_EQ(service.GetValueInt(RemoteConfigs::inter_time_delay), 90);
        // The fetched tutorial_picture of "1" selects this picture; the fixture's default of "0"
        // would give "000".
        EXPECT_EQ(service.FirstImageAfterGdpr(), "1643264137996");
        // The AndNow callbacks reach 2: once at registration and once for the fetched values.
        EXPECT_EQ((std::array{counts.Fetching, counts.Defaults, counts.FetchingAndNow, counts.UpdateAndNow}),
                  (std::array{1, 1, 2, 2}));
        // Registered after the fetch: runs once, at once.
        int late = 0;
        service.CallAfterUpdateAndNow([&] { ++late; });
        service.CallAfterFetching([&] { ++late; });
        EXPECT_EQ(late, 2);
    }
    // Third run: the earlier fetch is activated first, then the fresh one.
    fetcher_.Next = Values{{"inter_time_delay", "120"}};
    {
        LocalRemoteConfig platform(state_, &fetcher_);
        RemoteConfigService service(config_, platform);
        std::vector<std::string> order;
        // The value is read inside the handler, so the recorded text shows what was active at the
        // moment of the event: 90 saved by the second run, then the fresh 120.
        service.RemoteConfigActivatedPrevious.Add([&] {
            order.push_back("previous " + service.GetValueString(RemoteConfigs::inter_time_delay));
        });
        service.RemoteConfigUpdated.Add([&] {
            order.push_back("updated " + service.GetValueString(RemoteConfigs::inter_time_delay));
        });
        Counts counts;
        run(counts, service);
        EXPECT_EQ(order, (std::vector<std::string>{"previous 90", "updated 120"}));
        // Once at registration, once for the earlier values and once for the fresh ones.
        EXPECT_EQ(counts.UpdateAndNow, 3);
    }
}

TEST_F(RemoteConfigServiceTest, WaitingForInitialisationEndsWhenDoneOrAtTheTimeLimit) {
    Scheduler scheduler;
    ManualClock clock;
    LocalRemoteConfig platform(state_);
    RemoteConfigService service(config_, platform);

    auto limited = service.WaitInitializing(1.0);
    // A limit of 0 means no limit: this wait is still pending after the other has timed out, and
    // ends only once the service is initialised.
    auto unlimited = service.WaitInitializing(0.0);
    ASSERT_TRUE(RunUntilDone(limited, scheduler, clock, 0.1, 100));
    // Time moves in steps of 0.1, so the wait may end a step past its limit; the tolerance allows
    // for that.
    EXPECT_NEAR(clock.Time(), 1.0, 0.15);
    EXPECT_FALSE(unlimited.Done());

    service.InitializeNow();
    ASSERT_TRUE(RunUntilDone(unlimited, scheduler, clock, 0.1, 2));
    // The service is already initialised, so one step is enough and the limit of 5 plays no part.
    auto after = service.WaitInitializing(5.0);
    EXPECT_TRUE(RunUntilDone(after, scheduler, clock, 0.1, 1));
}

// The start-up routine: the order of its events over two runs, and an offline first run.
TEST_F(RemoteConfigServiceTest, StartUpRoutineActivatesEarlierValuesBeforeFreshOnes) {
    fetcher_.Next = Values{{"inter_time_delay", "30"}};
    {
        // First run, online.
        LocalRemoteConfig platform(state_, &fetcher_);
        RemoteConfigService service(config_, platform);
        std::vector<std::string> order;
        int updates = 0;
        service.RemoteConfigSetDefault.Add([&] { order.push_back("defaults"); });
        service.RemoteConfigActivatedPrevious.Add([&] { order.push_back("previous"); });
        service.RemoteConfigUpdated.Add([&] { order.push_back("updated"); });
        service.CallAfterUpdateAndNow([&] { ++updates; });
        Scheduler scheduler;
        ManualClock clock;
        auto task = service.Initialize();
        ASSERT_TRUE(RunUntilDone(task, scheduler, clock));
        // There is no "previous" because the state file is new and holds no earlier fetch.
        EXPECT_EQ(order, (std::vector<std::string>{"defaults", "updated"}));
        EXPECT_EQ(updates, 2); // now, and after the fresh values
        EXPECT_TRUE(service.Initialized());
        EXPECT_EQ(service.GetValueInt(RemoteConfigs::inter_time_delay), 30);
    }
    fetcher_.Next = Values{{"inter_time_delay", "20"}};
    // Same state file as the run above, so its 30 is activated before the fresh 20 arrives.
    LocalRemoteConfig platform(state_, &fetcher_);
    RemoteConfigService service(config_, platform);
    std::vector<std::string> order;
    int updates = 0;
    service.RemoteConfigActivatedPrevious.Add([&] {
        order.push_back("previous " + std::to_string(service.GetValueInt(RemoteConfigs::inter_time_delay)));
    });
    service.RemoteConfigUpdated.Add([&] { order.push_back("updated"); });
    service.CallAfterUpdateAndNow([&] { ++updates; });
    Scheduler scheduler;
    ManualClock clock;
    auto task = service.Initialize();
    ASSERT_TRUE(RunUntilDone(task, scheduler, clock));
    EXPECT_EQ(order, (std::vector<std::string>{"previous 30", "updated"}));
    // At registration, after the earlier 30 and after the fresh 20.
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(service.GetValueInt(RemoteConfigs::inter_time_delay), 20);
}

// A failed fetch must still let start-up finish, or a first launch without network would wait for
// ever. The reads then give the fixture's 60.
TEST_F(RemoteConfigServiceTest, StartUpRoutineOfflineOnAFreshInstallKeepsTheDefaults) {
    LocalRemoteConfig platform(state_, &fetcher_); // fetcher_ has nothing: every fetch fails
    RemoteConfigService service(config_, platform);
    Scheduler scheduler;
    ManualClock clock;
    auto task = service.Initialize();
    ASSERT_TRUE(RunUntilDone(task, scheduler, clock));
    EXPECT_TRUE(service.DefaultSetted());
    EXPECT_TRUE(service.Initialized());
    EXPECT_FALSE(service.ActivatedPrevious());
    EXPECT_FALSE(service.FetchedAndActivated());
    EXPECT_EQ(service.GetValueInt(RemoteConfigs::inter_time_delay), 60);
}

// Fetched values outside their key's range, or that do not read as its type, read as the
// default both before start-up completes (through to the service) and from the cache after;
// values inside the range are kept.
TEST_F(RemoteConfigServiceTest, FetchedValuesOutsideTheirRangeReadAsTheDefault) {
    config_.RemoteConfigDefaultValues[RemoteConfigs::camera_min_colors] = "8";
    config_.RemoteConfigDefaultValues[RemoteConfigs::camera_max_size] = "80";
    config_.RemoteConfigDefaultValues[RemoteConfigs::ads_impression_revenue_threshold] = "0.05";
    // No asset default for the step: the table's own is used.
    struct Case {
        RemoteConfigs Key;
        const char* Fetched;
        const char* Read;
    } cases[] = {
        {RemoteConfigs::camera_min_colors, "100000", "8"},
        {RemoteConfigs::camera_min_colors, "0", "8"},
        {RemoteConfigs::camera_min_colors, "256", "256"},
        {RemoteConfigs::camera_max_size, "400", "80"},
        {RemoteConfigs::camera_max_size, "lots", "80"},
        {RemoteConfigs::camera_max_size, "256", "256"},
        {RemoteConfigs::camera_step_size, "0", "10"},
        {RemoteConfigs::inter_time_delay, "-5", "60"},
        {RemoteConfigs::ads_impression_revenue_threshold, "-1", "0.05"},
        {RemoteConfigs::ads_impression_revenue_threshold, "2.5", "2.5"},
        {RemoteConfigs::ab_test_name, "anything at all", "anything at all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(RemoteConfigName(c.Key)) + " = " + c.Fetched);
        // Without this, values stored for one case could be activated in the next and hide its
        // result.
        fs::remove(state_);
        fetcher_.Next = Values{{std::string(RemoteConfigName(c.Key)), c.Fetched}};
        LocalRemoteConfig platform(state_, &fetcher_);
        RemoteConfigService service(config_, platform);
        service.HandDefaults();
        // The stub answers within the call, so the fetched value is already in force for the read
        // below.
        service.FetchAndActivate({});
        EXPECT_EQ(service.GetValueString(c.Key), c.Read);
        // Completion fills the cache, so the same read now takes the other path and must give the
        // same text.
        service.Complete();
        EXPECT_EQ(service.GetValueString(c.Key), c.Read);
    }

    // A key read before its defaults arrived (no value yet) still has its refused fetched value
    // logged: each replaced value gets its line, once.
    fs::remove(state_);
    fetcher_.Next = Values{{"camera_min_colors", "100000"}};
    LocalRemoteConfig platform(state_, &fetcher_);
    RemoteConfigService service(config_, platform);
    LogCapture log;
    EXPECT_EQ(service.GetValueString(RemoteConfigs::camera_min_colors), "8");
    service.HandDefaults();
    service.FetchAndActivate({});
    // Read twice to show that a repeated read of the same refused value does not log it again.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(service.GetValueString(RemoteConfigs::camera_min_colors), "8");
    std::size_t lines = 0;
    for (const std::string& line : log.Lines()) {
        lines += line.find("camera_min_colors = \"100000\"") != std::string::npos;
        EXPECT_EQ(line.find("= \"\""), std::string::npos) << "the early read had no value to refuse: " << line;
    }
    EXPECT_EQ(lines, 1u);
}

// The shipped defaults and the table's own defaults lie inside their ranges (or a bad value
// would be replaced by another bad one).
TEST(RemoteConfigRanges, EveryDefaultIsInsideItsRange) {
    GameConfig shipped = GameConfig::LoadDefault();
    for (const auto& range : kRemoteConfigRanges) {
        SCOPED_TRACE(std::string(RemoteConfigName(range.Key)));
        EXPECT_TRUE(RemoteConfigService::InRange(range.Key, range.Default));
        auto asset = shipped.GetRemoteConfigValue(range.Key);
        // Stops the test if the shipped asset lacks a default for a ranged key, since the next
        // check dereferences it.
        ASSERT_TRUE(asset.has_value());
        EXPECT_TRUE(RemoteConfigService::InRange(range.Key, *asset)) << *asset;
    }
}
