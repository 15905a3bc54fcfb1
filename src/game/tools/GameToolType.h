#pragma once
// The cell shapes a diamond can be placed with.
#include <string_view>

namespace pg {

enum class GameToolType { Single = 0, TripleHorizontal = 1, TripleVerctical = 2 };

constexpr std::string_view GameToolTypeName(GameToolType type) {
    switch (type) {
    case GameToolType::Single: return "Single";
    case GameToolType::TripleHorizontal: return "TripleHorizontal";
    case GameToolType::TripleVerctical: return "TripleVerctical";
    }
    return "Single";
}

} // namespace pg
