#include "data/progress/DailyLibrary.h"

#include <charconv>

namespace pg {

ImageInfoPtr DailyMonthPictures::Get(std::int32_t day) const {
    auto it = daily.find(day);
    return it == daily.end() ? nullptr : it->second;
}

DailyMonthPictures& DailyLibrary::Month(std::int32_t year, std::int32_t month) {
    auto [it, added] = monthly_.try_emplace(MonthNumber(year, month));
    if (added) {
        it->second.year = year;
        it->second.month = month;
    }
    return it->second;
}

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

std::optional<DateTime> ParseDailyDate(std::string_view text) {
    if (auto invariant = DateTime::ParseInvariant(text)) return invariant;
    const char* p = text.data();
    const char* end = p + text.size();
    auto number = [&](int digits, int& out) {
        if (end - p < digits) return false;
        auto [next, ec] = std::from_chars(p, p + digits, out);
        if (ec != std::errc() || next != p + digits) return false;
        p = next;
        return true;
    };
    auto expect = [&](char c) {
        if (p == end || *p != c) return false;
        ++p;
        return true;
    };
    int year = 0, month = 0, day = 0;
    if (!(number(4, year) && expect('-') && number(2, month) && expect('-') && number(2, day))) {
        // The invariant date without a time.
        p = text.data();
        if (!(number(2, month) && expect('/') && number(2, day) && expect('/') && number(4, year))) return std::nullopt;
    }
    if (p != end && *p != 'T' && *p != ' ') return std::nullopt;
    if (year < 1 || month < 1 || month > 12 || day < 1) return std::nullopt;
    DateTime date = DateTime::FromParts(year, month, day);
    if (date.Day() != day) return std::nullopt; // FromParts clamps 31 February; we refuse it
    return date;
}

} // namespace pg
