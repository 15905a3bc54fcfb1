/*
 * Files daily pictures under a month number and then a day, and reads the date text that decides
 * where a picture goes. Month creates what it does not find, while Find only looks.
 */
#include "data/progress/DailyLibrary.h"

#include <algorithm>
#include <string>

namespace pg {

ImageInfoPtr DailyMonthPictures::Get(std::int32_t day) const {
    auto it = daily.find(day);
    return it == daily.end() ? nullptr : it->second;
}

// The reference survives later insertions, since std::map does not move its nodes, but not Clear.
DailyMonthPictures& DailyLibrary::Month(std::int32_t year, std::int32_t month) {
    auto [it, added] = monthly_.try_emplace(MonthNumber(year, month));
    if (added) {
        it->second.year = year;
        it->second.month = month;
    }
    return it->second;
}

// Replaces the whole month, dropping days that only the earlier one had.
void DailyLibrary::SetMonth(std::int32_t year, std::int32_t month, DailyMonthPictures pictures) {
    pictures.year = year;
    pictures.month = month;
    monthly_[MonthNumber(year, month)] = std::move(pictures);
}

ImageInfoPtr DailyLibrary::Find(std::int32_t year, std::int32_t month, std::int32_t day) const {
    auto it = monthly_.find(MonthNumber(year, month));
    return it == monthly_.end() ? nullptr : it->second.Get(day);
}

void DailyLibrary::Clear() {
    for (auto& [number, pictures] : monthly_) pictures.Clear();
    monthly_.clear();
}

// The invariant form is tried first and keeps its time. Otherwise the text is cut at the first "T"
// or space, and a dashed date is rearranged: characters 5-6, 8-9 and 0-3 become month, day and
// year.
std::optional<DateTime> ParseDailyDate(std::string_view text) {
    if (auto invariant = DateTime::ParseInvariant(text)) return invariant;
    // Only the date is used; a time after it is allowed and ignored.
    std::string_view date = text.substr(0, std::min(text.find_first_of("T "), text.size()));
    std::string invariant;
    if (date.size() == 10 && date[4] == '-' && date[7] == '-') {
        // yyyy-MM-dd
        invariant.append(date.substr(5, 2)).append("/").append(date.substr(8, 2)).append("/").append(date.substr(0, 4));
    } else if (date.size() == 10 && date[2] == '/' && date[5] == '/') {
        invariant = date; // MM/dd/yyyy
    } else {
        return std::nullopt;
    }
    auto digits = [](char c) { return c == '/' || (c >= '0' && c <= '9'); };
    // The checks above look only at length and separators, so letters or signs in between are
    // refused here.
    if (!std::all_of(invariant.begin(), invariant.end(), digits)) return std::nullopt;
    auto parsed = DateTime::ParseInvariant(invariant + " 00:00:00");
    if (!parsed) return std::nullopt;
    return parsed->Date();
}

} // namespace pg
