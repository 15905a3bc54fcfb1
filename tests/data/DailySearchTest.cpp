// The daily searches over a calendar filled the way the progress store fills it: from library
// entries and the names of the progress files.
#include "data/daily/DailySearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pg {
namespace {

// One picture of the calendar. The letters in state decide which progress files exist for the key:
// "sf" on mar02 gives both mar02.sfs and mar02.cfs, and the finished file then outweighs the
// started one.
struct Day {
    const char* key;
    const char* date;
    const char* state = ""; // "" not started, "s" started, "f" finished, "sf" both files
};

DateTime At(int y, int m, int d, int hour = 0) { return DateTime::FromParts(y, m, d, hour); }

class DailySearchTest : public ::testing::Test {
protected:
    // Today is 10 March 2022 unless a test says otherwise.
    void Fill(const std::vector<Day>& days, DateTime today = At(2022, 3, 10)) {
        ImageList images;
        std::vector<std::string> files;
        for (const Day& day : days) {
            auto info = std::make_shared<ImageInfo>();
            info->Key = day.key;
            info->daily = true;
            info->dailyDate = day.date;
            images.push_back(info);
            std::string state = day.state;
            if (state.find('s') != std::string::npos) files.push_back(std::string(day.key) + ".sfs");
            if (state.find('f') != std::string::npos) files.push_back(std::string(day.key) + ".cfs");
        }
        // States are not set on the entries. They follow from the file names alone, so a test
        // changes a state by adding a file, as the progress store would.
        data_.UpdateLibrary(images, nullptr, files, {});
        // The search is given its data and its idea of today when it is built, so every Fill
        // builds a new one. Tests must call Fill before they use search_.
        search_.emplace(data_, today);
    }
    // Turns "nothing found" into the text "none", so that cases can hold plain texts. No picture
    // in these tests may therefore use that word as its key.
    std::string KeyOf(const ImageInfoPtr& info) const { return info ? info->Key : "none"; }
    std::vector<std::string> Keys(const std::vector<ImageInfoPtr>& list) const {
        std::vector<std::string> keys;
        for (const auto& info : list) keys.push_back(KeyOf(info));
        return keys;
    }

    // Declared before the search that is built from it, so it is also destroyed after it.
    LibraryProgressData data_;
    std::optional<DailySearch> search_;
};

enum class Kind { NextNotStarted, PrevNotStarted, NextNotCompleted, PrevNotCompleted };

// The search begins beside the from day and does not examine that day itself. The filter is the
// key of a picture to pass over, even where its state would match.
struct SearchCase {
    const char* name;
    Kind kind;
    DateTime from;
    const char* filter;
    const char* expected;
};

TEST_F(DailySearchTest, SearchesWalkDaysAndStopAtTodayAndTheFirstDay) {
    Fill({
        {"nov30", "2021-11-30"},            // before the run: never reached backwards
        {"dec01", "2021-12-01"},
        {"dec31", "2021-12-31", "f"},
        {"jan01", "2022-01-01"},
        {"feb28", "2022-02-28", "s"},
        {"mar02", "2022-03-02", "sf"},      // both files: finished
        {"mar05", "2022-03-05", "s"},
        {"mar09", "2022-03-09", "f"},
        {"mar10", "2022-03-10"},            // today
        {"mar11", "2022-03-11"},            // tomorrow: never reached forwards
    });
    // The two directions have different limits. Forward searches stop at today but may start
    // before the run, which is how nov30 is found from the minimum date. Backward searches stop at
    // 1 December 2021 but have no upper limit, so from 2030 they find mar11, which is tomorrow.
    // The hour counts too: 9 March 12:00 plus one day is 10 March 12:00, later than today's
    // midnight, so today is missed.
    const SearchCase cases[] = {
        {"from today nothing lies ahead", Kind::NextNotStarted, At(2022, 3, 10), "", "none"},
        {"yesterday finds today", Kind::NextNotStarted, At(2022, 3, 9), "", "mar10"},
        {"time of day carries past today's midnight", Kind::NextNotStarted, At(2022, 3, 9, 12), "", "none"},
        {"filter skips today", Kind::NextNotStarted, At(2022, 3, 9), "mar10", "none"},
        {"forward over a year end", Kind::NextNotStarted, At(2021, 12, 31), "", "jan01"},
        {"forward skips started and finished", Kind::NextNotStarted, At(2022, 1, 1), "", "mar10"},
        {"from before the run forward", Kind::NextNotStarted, DateTime::MinValue(), "", "nov30"},
        {"the first day is still examined", Kind::PrevNotStarted, At(2021, 12, 2), "", "dec01"},
        {"nothing before the first day", Kind::PrevNotStarted, At(2021, 12, 1), "", "none"},
        {"first day filtered away stops there", Kind::PrevNotStarted, At(2021, 12, 2), "dec01", "none"},
        {"backward over a year start", Kind::PrevNotStarted, At(2022, 1, 2), "", "jan01"},
        {"backward over missing days and months", Kind::PrevNotStarted, At(2022, 3, 10), "", "jan01"},
        {"backward from far ahead", Kind::PrevNotStarted, At(2030, 1, 1), "", "mar11"},
        {"started ahead", Kind::NextNotCompleted, At(2022, 2, 1), "", "feb28"},
        {"finished ones are passed", Kind::NextNotCompleted, At(2022, 2, 28), "", "mar05"},
        {"started behind over a month start", Kind::PrevNotCompleted, At(2022, 3, 1), "", "feb28"},
        {"started behind, filtered", Kind::PrevNotCompleted, At(2022, 3, 6), "mar05", "feb28"},
        {"no started before", Kind::PrevNotCompleted, At(2022, 2, 28), "", "none"},
    };
    // The NotCompleted searches look for pictures that are started but not finished. Untouched
    // ones do not count, which is why searching back from 28 February finds nothing although jan01
    // and dec01 lie there unstarted.
    for (const SearchCase& c : cases) {
        ImageInfoPtr found;
        switch (c.kind) {
        case Kind::NextNotStarted: found = search_->FoundNextNotStarted(c.from, c.filter); break;
        case Kind::PrevNotStarted: found = search_->FoundPrevNotStarted(c.from, c.filter); break;
        case Kind::NextNotCompleted: found = search_->FoundNextNotCompleted(c.from, c.filter); break;
        case Kind::PrevNotCompleted: found = search_->FoundPrevNotCompleted(c.from, c.filter); break;
        }
        EXPECT_EQ(KeyOf(found), c.expected) << c.name;
    }
}

TEST_F(DailySearchTest, ForwardSearchesReachTodayOnlyWhenTodayIsInTheCalendar) {
    // The last month of the run: today at the very end, nothing after it.
    Fill({{"dec30", "2027-12-30", "s"}, {"dec31", "2027-12-31"}}, At(2027, 12, 31, 18));
    // Today carries the hour 18 here, so 30 December plus one day, at midnight, is not past it and
    // the last day is reached. The search from 31 December then has no day left.
    EXPECT_EQ(KeyOf(search_->FoundNextNotStarted(At(2027, 12, 30), "")), "dec31");
    EXPECT_EQ(KeyOf(search_->FoundNextNotCompleted(At(2027, 12, 29), "")), "dec30");
    EXPECT_EQ(KeyOf(search_->FoundNextNotStarted(At(2027, 12, 31), "")), "none");
}

TEST_F(DailySearchTest, DaysAMonthDoesNotHaveAreNeverExamined) {
    Fill({{"feb27", "2022-02-27"}});
    data_.Daily.Month(2022, 2).Set(31, data_.Daily.Find(2022, 2, 27)); // written by hand, not a date
    search_.emplace(data_, At(2022, 3, 10));
    EXPECT_EQ(KeyOf(search_->FoundPrevNotStarted(At(2022, 3, 1), "")), "feb27");
    // This is the check that exposes a wrong day: if slot 31 of February were read going forward,
    // it would return feb27 again. The backward search above gives the same key either way.
    EXPECT_EQ(KeyOf(search_->FoundNextNotStarted(At(2022, 2, 27), "")), "none");
}

struct SuggestionCase {
    const char* name;
    std::vector<Day> days;
    DateTime date;
    std::vector<std::string> expected;
};

// The order can be read from the cases. With b on 1 March, c on 3 March and n on 8 March, a search
// from 5 March offers n as the next unstarted picture and c as the nearest one before, and two are
// enough. Started pictures fill places that unstarted ones leave open, and fewer than two are
// returned when no more exist.
TEST_F(DailySearchTest, GetNextImagesOffersUpToTwoInSearchOrder) {
    const SuggestionCase cases[] = {
        {"empty calendar", {}, At(2022, 3, 5), {}},
        {"only one unstarted before", {{"a", "2022-03-01"}, {"done", "2022-03-07", "f"}}, At(2022, 3, 5), {"a"}},
        {"next unstarted, then previous unstarted",
         {{"b", "2022-03-01"}, {"c", "2022-03-03"}, {"n", "2022-03-08"}},
         At(2022, 3, 5),
         {"n", "c"}},
        {"two ahead: the nearest, then the next",
         {{"n1", "2022-03-06"}, {"n2", "2022-03-07"}},
         At(2022, 3, 5),
         {"n1", "n2"}},
        {"unstarted before started",
         {{"s", "2022-03-06", "s"}, {"u", "2022-02-01"}},
         At(2022, 3, 5),
         {"u", "s"}},
        {"finished pictures are never offered",
         {{"f1", "2022-03-04", "f"}, {"f2", "2022-03-06", "sf"}, {"s", "2022-03-01", "s"}},
         At(2022, 3, 5),
         {"s"}},
        {"the picture itself is not offered again (its day is skipped)",
         {{"self", "2022-03-05"}},
         At(2022, 3, 5),
         {}},
    };
    for (const SuggestionCase& c : cases) {
        // The same data object is filled again for each case, so an update has to drop the days of
        // the case before. A leftover c on 3 March would otherwise be offered in place of n2.
        Fill(c.days);
        EXPECT_EQ(Keys(search_->GetNextImages(c.date)), c.expected) << c.name;
    }
}

TEST_F(DailySearchTest, StatesAreReadByKeyWhenTheCalendarHoldsAnOlderEntry) {
    // The same key published twice on two days: the store files the later entry, the calendar
    // holds both days. Both days must read as started.
    Fill({{"dup", "2022-03-01"}, {"dup", "2022-03-02", "s"}});
    // Only the second entry was given a state, but the file dup.sfs belongs to the key. If the
    // state were taken from the entry stored for each day, 1 March would still count as unstarted
    // and be found here.
    EXPECT_EQ(KeyOf(search_->FoundNextNotStarted(At(2022, 2, 1), "")), "none");
    EXPECT_EQ(KeyOf(search_->FoundNextNotCompleted(At(2022, 2, 1), "")), "dup");
}

} // namespace
} // namespace pg
