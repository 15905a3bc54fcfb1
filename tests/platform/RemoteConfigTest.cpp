/*
 * Follows fetched values through the remote config service: a fetch only holds them, Activate
 * makes them readable, and the state file carries both sets and the last status into the next run.
 * HeldFetcher takes the place of the network and answers only when the test says so, which lets a
 * test look at the time between request and answer. Building another service on the same State()
 * path plays the part of the next run.
 */
#include "platform/Files.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pg;
using namespace pg::remoteconfig;

namespace {

// Answers when told to, like a network fetch that arrives on a later frame.
class HeldFetcher : public RemoteConfigFetcher {
public:
    void Fetch(std::function<void(Result<Values>)> done) override { pending_ = std::move(done); }
    // Needs a waiting Fetch, since calling an empty std::function throws. The slot is cleared
    // before the callback runs, so a callback that fetches again keeps its new entry. The explicit
    // nullptr matters because a moved-from std::function has no specified content, and Waiting
    // relies on it being empty.
    void Answer(Result<Values> result) {
        auto done = std::move(pending_);
        pending_ = nullptr;
        done(std::move(result));
    }
    bool Waiting() const { return static_cast<bool>(pending_); }

private:
    std::function<void(Result<Values>)> pending_;
};

class RemoteConfig : public ::testing::Test {
protected:
    // The folder is only removed here, not created, so a case starts without a state file.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pixelgem_rc_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path State() const { return dir_ / "remote_config.json"; }

    fs::path dir_;
    HeldFetcher fetcher_;
};

} // namespace

TEST_F(RemoteConfig, FetchedValuesAreReadOnlyAfterActivation) {
    LocalRemoteConfig rc(State(), &fetcher_);
    rc.SetDefaults({{"a", "1"}, {"b", "2"}});
    EXPECT_EQ(rc.LastFetchStatus(), FetchStatus::NoFetchYet);
    EXPECT_FALSE(rc.Activate());

    std::optional<Result<void>> reported;
    rc.Fetch([&](Result<void> r) { reported = std::move(r); });
    EXPECT_EQ(rc.LastFetchStatus(), FetchStatus::Pending);
    fetcher_.Answer(Values{{"a", "10"}, {"c", "30"}});
    ASSERT_TRUE(reported.has_value());
    EXPECT_TRUE(reported->Ok());
    EXPECT_EQ(rc.LastFetchStatus(), FetchStatus::Success);
    // The fetch has succeeded, yet the default is still read until Activate is called.
    EXPECT_EQ(rc.GetValue("a"), "1");

    EXPECT_TRUE(rc.Activate());
    EXPECT_FALSE(rc.Activate());
    // The four reads cover a fetched value over a default, a default that the fetch did not
    // mention, a fetched value without a default, and an unknown key, which gives empty text.
    EXPECT_EQ(rc.GetValue("a"), "10");
    EXPECT_EQ(rc.GetValue("b"), "2");
    EXPECT_EQ(rc.GetValue("c"), "30");
    EXPECT_EQ(rc.GetValue("unknown"), "");
}

TEST_F(RemoteConfig, NextRunStartsWithTheActivatedValuesAndTheLastStatus) {
    {
        LocalRemoteConfig rc(State(), &fetcher_);
        rc.Fetch(nullptr);
        fetcher_.Answer(Values{{"a", "10"}});
        rc.Activate();
        rc.Fetch(nullptr);
        fetcher_.Answer(Values{{"a", "20"}}); // fetched, not activated in this run
    }
    LocalRemoteConfig next(State(), &fetcher_);
    next.SetDefaults({{"a", "1"}});
    EXPECT_EQ(next.LastFetchStatus(), FetchStatus::Success);
    EXPECT_EQ(next.GetValue("a"), "10");
    // No fetch has happened in this run: the 20 comes from the state file, where it waited beside
    // the active 10.
    EXPECT_TRUE(next.Activate());
    EXPECT_EQ(next.GetValue("a"), "20");

    // A failed fetch keeps what is active and is remembered as the last status.
    std::string why;
    next.Fetch([&](Result<void> r) { why = r ? "" : r.Message(); });
    fetcher_.Answer(Error("offline"));
    EXPECT_EQ(why, "offline");
    EXPECT_EQ(next.LastFetchStatus(), FetchStatus::Failure);
    // These services get neither defaults nor a fetcher, so the 20 and the failure can come only
    // from the state file.
    EXPECT_EQ(LocalRemoteConfig(State()).GetValue("a"), "20");
    EXPECT_EQ(LocalRemoteConfig(State()).LastFetchStatus(), FetchStatus::Failure);
}

TEST_F(RemoteConfig, WithoutFetcherOrWithABadStateFileItStillWorks) {
    ASSERT_TRUE(files::WriteAtomic(State(), std::string_view("{not json")).Ok());
    LocalRemoteConfig rc(State());
    rc.SetDefaults({{"a", "1"}});
    EXPECT_EQ(rc.GetValue("a"), "1");
    bool failed = false;
    rc.Fetch([&](Result<void> r) { failed = !r; });
    // Without a fetcher the callback has already run, with an error, by the time Fetch returns.
    EXPECT_TRUE(failed);
    EXPECT_EQ(rc.LastFetchStatus(), FetchStatus::Failure);

    // An answer that arrives after the service is gone is dropped.
    auto late = std::make_unique<LocalRemoteConfig>(State(), &fetcher_);
    late->Fetch([](Result<void>) { FAIL() << "called after destruction"; });
    // The fetcher outlives the service and still holds its callback, so the Answer below really
    // calls into code whose service is gone.
    late.reset();
    fetcher_.Answer(Values{{"a", "2"}});
}
