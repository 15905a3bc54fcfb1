/*
 * Checks one picture's progress record in memory: its size class, the filling of its grid,
 * finishing and restarting, the time spent per number and the stamp counters. SetPixel drives the
 * record: the first cell marks it started, and the last one marks it finished, dates it and calls
 * the listener. The preview is made separately, by UpdateProgress, from the cells filled so far.
 * The clock belongs to the class and not to a record, so a test that installs its own has to put
 * the previous one back.
 */
#include "model/ImageProgressData.h"

#include "base/Log.h"
#include "platform/image/ImageCodec.h"

#include <gtest/gtest.h>

using namespace pg;

namespace {

// The grid starts with no cell filled. A record built from a key alone has no grid at all, which
// is a separate case in the tests below.
ImageProgressData WithGrid(int w, int h) {
    ImageProgressData data("key");
    data.Progress.emplace(w, h);
    return data;
}

} // namespace

// The limits are the squares of 20, 35 and 50 cells: 400, 1225 and 2500 each open the next class.
// Only the number of cells counts, not the picture's sides.
TEST(SizeClass, BoundariesByCellCount) {
    struct Case {
        std::int64_t cells;
        DifficultyType expected;
    };
    for (Case c : {Case{0, DifficultyType::supereasy}, Case{399, DifficultyType::supereasy}, Case{400, DifficultyType::easy},
                   Case{1224, DifficultyType::easy}, Case{1225, DifficultyType::midi}, Case{2499, DifficultyType::midi},
                   Case{2500, DifficultyType::hard}, Case{90000, DifficultyType::hard}}) {
        EXPECT_EQ(GetDifficulty(c.cells), c.expected) << c.cells;
        // Both enums must list their classes in the same order, since they are compared by their
        // numeric value.
        EXPECT_EQ(int(GetComplexity(c.cells)), int(c.expected)) << c.cells;
    }
    EXPECT_EQ(WithGrid(20, 20).GetDifficultyType(), DifficultyType::easy);
    EXPECT_EQ(WithGrid(35, 35).GetImageComplexity(), ImageComplexity::midi);
    EXPECT_EQ(WithGrid(50, 50).GetDifficultyType(), DifficultyType::hard);
    EXPECT_EQ(ToString(DifficultyType::midi), "midi");
    EXPECT_EQ(ComplexityFromName("supereasy"), ImageComplexity::supereasy);
    // Names are matched with their case: "Hard" is unknown although "hard" is a class.
    EXPECT_EQ(ComplexityFromName("Hard"), std::nullopt);
}

TEST(ProgressRecord, SetPixelReportsEarlierCellsAndFinishesOnTheLast) {
    ManualWallClock clock(DateTime::FromParts(2024, 3, 5, 14, 7, 9, DateTimeKind::Utc));
    // The record keeps using this pointer to a local clock, so it must be replaced before the test
    // ends.
    const WallClock* previous = ImageProgressData::SetClock(&clock);
    ImageProgressData data = WithGrid(2, 2);
    int listened = 0;
    data.SetListener([&] { ++listened; });

    EXPECT_FALSE(data.SetPixel(0, 0)) << "the first diamond of the picture";
    EXPECT_TRUE(data.Started);
    EXPECT_FALSE(data.Finished);
    EXPECT_FALSE(data.Preview.has_value()) << "no preview until UpdateProgress";
    // The result does not say whether the cell changed. It says whether the picture had any filled
    // cell before the call, so only the very first call gives false.
    EXPECT_TRUE(data.SetPixel(0, 0)) << "again on the same cell";
    EXPECT_TRUE(data.SetPixel(1, 0));
    EXPECT_TRUE(data.SetPixel(0, 1));
    EXPECT_EQ(listened, 0);
    // Three of four cells: the repeated (0, 0) was not counted twice.
    EXPECT_FLOAT_EQ(data.ProgressPercent(), 0.75f);

    EXPECT_TRUE(data.SetPixel(1, 1));
    EXPECT_TRUE(data.Finished);
    EXPECT_TRUE(data.WasFinished);
    EXPECT_EQ(listened, 1);
    EXPECT_EQ(data.DateChange, clock.Now().Ticks) << "the local time of the installed clock";
    // The manual clock moves only when told to, which allows exact comparison; the extra minute
    // shows that UpdateProgress dates the record anew.
    clock.AdvanceSeconds(60);
    data.UpdateProgress();
    EXPECT_EQ(data.DateChange, clock.Now().Ticks);
    // Put back before the first ASSERT, because a failing ASSERT leaves the test at once and would
    // skip this line.
    ImageProgressData::SetClock(previous);
    ASSERT_TRUE(data.Preview.has_value());
    auto preview = image::DecodePng(*data.Preview);
    ASSERT_TRUE(preview.Ok());
    EXPECT_EQ(preview->GetPixel(1, 1).A, 255);
}

// One pixel per cell, opaque where filled and fully transparent elsewhere. The two opposite
// corners would show a picture flipped either way.
TEST(ProgressRecord, PreviewShowsFilledCellsUpright) {
    ImageProgressData data = WithGrid(3, 2);
    data.SetPixel(0, 0); // bottom-left
    data.SetPixel(2, 1); // top-right
    data.UpdateProgress();
    auto preview = image::DecodePng(*data.Preview);
    ASSERT_TRUE(preview.Ok());
    ASSERT_EQ(preview->Width(), 3);
    ASSERT_EQ(preview->Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            bool filled = (x == 0 && y == 0) || (x == 2 && y == 1);
            EXPECT_EQ(preview->GetPixel(x, y).A, filled ? 255 : 0) << x << "," << y;
        }
    EXPECT_TRUE(data.Started);
    EXPECT_FALSE(data.Finished);
}

// Restarting and deleting clear the same things and differ only in Started, and with it the
// status. WasFinished outlives both, so the record still knows the picture was completed once.
TEST(ProgressRecord, RestartAndDeleteOfAFinishedPicture) {
    for (bool pin : {true, false}) {
        ImageProgressData data = WithGrid(2, 1);
        data.SetPixel(0, 0);
        data.SetPixel(1, 0);
        data.AddTime(12);
        data.AddPartTime(3);
        data.GetStampsAmount().amount1x1 = 2;
        data.GetZoneStamps(0).stamps.amount1x1 = 2;
        ASSERT_TRUE(data.Finished);
        if (pin) data.RestartData();
        else data.DeleteData();
        EXPECT_TRUE(data.WasFinished);
        EXPECT_EQ(data.Started, pin);
        EXPECT_FALSE(data.Finished);
        EXPECT_EQ(data.Progress->FilledCount(), 0);
        EXPECT_EQ(data.LevelTime, 0);
        EXPECT_EQ(data.PartTime, 3) << "part time is kept";
        EXPECT_EQ(data.GetStampsAmount(), StampsAmount{});
        EXPECT_EQ(data.GetZoneStamps(0).stamps.amount1x1, 2) << "zone counters are kept";
        EXPECT_EQ(data.GetStatus(), pin ? "started" : "not started");
    }
    ImageProgressData fresh("k");
    fresh.ResetData(false); // no grid yet: still a clean, unstarted record
    EXPECT_FALSE(fresh.Started);
    EXPECT_EQ(fresh.GetStampsAmount(), StampsAmount{});
}

// ForceFinish needs no filled cells. The listener is called once for it and once more for
// ResetWasFinished, hence two calls.
TEST(ProgressRecord, ForceFinishAndWasFinished) {
    ImageProgressData data = WithGrid(4, 4);
    int listened = 0;
    data.SetListener([&] { ++listened; });
    data.ForceFinish();
    EXPECT_TRUE(data.Finished && data.WasFinished && data.Started);
    EXPECT_EQ(data.GetStatus(), "finished");
    data.ResetWasFinished();
    EXPECT_FALSE(data.WasFinished);
    EXPECT_EQ(listened, 2);
}

TEST(ProgressRecord, SetPixelOutsideTheGridChangesNothing) {
    LogCapture log;
    ImageProgressData data = WithGrid(2, 2);
    // With a width of 2 the valid columns are 0 and 1. A refused cell must not mark the picture as
    // started either.
    EXPECT_FALSE(data.SetPixel(2, 0));
    EXPECT_FALSE(data.SetPixel(-1, 0));
    EXPECT_FALSE(data.Started);
    ImageProgressData noGrid("k");
    EXPECT_FALSE(noGrid.SetPixel(0, 0));
    // Without a grid there are no cells to divide by, and progress reads as 0.
    EXPECT_EQ(noGrid.ProgressPercent(), 0);
    EXPECT_TRUE(log.Contains("outside the grid"));
}

TEST(ProgressRecord, NumberTimes) {
    struct Case {
        int before, count, after;
    };
    // The array is indexed by the number itself, and numbers begin at 1, so count numbers need
    // count + 1 slots. It only ever grows: 9 slots stay 9 when 6 would do. A before of -1 means no
    // array yet.
    for (Case c : {Case{-1, 5, 6}, Case{5, 5, 6}, Case{6, 5, 6}, Case{9, 5, 9}, Case{0, 0, 1}}) {
        ImageProgressData data("k");
        if (c.before >= 0) data.NumberTime = std::vector<float>(std::size_t(c.before), 1.5f);
        data.InitNumTime(c.count);
        ASSERT_TRUE(data.NumberTime.has_value());
        EXPECT_EQ(data.NumberTime->size(), std::size_t(c.after)) << c.before << " then InitNumTime(" << c.count << ")";
        if (c.before > 0) {
            EXPECT_EQ(data.NumberTime->front(), 1.5f) << "old values are kept in front";
        }
        // Slots that were added hold 0; where nothing was added the last slot is still an old 1.5.
        EXPECT_EQ(data.NumberTime->back(), c.before >= c.after ? 1.5f : 0.0f);
    }
    LogCapture log;
    ImageProgressData data("k");
    data.AddNumTime(1, 2); // no array yet
    EXPECT_TRUE(log.Contains("number: 1, length: 0"));
    data.InitNumTime(5);
    data.AddNumTime(3, 2.5f);
    data.AddNumTime(3, 1);
    // Six slots end at number 5, so 6 is logged and dropped. Reading outside the array quietly
    // gives 0 instead.
    data.AddNumTime(6, 1);
    EXPECT_TRUE(log.Contains("number: 6, length: 6"));
    EXPECT_EQ(data.GetNumTime(3), 3.5f);
    EXPECT_EQ(data.GetNumTime(6), 0);
    EXPECT_EQ(data.GetNumTime(-2), 0);
    data.ResetNumberTime();
    EXPECT_EQ(data.GetNumTime(3), 0);
}

TEST(ProgressRecord, StampCountersByShape) {
    StampsAmount s;
    s.Increment(GameToolType::TripleHorizontal);
    s.Increment(GameToolType::TripleVerctical);
    s.Increment(GameToolType::TripleVerctical);
    s.Increment(GameToolType::Single);
    // A tool value outside the known shapes raises no counter: five calls add up to only four
    // stamps.
    s.Increment(GameToolType(7));
    EXPECT_EQ(s, (StampsAmount{1, 2, 1}));
    s.Reset();
    EXPECT_EQ(s, StampsAmount{});

    ImageProgressData data("k");
    // GetZoneStamps creates the zone on first use and returns a reference into the record; asking
    // for zone 4 again finds the same one, so the size stays 1. Temporary stamps are counted
    // apart, which keeps amount1x1 at 1.
    ZoneStamps& zone = data.GetZoneStamps(4);
    zone.GetNumberStamps(2).Increment(GameToolType::Single);
    zone.GetNumberTempStamps(2).Increment(GameToolType::Single);
    EXPECT_EQ(data.GetZoneStamps(4).GetNumberStamps(2).amount1x1, 1);
    EXPECT_EQ(data.AllZoneStamps->Size(), 1u);
}

TEST(ProgressRecord, DescribesItself) {
    ImageProgressData data("pic_7");
    EXPECT_EQ(data.GetStatus(), "not started");
    data.DateChange = DateTime::FromParts(2023, 11, 2, 9, 5, 0).Ticks;
    data.LevelTime = 12.5f;
    // The date is written month first, so 2 November reads 11/02. PROGRESS shows the grid's size,
    // not how much of it is filled.
    EXPECT_EQ(data.ToString(), "KEY: pic_7, DATE: 11/02/2023 09:05:00, PROGRESS: null, STARTED: False, FINISHED: False, TIME: 12.5");
    data.Progress.emplace(30, 40);
    data.Started = true;
    EXPECT_EQ(data.ToString(), "KEY: pic_7, DATE: 11/02/2023 09:05:00, PROGRESS: 30x40, STARTED: True, FINISHED: False, TIME: 12.5");
}
