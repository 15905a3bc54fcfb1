// When the rate dialog is due.
#include "AppFixture.h"

#include "services/windows/RateDialog.h"

namespace {

class RateDialog : public pgtest::AppFixture {};

TEST_F(RateDialog, DueOnlyAtAListedCountNotYetShownAndNeverAfterRating) {
    struct Case {
        const char* List;
        int Completed;
        int LastShown;
        bool Rated;
        bool Due;
    } cases[] = {
        {"3,10", 3, 2, false, true},   {"3,10", 3, 3, false, false}, // shown at 3: not again
        {"3,10", 5, 3, false, false},  {"3,10", 10, 3, false, true}, // the next count in the list
        {"3, 10", 10, 3, false, true}, {"3,10", 3, 2, true, false},  // rated
        {"", 3, 0, false, false},      {"3,x,10", 3, 0, false, false}, // a malformed list never shows it
        {"3,,10", 3, 0, false, false}, {"3.0", 3, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.List) + " at " + std::to_string(c.Completed));
        config_.RemoteConfigDefaultValues[pg::RemoteConfigs::rate_us_levels_count] = c.List;
        remote_.HandDefaults();
        Launch();
        app_->CompletedImages.Set(c.Completed);
        app_->LastLevelRateShown.Set(c.LastShown);
        app_->Rated.Set(c.Rated);
        EXPECT_EQ(pg::IsTimeForRateDialog(*app_, remote_), c.Due);
    }
}

} // namespace
