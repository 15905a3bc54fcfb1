/*
 * Converts tick counts to and from calendar fields, time zones, text, a 64-bit number and clock
 * readings. The date maths runs through day numbers: FromParts goes from a civil date to days to
 * ticks, and the getters go back the same way, shifted by kDaysBeforeYear1 because the helpers
 * count from 1970 and ticks from year 1. Arithmetic that could leave the range ends in ClampTicks.
 * The parsers do their own checks before FromParts, which clamps dates instead of refusing them.
 */
#include "base/DateTime.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace pg {
namespace {

// MaxTicks is about 3.16e18 and 2^62 about 4.61e18, so a valid tick count fits in 62 bits with
// room above it, which ToBinary uses for negative values.
constexpr std::int64_t kTicksCeiling = std::int64_t{1} << 62;
constexpr std::int64_t kTicksMask = kTicksCeiling - 1;
constexpr std::uint64_t kLocalMask = std::uint64_t{1} << 63;
// 719162 days lie between 0001-01-01 and 1970-01-01; times 864,000,000,000 ticks a day that gives
// this number.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end, where it shifts no other month.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // For 1970-01-01 this gives (153 * 10 + 2) / 5 + 0 = 306. With era 4 and yoe 369, doe is
    // 135080, and 4 * 146097 + 135080 - 719468 = 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    int Year;
    int Month;
    int Day;
};

// The inverse of DaysFromCivil: splits the day number into 400-year eras of 146097 days, then into
// year, month and day, again counted from March.
Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp 10 and 11 are January and February of the next calendar year, hence the (m <= 2) added to
    // the year below.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Equals -719162, so tick day 0 turns into the civil date 0001-01-01.
const std::int64_t kDaysBeforeYear1 = DaysFromCivil(1, 1, 1); // relative to 1970

std::int64_t DayNumber(std::int64_t ticks) { return ticks / DateTime::TicksPerDay; }
Civil CivilOf(std::int64_t ticks) { return CivilFromDays(DayNumber(ticks) + kDaysBeforeYear1); }

// month must be 1 to 12, since it indexes the table; callers clamp or test it first. February has
// 28 days in 1900 and 29 in 2000.
int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::int64_t ClampTicks(std::int64_t ticks) { return std::clamp<std::int64_t>(ticks, 0, DateTime::MaxTicks); }

} // namespace

namespace timezone {

// Asks the C library for the zone's offset at that instant, daylight saving included. A failed
// lookup counts as offset 0.
std::int64_t OffsetAtUniversal(std::int64_t utcTicks) {
    std::time_t t = static_cast<std::time_t>((utcTicks - kUnixEpochTicks) / DateTime::TicksPerSecond);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<std::int64_t>(local.tm_gmtoff) * DateTime::TicksPerSecond;
}

std::int64_t OffsetForLocal(std::int64_t localTicks) {
    // The offset that maps this local time back to itself; two rounds settle zone changes.
    std::int64_t offset = OffsetAtUniversal(localTicks);
    // Take a zone that goes from +1 to +2 at 01:00 universal. For local 01:30 the first round
    // reads the time as universal and finds +2; this round looks at 23:30 the day before and finds
    // the right +1.
    offset = OffsetAtUniversal(localTicks - offset);
    return offset;
}

} // namespace timezone

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind) {
    year = std::clamp(year, 1, 9999);
    month = std::clamp(month, 1, 12);
    // Comes after the year and month are clamped, because the month's length depends on both:
    // 2023-02-31 becomes 2023-02-28. The time fields are summed without clamping, so hour 25 runs
    // into the next day.
    day = std::clamp(day, 1, DaysInMonth(year, month));
    std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDaysBeforeYear1;
    std::int64_t seconds = std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
    return {ClampTicks(days * TicksPerDay + seconds * TicksPerSecond), kind};
}

DateTime DateTime::FromUnixSeconds(std::int64_t seconds) {
    return {ClampTicks(kUnixEpochTicks + seconds * TicksPerSecond), DateTimeKind::Utc};
}

int DateTime::Year() const { return CivilOf(Ticks).Year; }
int DateTime::Month() const { return CivilOf(Ticks).Month; }
int DateTime::Day() const { return CivilOf(Ticks).Day; }
int DateTime::Hour() const { return static_cast<int>(Ticks % TicksPerDay / (3600 * TicksPerSecond)); }
int DateTime::Minute() const { return static_cast<int>(Ticks % (3600 * TicksPerSecond) / (60 * TicksPerSecond)); }
int DateTime::Second() const { return static_cast<int>(Ticks % (60 * TicksPerSecond) / TicksPerSecond); }
int DateTime::DayOfWeek() const { return static_cast<int>((DayNumber(Ticks) + 1) % 7); } // 0001-01-01 was a Monday
DateTime DateTime::Date() const { return {Ticks - Ticks % TicksPerDay, Kind}; }
DateTime DateTime::AddDays(std::int64_t days) const { return {ClampTicks(Ticks + days * TicksPerDay), Kind}; }
DateTime DateTime::AddSeconds(std::int64_t seconds) const { return {ClampTicks(Ticks + seconds * TicksPerSecond), Kind}; }
std::int64_t DateTime::UnixSeconds() const {
    std::int64_t delta = Ticks - kUnixEpochTicks;
    // Rounds down before 1970 as well: one tick before the epoch gives -1, where plain division
    // would give 0.
    return delta >= 0 ? delta / TicksPerSecond : -((-delta + TicksPerSecond - 1) / TicksPerSecond);
}

DateTime DateTime::ToUniversal() const {
    if (Kind == DateTimeKind::Utc) return *this;
    return {ClampTicks(Ticks - timezone::OffsetForLocal(Ticks)), DateTimeKind::Utc};
}

DateTime DateTime::ToLocal() const {
    if (Kind == DateTimeKind::Local) return *this;
    return {ClampTicks(Ticks + timezone::OffsetAtUniversal(Ticks)), DateTimeKind::Local};
}

std::int64_t DateTime::ToBinary() const {
    if (Kind == DateTimeKind::Local) {
        std::int64_t ticks = Ticks - timezone::OffsetForLocal(Ticks);
        // Early on 0001-01-01 in a zone ahead of universal time the result is negative. Adding
        // 2^62 keeps it inside the 62 tick bits; FromBinary undoes this.
        if (ticks < 0) ticks += kTicksCeiling;
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) | kLocalMask);
    }
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(Ticks) |
                                     (static_cast<std::uint64_t>(Kind) << 62));
}

std::optional<DateTime> DateTime::FromBinary(std::int64_t data) {
    std::uint64_t bits = static_cast<std::uint64_t>(data);
    if (bits & kLocalMask) {
        std::int64_t ticks = data & kTicksMask;
        // The top day below 2^62 lies far above MaxTicks, so a value there can be told apart as a
        // wrapped negative one.
        if (ticks > kTicksCeiling - TicksPerDay) ticks -= kTicksCeiling;
        ticks += timezone::OffsetAtUniversal(ClampTicks(ticks));
        // A sum still before year 1 moves on by one day, which keeps its time of day, and then
        // faces the range check.
        if (ticks < 0) ticks += TicksPerDay;
        if (ticks < 0 || ticks > MaxTicks) return std::nullopt;
        return DateTime{ticks, DateTimeKind::Local};
    }
    std::int64_t ticks = data & kTicksMask;
    if (ticks > MaxTicks) return std::nullopt;
    // Bit 63 is clear here, so the shift leaves 0 or 1: Unspecified or Utc.
    return DateTime{ticks, static_cast<DateTimeKind>(bits >> 62)};
}

std::string DateTime::ToInvariantText() const {
    Civil c = CivilOf(Ticks);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", c.Month, c.Day, c.Year, Hour(), Minute(), Second());
    return buf;
}

std::optional<DateTime> DateTime::ParseInvariant(std::string_view text) {
    // Month/day/year hour:minute:second; one or two digits per field, up to four for the year.
    const char* p = text.data();
    const char* end = p + text.size();
    // Reads a number from at most maxDigits characters at p and moves p past it; on failure p
    // stays put.
    auto number = [&](int maxDigits, int& out) {
        const char* start = p;
        auto [next, ec] = std::from_chars(p, std::min(end, p + maxDigits), out);
        if (ec != std::errc() || next == start) return false;
        p = next;
        return true;
    };
    auto expect = [&](char c) {
        if (p == end || *p != c) return false;
        ++p;
        return true;
    };
    // The chain runs left to right and stops at the first mismatch, so the fields are used further
    // down only once all six are filled. Text left over after the seconds is refused.
    int month, day, year, hour, minute, second;
    if (!(number(2, month) && expect('/') && number(2, day) && expect('/') && number(4, year) && expect(' ') &&
          number(2, hour) && expect(':') && number(2, minute) && expect(':') && number(2, second)) || p != end)
        return std::nullopt;
    if (month < 1 || month > 12 || year < 1 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    return FromParts(year, month, day, hour, minute, second, DateTimeKind::Unspecified);
}

std::optional<DateTime> DateTime::ParseIsoLocal(std::string_view text) {
    // YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS (a space may stand for the T), local time.
    int year, month, day, hour, minute, second = 0;
    // Digits are tested before from_chars runs, so a sign or a space in a field fails.
    auto field = [&](std::size_t at, std::size_t digits, int& out) {
        if (at + digits > text.size()) return false;
        for (std::size_t i = at; i < at + digits; ++i)
            if (text[i] < '0' || text[i] > '9') return false;
        std::from_chars(text.data() + at, text.data() + at + digits, out);
        return true;
    };
    auto is = [&](std::size_t at, char c) { return at < text.size() && text[at] == c; };
    if (!(field(0, 4, year) && is(4, '-') && field(5, 2, month) && is(7, '-') && field(8, 2, day) &&
          (is(10, 'T') || is(10, ' ')) && field(11, 2, hour) && is(13, ':') && field(14, 2, minute)))
        return std::nullopt;
    // Length 16 has no seconds and keeps the initial 0; length 19 must carry them.
    if (text.size() == 19) {
        if (!(is(16, ':') && field(17, 2, second))) return std::nullopt;
    } else if (text.size() != 16) {
        return std::nullopt;
    }
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    return FromParts(year, month, day, hour, minute, second, DateTimeKind::Local);
}

// Pairs the chosen instant with a steady clock reading in the same 100 ns unit. UtcNow adds the
// steady time passed since, so changes to the system clock do not move it.
StartingWallClock::StartingWallClock(DateTime start)
    : start_(start.ToUniversal()),
      startSteadyTicks_(std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count()) {}

DateTime StartingWallClock::UtcNow() const {
    auto steady = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
    return {ClampTicks(start_.Ticks + (steady - startSteadyTicks_)), DateTimeKind::Utc};
}

DateTime SystemWallClock::UtcNow() const {
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // The system clock counts from 1970, so its count in ticks is shifted by kUnixEpochTicks to
    // start from year 1.
    auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(sinceEpoch);
    return {ClampTicks(kUnixEpochTicks + ticks.count()), DateTimeKind::Utc};
}

} // namespace pg
