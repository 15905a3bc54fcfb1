#pragma once
// Dates as tick counts: 100-nanosecond units since 0001-01-01 00:00:00 of the same clock (the
// local clock for the progress records). "Now" comes from a replaceable function so tests can
// pin it.
#include <cstdint>
#include <functional>
#include <string>

namespace pg::ticks {

constexpr std::int64_t PerSecond = 10'000'000;
constexpr std::int64_t PerDay = 86'400 * PerSecond;
// 1970-01-01 00:00:00 in ticks.
constexpr std::int64_t UnixEpoch = 621'355'968'000'000'000;
// The largest representable tick count (9999-12-31 23:59:59.9999999).
constexpr std::int64_t MaxValue = 3'155'378'975'999'999'999;

// The local date and time now, from the installed clock (the system clock by default).
std::int64_t LocalNow();

using NowFunction = std::function<std::int64_t()>;
// Installs a clock for LocalNow while it lives (tests); restores the previous one afterwards.
class ScopedClock {
public:
    explicit ScopedClock(NowFunction now);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    NowFunction previous_;
};

// Ticks of a calendar date and time (no range checks beyond the calendar's).
std::int64_t FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The general date format of the invariant culture: "MM/dd/yyyy HH:mm:ss".
std::string FormatGeneral(std::int64_t ticks);

} // namespace pg::ticks
