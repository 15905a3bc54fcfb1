#pragma once
// The tool shapes (defined with the progress record, which counts placements by shape) and their
// names as sent in events and stored in preferences.
#include "model/GameToolType.h"

#include <string_view>

namespace pg {

constexpr std::string_view GameToolTypeName(GameToolType type) {
    switch (type) {
    case GameToolType::Single: return "Single";
    case GameToolType::TripleHorizontal: return "TripleHorizontal";
    case GameToolType::TripleVerctical: return "TripleVerctical";
    }
    return "Single";
}

} // namespace pg
