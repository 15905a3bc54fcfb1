#pragma once
// A date and time as the preferences store it: ticks of 100 ns since 0001-01-01 00:00:00 plus a
// kind (unspecified, universal or local). Local times convert through the process's time zone.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pg {

enum class DateTimeKind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

struct DateTime {
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerDay = 86'400 * TicksPerSecond;
    static constexpr std::int64_t MaxTicks = 3'652'059 * TicksPerDay - 1; // 9999-12-31 23:59:59.9999999

    std::int64_t Ticks = 0;
    DateTimeKind Kind = DateTimeKind::Unspecified;

    // 0001-01-01 00:00:00, the value a missing or unreadable date reads as.
    static DateTime MinValue() { return {}; }
    // Invalid fields are clamped to a valid date (month 1..12, day within the month).
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              DateTimeKind kind = DateTimeKind::Unspecified);
    static DateTime FromUnixSeconds(std::int64_t seconds); // universal time

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int DayOfWeek() const; // Sunday = 0 ... Saturday = 6
    DateTime Date() const; // midnight of the same day, same kind
    DateTime AddDays(std::int64_t days) const;
    DateTime AddSeconds(std::int64_t seconds) const;
    std::int64_t UnixSeconds() const; // whole seconds since 1970-01-01, the ticks taken as universal

    DateTime ToUniversal() const; // unspecified is taken as local, like the platform we follow
    DateTime ToLocal() const;     // unspecified is taken as universal

    // The 64-bit binary form: low 62 bits ticks, high two bits the kind (local stored as universal).
    std::int64_t ToBinary() const;
    // Empty when the number cannot be a date.
    static std::optional<DateTime> FromBinary(std::int64_t data);

    // Culture-independent "MM/dd/yyyy HH:mm:ss"; parsing gives an unspecified kind.
    std::string ToInvariantText() const;
    static std::optional<DateTime> ParseInvariant(std::string_view text);
    // "YYYY-MM-DDTHH:MM[:SS]" (or a space for the T) as a local time; nothing for anything else.
    static std::optional<DateTime> ParseIsoLocal(std::string_view text);

    // Ticks only, like the platform: kinds are not compared.
    friend bool operator==(const DateTime& a, const DateTime& b) { return a.Ticks == b.Ticks; }
    friend auto operator<=>(const DateTime& a, const DateTime& b) { return a.Ticks <=> b.Ticks; }
};

namespace timezone {
// The local zone's offset from universal time, in ticks, at a universal instant / for a local time.
std::int64_t OffsetAtUniversal(std::int64_t utcTicks);
std::int64_t OffsetForLocal(std::int64_t localTicks);
} // namespace timezone

// Where "now" comes from; tests use ManualWallClock (its times are universal ticks).
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual DateTime UtcNow() const = 0;
    DateTime Now() const { return UtcNow().ToLocal(); }
};

class SystemWallClock final : public WallClock {
public:
    DateTime UtcNow() const override;
};

// A clock that starts at a chosen instant and then runs on in real time (`--now`).
class StartingWallClock final : public WallClock {
public:
    explicit StartingWallClock(DateTime start);
    DateTime UtcNow() const override;

private:
    DateTime start_;
    std::int64_t startSteadyTicks_;
};

class ManualWallClock final : public WallClock {
public:
    explicit ManualWallClock(DateTime utc) : now_{utc.Ticks, DateTimeKind::Utc} {}
    DateTime UtcNow() const override { return now_; }
    void Set(DateTime utc) { now_ = {utc.Ticks, DateTimeKind::Utc}; }
    void AdvanceSeconds(std::int64_t seconds) { now_ = now_.AddSeconds(seconds); }

private:
    DateTime now_;
};

} // namespace pg
