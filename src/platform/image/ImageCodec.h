#pragma once
// Decoding PNG and JPEG bytes into an Image and encoding PNG. Malformed, truncated or oversized
// input (a side above Image::MaxSide or more than Image::MaxPixels pixels) gives an error; no
// decoder allocates for a size it has not checked first.
#include "platform/image/Image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pg::image {

using Bytes = std::vector<std::uint8_t>;

enum class PngFormat {
    Rgba,  // 8-bit RGBA
    Rgb,   // 8-bit RGB, alpha dropped
    Alpha, // white with the image's alpha: 8-bit grey + alpha, grey always 255
};

bool LooksLikePng(std::span<const std::uint8_t> bytes);
bool LooksLikeJpeg(std::span<const std::uint8_t> bytes);

Result<Image> DecodePng(std::span<const std::uint8_t> bytes);
Result<Image> DecodeJpeg(std::span<const std::uint8_t> bytes);
// Picks the decoder from the leading bytes.
Result<Image> Decode(std::span<const std::uint8_t> bytes);

Result<Bytes> EncodePng(const Image& image, PngFormat format = PngFormat::Rgba);

} // namespace pg::image
