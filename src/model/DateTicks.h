#pragma once
// "Now" for the progress records, as local-time ticks (100 ns since 0001-01-01, see DateTime).
// It reads the clock installed with ImageProgressData::SetClock, the system clock by default.
#include <cstdint>

namespace pg::ticks {

std::int64_t LocalNow();

} // namespace pg::ticks
