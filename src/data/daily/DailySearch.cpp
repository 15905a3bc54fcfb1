/*
 * Picks daily pictures to offer next by walking the calendar outward from a date, forwards or
 * backwards, and testing each day's picture against the player's progress. The four Found methods
 * fix a direction and a wanted state for Search, FirstOfAll ranks them, and GetNextImages runs
 * that ranking twice to get up to two different pictures. NewestDailyPicture stands apart: it
 * looks only at the calendar, not at progress.
 */
#include "data/daily/DailySearch.h"

#include "data/progress/ProgressManager.h"

namespace pg {
namespace {

// Midnight of a calendar day, or none when the month holds a day that the month does not have.
std::optional<DateTime> DayOf(const DailyMonthPictures& month, std::int32_t day) {
    // Checked before FromParts so that it gets only plausible parts; the comparison below then
    // catches days that are too high for the month.
    if (month.year < 1 || month.year > 9999 || month.month < 1 || month.month > 12 || day < 1 || day > 31)
        return std::nullopt;
    DateTime date = DateTime::FromParts(month.year, month.month, day);
    if (date.Day() != day) return std::nullopt; // clamped: 31 February and the like
    return date;
}

} // namespace

DailySearch::DailySearch(const LibraryProgressData& progress, DateTime today)
    : progress_(progress), today_(today.Date()) {}

DailySearch DailySearch::Of(const ProgressManager& store, const WallClock& clock) {
    return DailySearch(store.Data(), clock.Now());
}

ImageInfoPtr DailySearch::FoundNextNotStarted(DateTime date, std::string_view filterKey) const {
    return Search(date, filterKey, Direction::Forward, Wanted::NotStarted);
}

ImageInfoPtr DailySearch::FoundPrevNotStarted(DateTime date, std::string_view filterKey) const {
    return Search(date, filterKey, Direction::Backward, Wanted::NotStarted);
}

ImageInfoPtr DailySearch::FoundNextNotCompleted(DateTime date, std::string_view filterKey) const {
    return Search(date, filterKey, Direction::Forward, Wanted::NotCompleted);
}

ImageInfoPtr DailySearch::FoundPrevNotCompleted(DateTime date, std::string_view filterKey) const {
    return Search(date, filterKey, Direction::Backward, Wanted::NotCompleted);
}

// An empty filterKey excludes nothing unless a picture's own key is empty. NotCompleted means
// begun but unfinished, so a picture that was never started does not match it.
bool DailySearch::Matches(const ImageInfoPtr& info, std::string_view filterKey, Wanted wanted) const {
    if (!info || info->Key == filterKey) return false;
    // The store files pictures by key; the calendar may hold an older entry of the same key.
    ImageInfoPtr stored = progress_.Find(info->Key);
    const ImageInfoPtr& entry = stored ? stored : info;
    if (wanted == Wanted::NotStarted) return progress_.IsNotStarted(entry);
    return progress_.IsInProgress(entry) && !progress_.IsFinished(entry);
}

ImageInfoPtr DailySearch::Search(DateTime date, std::string_view filterKey, Direction direction, Wanted wanted) const {
    const DateTime start = date.Date();
    // The time of day is carried onto each visited day before the stop test. Searching forward
    // from 10 March 15:00 with today 12 March, the 12th counts as 12 March 15:00, past today's
    // midnight, so the 11th is the last day considered. From 10 March 00:00 the 12th is still
    // included.
    const std::int64_t timeOfDay = date.Ticks - start.Ticks;
    const auto& monthly = progress_.Daily.Monthly();
    const std::int32_t startMonth = DailyLibrary::MonthNumber(start.Year(), start.Month());

    // Whether the walk, having reached this day, has passed its stop.
    auto pastStop = [&](DateTime day) {
        const std::int64_t stepTicks = day.Ticks + timeOfDay;
        return direction == Direction::Forward ? stepTicks > today_.Ticks : stepTicks < FirstDay().Ticks;
    };
    // True when the walk ends at this day (found, or past its stop); `found` set when found.
    ImageInfoPtr found;
    // Returning false means skip this day and go on. Returning true with found still null means
    // the walk passed its stop, and Search then returns null.
    auto visit = [&](const DailyMonthPictures& month, std::int32_t dayNumber, const ImageInfoPtr& info) {
        std::optional<DateTime> day = DayOf(month, dayNumber);
        if (!day) return false;
        // The start month is walked in full, so its days on the wrong side of the start are
        // skipped here. The start day itself is never a result.
        if (direction == Direction::Forward ? *day <= start : *day >= start) return false;
        if (pastStop(*day)) return true;
        if (!Matches(info, filterKey, wanted)) return false;
        found = info;
        return true;
    };

    if (direction == Direction::Forward) {
        for (auto it = monthly.lower_bound(startMonth); it != monthly.end(); ++it)
            for (const auto& [day, info] : it->second.daily)
                if (visit(it->second, day, info)) return found;
    } else {
        // A reverse iterator reads the element before its base, so upper_bound makes the walk
        // begin at the start month, or at the nearest earlier one if that month is absent.
        for (auto it = std::make_reverse_iterator(monthly.upper_bound(startMonth)); it != monthly.rend(); ++it)
            for (auto day = it->second.daily.rbegin(); day != it->second.daily.rend(); ++day)
                if (visit(it->second, day->first, day->second)) return found;
    }
    return nullptr;
}

// State outranks direction: a picture not yet started on either side of the date is preferred to
// one in progress, and within each state later days are tried before earlier ones.
ImageInfoPtr DailySearch::FirstOfAll(DateTime date, std::string_view filterKey) const {
    if (ImageInfoPtr info = FoundNextNotStarted(date, filterKey)) return info;
    if (ImageInfoPtr info = FoundPrevNotStarted(date, filterKey)) return info;
    if (ImageInfoPtr info = FoundNextNotCompleted(date, filterKey)) return info;
    return FoundPrevNotCompleted(date, filterKey);
}

std::vector<ImageInfoPtr> DailySearch::GetNextImages(DateTime date) const {
    std::vector<ImageInfoPtr> images;
    ImageInfoPtr first = FirstOfAll(date, "");
    if (!first) return images;
    images.push_back(first);
    // The second search starts from the same date and differs only in leaving out the first key.
    if (ImageInfoPtr second = FirstOfAll(date, first->Key)) images.push_back(second);
    return images;
}

DatedDailyPicture NewestDailyPicture(const DailyLibrary& calendar, std::int32_t year, std::int32_t month, std::int32_t day) {
    const auto& months = calendar.Monthly();
    const std::int32_t last = DailyLibrary::MonthNumber(year, month);
    // upper_bound lies one past the wanted month and may be end(), so the iterator steps back
    // before it is read.
    for (auto it = months.upper_bound(last); it != months.begin();) {
        --it;
        const DailyMonthPictures& pictures = it->second;
        // The day limit applies only in the requested month. For 10 March, March is read from the
        // 10th downwards, while February is read from its last entry. Days without a picture are
        // passed over.
        auto days = it->first == last ? pictures.daily.upper_bound(day) : pictures.daily.end();
        while (days != pictures.daily.begin()) {
            --days;
            if (days->second) return {days->second, pictures.year, pictures.month, days->first};
        }
    }
    return {};
}

} // namespace pg
