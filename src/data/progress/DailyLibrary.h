#pragma once
// The calendar of daily pictures: by month (numbered year × 12 + month − 1, so months sort in
// calendar order) and day of month, at most one picture per day. The progress store clears and
// refills it from each library that arrives; it is never stored.
#include "data/library/ImageInfo.h"
#include "base/DateTime.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

namespace pg {

struct DailyMonthPictures {
    std::int32_t year = 0;
    std::int32_t month = 0; // 1..12
    std::map<std::int32_t, ImageInfoPtr> daily; // day of month -> picture

    // The picture of that day, or null.
    ImageInfoPtr Get(std::int32_t day) const;
    // A later picture for the same day replaces the earlier one.
    void Set(std::int32_t day, ImageInfoPtr info) { daily[day] = std::move(info); }
    void Clear() { daily.clear(); }
};

class DailyLibrary {
public:
    static constexpr std::int32_t MonthNumber(std::int32_t year, std::int32_t month) { return year * 12 + month - 1; }

    // The month, created empty (with its year and month) on first access: never missing.
    DailyMonthPictures& Month(std::int32_t year, std::int32_t month);
    // Stores the month under its number after setting its year and month.
    void SetMonth(std::int32_t year, std::int32_t month, DailyMonthPictures pictures);
    // The picture of that day, or null; creates nothing.
    ImageInfoPtr Find(std::int32_t year, std::int32_t month, std::int32_t day) const;
    void Clear();

    const std::map<std::int32_t, DailyMonthPictures>& Monthly() const { return monthly_; }

private:
    std::map<std::int32_t, DailyMonthPictures> monthly_;
};

// A daily picture's date as the server sends it: "yyyy-MM-dd" (optionally followed by a time after
// "T" or a space) or the invariant "MM/dd/yyyy[ HH:mm:ss]". None when it is not a real date.
std::optional<DateTime> ParseDailyDate(std::string_view text);

} // namespace pg
