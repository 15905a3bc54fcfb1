/*
 * Refuses pictures by their declared size, with Decode running Check first so that an oversized
 * one fails before its pixels are decoded.
 */
#include "model/PictureBounds.h"

namespace pg {

std::optional<std::string> PictureBounds::Refusal(std::int64_t width, std::int64_t height) {
    if (Allowed(width, height)) return std::nullopt;
    // A 300 x 20 picture gives "300 x 20 cells is not a playable picture (at most 256 a side)".
    return std::to_string(width) + " x " + std::to_string(height) + " cells is not a playable picture (at most " +
           std::to_string(MaxSide) + " a side)";
}

Result<image::ImageSize> PictureBounds::Check(std::span<const std::uint8_t> bytes) {
    PG_TRY(size, image::ReadSize(bytes));
    if (auto refused = Refusal(size.Width, size.Height)) return Error(*refused);
    return size;
}

Result<Image> PictureBounds::Decode(std::span<const std::uint8_t> bytes) {
    PG_TRY_VOID(Check(bytes));
    return image::Decode(bytes, Limit());
}

} // namespace pg
