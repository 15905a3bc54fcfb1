#pragma once
// The largest picture the game plays: every cell is a diamond the player places and the board
// draws, so a picture's sides and cells are bounded before any of its pixels are decoded. The
// bound holds on every road a picture comes in by: the content server, the download folder, the
// player's own pictures, the content build and the tools.
//
//   if (auto refused = PictureBounds::Refusal(width, height)) Log::Warning(key + ": " + *refused);
#include "platform/image/ImageCodec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pg {

struct PictureBounds {
    static constexpr int MaxSide = 256;
    static constexpr std::int64_t MaxCells = std::int64_t(MaxSide) * MaxSide;

    static constexpr bool Allowed(std::int64_t width, std::int64_t height) {
        return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide && width * height <= MaxCells;
    }
    // Why a size is refused; none when it is playable.
    static std::optional<std::string> Refusal(std::int64_t width, std::int64_t height);
    static constexpr image::DecodeLimit Limit() { return {MaxSide, MaxCells}; }
    // The picture's image, decoded only when its header declares a playable size.
    static Result<Image> Decode(std::span<const std::uint8_t> bytes);
    // The size the header declares when it is playable, else why not.
    static Result<image::ImageSize> Check(std::span<const std::uint8_t> bytes);
};

} // namespace pg
