// Remote configuration fetched over HTTP from the content server's release.
#include "ContentFixture.h"

#include "data/content/RemoteConfigHttpFetcher.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"

using namespace pg;
using namespace pg::testing;
using remoteconfig::FetchStatus;

// The two remotes share one state file, so what the first run stores there is what the second
// starts from.
TEST_F(ContentTest, RemoteConfigurationIsFetchedKeptAndActivatedOnRequest) {
    RemoteConfigHttpFetcher fetcher(config);
    const fs::path state = Private() / "remote_config.json";
    {
        // The scope destroys this instance before a second one is built on the same file, so the
        // two runs never overlap.
        remoteconfig::LocalRemoteConfig remote(state, &fetcher);
        remote.SetDefaults({{"inter_time_delay", "1"}});
        // Empty means the callback has not run yet, which keeps "still waiting" apart from
        // "answered with a failure". The callback writes through a reference, so the pump has to
        // finish before the scope ends.
        std::optional<Result<void>> fetched;
        remote.Fetch([&](Result<void> r) { fetched = std::move(r); });
        PumpUntil([&] { return fetched.has_value(); });
        EXPECT_TRUE(fetched->Ok());
        EXPECT_EQ(remote.LastFetchStatus(), FetchStatus::Success);
        EXPECT_EQ(remote.GetValue("inter_time_delay"), "1") << "fetched values wait for activation";
        EXPECT_TRUE(remote.Activate());
        EXPECT_EQ(remote.GetValue("inter_time_delay"), "60") << "the value the release publishes";
    }
    EXPECT_EQ(server.Hits("/release/remote_config.json"), 1);

    // A later run starts with the kept values and status; a broken document fails the fetch and
    // keeps them.
    server.Serve("/release/remote_config.json", 200, "[1, 2", "application/json");
    // No defaults are set this time, so the "60" read below cannot be a default; it has to come
    // from the kept state.
    remoteconfig::LocalRemoteConfig remote(state, &fetcher);
    EXPECT_EQ(remote.LastFetchStatus(), FetchStatus::Success);
    EXPECT_EQ(remote.GetValue("inter_time_delay"), "60");
    std::optional<Result<void>> fetched;
    remote.Fetch([&](Result<void> r) { fetched = std::move(r); });
    PumpUntil([&] { return fetched.has_value(); });
    // The body arrives with status 200 but its array is never closed, so the failure comes from
    // reading the document and not from the HTTP status.
    EXPECT_FALSE(fetched->Ok());
    EXPECT_EQ(remote.LastFetchStatus(), FetchStatus::Failure);
    EXPECT_EQ(remote.GetValue("inter_time_delay"), "60");
}

TEST(ContentRemoteConfig, ValuesAreTextsAndOtherKindsAreSkipped) {
    LogCapture log;
    auto values = RemoteConfigHttpFetcher::ParseValues(R"({"a":"x","b":3,"c":true,"d":{"n":1},"e":null})");
    ASSERT_TRUE(values.Ok());
    // Comparing the whole map proves that d and e are absent, not stored as empty texts, while 3
    // and true become "3" and "true".
    EXPECT_EQ(*values, (remoteconfig::Values{{"a", "x"}, {"b", "3"}, {"c", "true"}}));
    EXPECT_TRUE(log.Contains("value of d is not a text"));
    // An empty array is valid JSON, but it has no names to map to values, so the root must be an
    // object.
    EXPECT_FALSE(RemoteConfigHttpFetcher::ParseValues("[]").Ok());
}
