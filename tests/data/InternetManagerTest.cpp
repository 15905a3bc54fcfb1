// The connectivity watch, driven by a scheduler with a hand-stepped clock and a fake network.
#include "data/net/InternetManager.h"

#include "engine/testing/RunUntilDone.h"

#include <gtest/gtest.h>

using namespace pg;
using http::Reachability;

namespace {

// Gives the manager a network the tests can switch and a clock they step by hand, so waiting times
// pass without real delay. Each query of the network is counted, which makes the watch's timing
// visible.
struct InternetManagerTest : ::testing::Test {
    Scheduler scheduler;
    ManualClock clock;
    Reachability network = Reachability::NotReachable;
    int checks = 0;
    int connected = 0;

    void SetUp() override {
        // The scheduler has to be current before an instance exists, because creating one while
        // offline already starts the watch routine.
        scheduler.MakeCurrent();
        InternetManager::SetReachabilitySource([this] {
            ++checks;
            return network;
        });
    }
    void TearDown() override {
        // The instance, the source and the forced flag are static and would outlive this fixture.
        // The source captures the fixture's pointer, so it has to be replaced before the fixture
        // goes away.
        InternetManager::DestroyInstance();
        InternetManager::SetReachabilitySource({});
        InternetManager::SetForcedOffline(false);
    }
    // Runs frames of 0.1 seconds. Adding 0.5 rounds the count, so that 4.9 seconds become 49
    // frames even if the product falls slightly short of 49.
    void Seconds(double seconds) { RunFrames(scheduler, clock, static_cast<int>(seconds * 10 + 0.5), 0.1); }
};

} // namespace

TEST_F(InternetManagerTest, OfflineStartsOneWatchThatAnnouncesTheReturnOnce) {
    InternetManager& manager = InternetManager::Instance(); // checks at creation: offline, watch starts
    ScopedConnection c = manager.OnInternetConnected.Add([this] { ++connected; });
    EXPECT_TRUE(manager.WatchRunning());
    std::size_t routines = scheduler.RoutineCount();

    EXPECT_FALSE(InternetManager::CheckInternetConnection());
    manager.CheckInternetStatus();
    EXPECT_EQ(scheduler.RoutineCount(), routines) << "a second check starts no second watch";

    int before = checks;
    // The two steps stop at 4.9 and 5.1 seconds, on either side of the interval, so the result
    // does not hang on how the frame times add up.
    Seconds(4.9);
    EXPECT_EQ(checks, before) << "the watch waits five seconds between checks";
    Seconds(0.2);
    EXPECT_EQ(checks, before + 1);

    network = Reachability::ViaLocalAreaNetwork;
    Seconds(5);
    EXPECT_EQ(connected, 1);
    EXPECT_FALSE(manager.WatchRunning());
    // Long enough for several more checks, so a watch that went on running would announce the
    // connection again.
    Seconds(20);
    EXPECT_EQ(connected, 1) << "announced once";

    EXPECT_TRUE(InternetManager::CheckInternetConnection());
    EXPECT_FALSE(manager.WatchRunning());
}

TEST_F(InternetManagerTest, WithoutAnInstanceAFailedCheckStartsNothing) {
    // The static check can be used without a manager and does not create one. The watch needs an
    // instance, so the failed check leaves no routine behind.
    EXPECT_FALSE(InternetManager::CheckInternetConnection());
    EXPECT_FALSE(InternetManager::HasInstance());
    EXPECT_EQ(scheduler.RoutineCount(), 0u);
}

TEST_F(InternetManagerTest, OnlyTheReturnFromPauseChecksAgain) {
    network = Reachability::ViaLocalAreaNetwork;
    InternetManager& manager = InternetManager::Instance();
    EXPECT_FALSE(manager.WatchRunning());
    int before = checks;
    network = Reachability::NotReachable;
    // The network is already gone at this point, so a check made on entering the pause would have
    // raised the count and started the watch.
    manager.OnApplicationPause(true);
    EXPECT_EQ(checks, before);
    EXPECT_FALSE(manager.WatchRunning());
    manager.OnApplicationPause(false);
    EXPECT_GT(checks, before);
    EXPECT_TRUE(manager.WatchRunning());
}

TEST_F(InternetManagerTest, ForcedOfflineAndWiFi) {
    network = Reachability::ViaCarrierNetwork;
    EXPECT_TRUE(InternetManager::CheckInternetConnection());
    EXPECT_FALSE(InternetManager::CheckWiFiConnection()) << "a carrier network is not Wi-Fi";
    network = Reachability::ViaLocalAreaNetwork;
    EXPECT_TRUE(InternetManager::CheckWiFiConnection());

    InternetManager::SetForcedOffline(true);
    InternetManager& manager = InternetManager::Instance();
    ScopedConnection c = manager.OnInternetConnected.Add([this] { ++connected; });
    EXPECT_FALSE(InternetManager::CheckInternetConnection());
    EXPECT_FALSE(InternetManager::CheckWiFiConnection());
    // The network itself is up the whole time. Several checks fall into these 15 seconds, and the
    // forced flag has to hide the connection from each of them.
    Seconds(15);
    EXPECT_EQ(connected, 0);
    InternetManager::SetForcedOffline(false);
    // One interval is enough: the watch that kept running while forced offline finds the
    // connection at its next check.
    Seconds(5);
    EXPECT_EQ(connected, 1);
}
