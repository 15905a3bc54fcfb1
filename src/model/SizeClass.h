#pragma once
// Size classes of a picture by its cell count. The two enumerations carry the same values; the
// library entries speak of complexity, the game and its events of difficulty.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pg {

enum class DifficultyType : std::int32_t { supereasy = 0, easy = 1, midi = 2, hard = 3 };
enum class ImageComplexity : std::int32_t { supereasy = 0, easy = 1, midi = 2, hard = 3 };

// below 400 cells supereasy, to 1224 easy, to 2499 midi, from 2500 hard.
constexpr DifficultyType GetDifficulty(std::int64_t cells) {
    if (cells < 400) return DifficultyType::supereasy;
    if (cells < 1225) return DifficultyType::easy;
    if (cells < 2500) return DifficultyType::midi;
    return DifficultyType::hard;
}
constexpr ImageComplexity GetComplexity(std::int64_t cells) { return ImageComplexity(GetDifficulty(cells)); }

// The names sent in events and shown by the tools: "supereasy", "easy", "midi", "hard".
std::string_view ToString(DifficultyType type);
std::string_view ToString(ImageComplexity type);
std::optional<ImageComplexity> ComplexityFromName(std::string_view name);

} // namespace pg
