#pragma once
// The largest picture the game plays: every cell is a diamond the player places and the board
// draws, so a picture's sides and cells are bounded before any of its pixels are decoded. The
// bound holds on every road a picture comes in by: the content server, the download folder, the
// player's own pictures, the content build and the tools.
//
//   if (auto refused = PictureBounds::Refusal(width, height)) Log::Warning(key + ": " + *refused);
#include <cstdint>
#include <optional>
#include <string>

namespace pg {

struct PictureBounds {
    static constexpr int MaxSide = 256;
    static constexpr std::int64_t MaxCells = std::int64_t(MaxSide) * MaxSide;

    static constexpr bool Allowed(std::int64_t width, std::int64_t height) {
        return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide && width * height <= MaxCells;
    }
    // Why a size is refused; none when it is playable.
    static std::optional<std::string> Refusal(std::int64_t width, std::int64_t height) {
        if (Allowed(width, height)) return std::nullopt;
        return std::to_string(width) + " x " + std::to_string(height) + " cells is not a playable picture (at most " +
               std::to_string(MaxSide) + " a side)";
    }
};

} // namespace pg
