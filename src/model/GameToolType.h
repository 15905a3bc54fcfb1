#pragma once
// The cell shapes a diamond can be placed with.
#include <cstdint>

namespace pg {

enum class GameToolType : std::int32_t { Single = 0, TripleHorizontal = 1, TripleVerctical = 2 };

} // namespace pg
