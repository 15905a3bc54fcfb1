/*
 * Checks how counted videos turn into ad-free play: the sixth in one day switches ads off until
 * the next midnight, the twenty-sixth in total switches them off for good. The counter and adFree_
 * share store_ and clock_, so a test changes the day by setting the clock. A restart is played by
 * building new objects over the same store.
 */
#include "AdsFixture.h"

#include "ads/AdsVideoCounter.h"

using namespace pg;
using namespace pgtest;

namespace {

class VideoCounter : public AdsFixture {
protected:
    // Built over the current *adFree_, so a test that replaces adFree_ needs a new counter before
    // it counts again.
    std::unique_ptr<AdsVideoCounter> NewCounter() {
        return std::make_unique<AdsVideoCounter>(*store_, clock_, *adFree_);
    }
};

TEST_F(VideoCounter, TheSixthVideoOfADayGivesAdFreePlayUntilMidnight) {
    auto counter = NewCounter();
    int today = 0;
    ScopedConnection c = counter->OnTodayActivated.Add([&] { ++today; });
    clock_.Set(DateTime::FromParts(2024, 3, 13, 22, 15, 0, DateTimeKind::Utc));
    for (int i = 0; i < 5; ++i) counter->Increment();
    EXPECT_TRUE(adFree_->AdsEnabled());
    counter->Increment();
    EXPECT_EQ(today, 1);
    EXPECT_FALSE(adFree_->AdsEnabled());
    EXPECT_EQ(adFree_->Timeout(), DateTime::FromParts(2024, 3, 14, 0, 0, 0, DateTimeKind::Local));
    counter->Increment();
    EXPECT_EQ(today, 1) << "already ad-free";

    clock_.Set(DateTime::FromParts(2024, 3, 14, 0, 0, 1, DateTimeKind::Utc));
    EXPECT_TRUE(adFree_->AdsEnabled());
    EXPECT_EQ(counter->WatchedRewardsTodayCount(), 0) << "a new day counts from zero";
    counter->Increment();
    EXPECT_EQ(counter->WatchedRewardsTodayCount(), 1);
    // Seven on the first day and one on the second: midnight clears the day's count and leaves the
    // total.
    EXPECT_EQ(counter->WatchedRewardsCount(), 8);
}

TEST_F(VideoCounter, TheTwentySixthVideoMakesThePlayerAdFreeForGoodAcrossRestarts) {
    auto counter = NewCounter();
    int forever = 0;
    ScopedConnection c = counter->OnForeverActivated.Add([&] { ++forever; });
    for (int day = 0; day < 6; ++day) {
        // Five a day stays below the daily limit of six. Five days give 25, and the sixth pass
        // adds nothing because the total stops the loop.
        for (int i = 0; i < 5 && counter->WatchedRewardsCount() < 25; ++i) counter->Increment();
        clock_.AdvanceSeconds(86400);
    }
    ASSERT_EQ(counter->WatchedRewardsCount(), 25);
    EXPECT_FALSE(adFree_->IsForever());
    counter->Increment();
    EXPECT_EQ(forever, 1);
    EXPECT_TRUE(adFree_->IsForever());

    // A new run over the same store.
    c.Disconnect();
    counter.reset();
    adFree_ = std::make_unique<AdFreeState>(*store_, clock_);
    counter = NewCounter();
    EXPECT_TRUE(adFree_->IsForever());
    EXPECT_EQ(counter->WatchedRewardsCount(), 26);
}

TEST_F(VideoCounter, AnAdFreeDaySurvivesARestart) {
    auto counter = NewCounter();
    for (int i = 0; i < 6; ++i) counter->Increment();
    adFree_ = std::make_unique<AdFreeState>(*store_, clock_);
    EXPECT_FALSE(adFree_->AdsEnabled());
    // The privilege still ends at midnight, 14 hours away, and is not restarted or lengthened by
    // the new run.
    EXPECT_NEAR(adFree_->SecondsLeft(), 14 * 3600, 1);
}

} // namespace
