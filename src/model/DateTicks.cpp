/*
 * Supplies the current local time as ticks and converts between ticks and calendar dates. LocalNow
 * asks the function held by Clock and falls back to the system clock when none is set.
 */
#include "model/DateTicks.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace pg::ticks {
namespace {

// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t DaysToUnixEpoch = UnixEpoch / PerDay;

NowFunction& Clock() {
    static NowFunction clock;
    return clock;
}

std::int64_t SystemLocalNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    // A microsecond is 10 ticks. The offset from UTC, in seconds, is added to make the result
    // local time: two hours ahead adds 7200 * PerSecond.
    return UnixEpoch + sinceEpoch * 10 + std::int64_t(local.tm_gmtoff) * PerSecond;
}

} // namespace

std::int64_t LocalNow() { return Clock() ? Clock()() : SystemLocalNow(); }

// The replaced clock is kept and put back on destruction, so nested scopes must end in reverse
// order.
ScopedClock::ScopedClock(NowFunction now) : previous_(std::move(Clock())) { Clock() = std::move(now); }
ScopedClock::~ScopedClock() { Clock() = std::move(previous_); }

std::int64_t FromCivil(int year, int month, int day, int hour, int minute, int second) {
    using namespace std::chrono;
    sys_days date{std::chrono::year(year) / std::chrono::month(unsigned(month)) / std::chrono::day(unsigned(day))};
    std::int64_t days = date.time_since_epoch().count() + DaysToUnixEpoch;
    return days * PerDay + (std::int64_t(hour) * 3600 + minute * 60 + second) * PerSecond;
}

std::string FormatGeneral(std::int64_t ticks) {
    using namespace std::chrono;
    // Negative input prints as 01/01/0001 00:00:00. Fractions of a second are cut off, so 3661.9
    // seconds into a day reads 01:01:01.
    if (ticks < 0) ticks = 0;
    std::int64_t days = ticks / PerDay;
    std::int64_t secondsOfDay = (ticks % PerDay) / PerSecond;
    year_month_day date{sys_days{std::chrono::days{days - DaysToUnixEpoch}}};
    char text[32];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d %02d:%02d:%02d", unsigned(date.month()), unsigned(date.day()),
                  int(date.year()), int(secondsOfDay / 3600), int(secondsOfDay / 60 % 60), int(secondsOfDay % 60));
    return text;
}

} // namespace pg::ticks
