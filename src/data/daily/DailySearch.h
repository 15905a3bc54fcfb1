#pragma once
// The searches over the daily calendar: which daily picture to offer next. Each walks the calendar
// one day at a time from a date (the date's own day is never examined) and takes the first picture
// that exists, whose key differs from the filter key and whose progress state is the wanted one.
// Forward walks stop once the day (time of day kept from the start date) is later than today at
// midnight; backward walks stop once it is earlier than the first day of the daily run, which is
// still examined.
//
// The walk visits the days that hold pictures in calendar order rather than every day in between,
// so a date far away (a daily date that did not parse reads as 0001-01-01) costs nothing extra.
#include "data/library/ImageInfo.h"
#include "data/progress/DailyLibrary.h"
#include "data/progress/LibraryProgressData.h"
#include "base/DateTime.h"

#include <string_view>
#include <vector>

namespace pg {

class ProgressManager;

// The newest daily picture on or before the day (year, month 1..12, day of month), with its date;
// none when the calendar has none that early.
struct DatedDailyPicture {
    ImageInfoPtr Picture;
    std::int32_t Year = 0, Month = 0, Day = 0;
};
DatedDailyPicture NewestDailyPicture(const DailyLibrary& calendar, std::int32_t year, std::int32_t month, std::int32_t day);

class DailySearch {
public:
    // 1 December 2021: the first day of the daily run.
    static DateTime FirstDay() { return DateTime::FromParts(2021, 12, 1); }

    // Searches the calendar of `progress` by the states it records; `today` is the local date
    // (its time of day is dropped).
    DailySearch(const LibraryProgressData& progress, DateTime today);
    // The progress store's calendar, today by the clock's local date.
    static DailySearch Of(const ProgressManager& store, const WallClock& clock);

    ImageInfoPtr FoundNextNotStarted(DateTime date, std::string_view filterKey) const;
    ImageInfoPtr FoundPrevNotStarted(DateTime date, std::string_view filterKey) const;
    ImageInfoPtr FoundNextNotCompleted(DateTime date, std::string_view filterKey) const;
    ImageInfoPtr FoundPrevNotCompleted(DateTime date, std::string_view filterKey) const;

    // Up to two daily pictures to offer after the picture of `date`: the first found by the four
    // searches in the order above, then the first found by them that is not the first one.
    std::vector<ImageInfoPtr> GetNextImages(DateTime date) const;

private:
    enum class Direction { Forward, Backward };
    enum class Wanted { NotStarted, NotCompleted };

    ImageInfoPtr Search(DateTime date, std::string_view filterKey, Direction direction, Wanted wanted) const;
    ImageInfoPtr FirstOfAll(DateTime date, std::string_view filterKey) const;
    bool Matches(const ImageInfoPtr& info, std::string_view filterKey, Wanted wanted) const;

    const LibraryProgressData& progress_;
    DateTime today_;
};

} // namespace pg
