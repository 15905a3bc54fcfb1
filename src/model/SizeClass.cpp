/*
 * Turns size classes into their names and back, with one switch as the source of both directions.
 */
#include "model/SizeClass.h"

namespace pg {

std::string_view ToString(DifficultyType type) {
    switch (type) {
    case DifficultyType::supereasy: return "supereasy";
    case DifficultyType::easy: return "easy";
    case DifficultyType::midi: return "midi";
    case DifficultyType::hard: return "hard";
    }
    return "unknown";
}

std::string_view ToString(ImageComplexity type) { return ToString(DifficultyType(type)); }

std::optional<ImageComplexity> ComplexityFromName(std::string_view name) {
    // Depends on the values running from 0 to 3 without gaps; "unknown" matches none of them.
    for (int i = 0; i <= 3; ++i)
        if (ToString(ImageComplexity(i)) == name) return ImageComplexity(i);
    return std::nullopt;
}

} // namespace pg
