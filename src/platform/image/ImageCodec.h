#pragma once
// Decoding PNG and JPEG bytes into an Image and encoding PNG. Malformed, truncated or oversized
// input (a side above Image::MaxSide or more than Image::MaxPixels pixels) gives an error; no
// decoder allocates for a size it has not checked first.
#include "base/Image.h"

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

// The largest image a decode may make. The size the header declares is checked before any pixel
// (or any memory for one) is taken; a smaller limit than the image's own caps what a caller holds.
struct DecodeLimit {
    int MaxSide = Image::MaxSide;
    std::int64_t MaxPixels = Image::MaxPixels;
    bool Allows(std::int64_t width, std::int64_t height) const {
        return Image::SizeAllowed(width, height) && width <= MaxSide && height <= MaxSide && width * height <= MaxPixels;
    }
    void Describe(std::int64_t width, std::int64_t height, char* out, std::size_t size) const;
};

struct ImageSize {
    int Width = 0;
    int Height = 0;
};
// The size a PNG or JPEG header declares, without decoding the pixels.
Result<ImageSize> ReadSize(std::span<const std::uint8_t> bytes);
Result<ImageSize> ReadJpegSize(std::span<const std::uint8_t> bytes); // JPEG only

Result<Image> DecodePng(std::span<const std::uint8_t> bytes, const DecodeLimit& limit = {});
Result<Image> DecodeJpeg(std::span<const std::uint8_t> bytes, const DecodeLimit& limit = {});
// Picks the decoder from the leading bytes.
Result<Image> Decode(std::span<const std::uint8_t> bytes, const DecodeLimit& limit = {});

Result<Bytes> EncodePng(const Image& image, PngFormat format = PngFormat::Rgba);

} // namespace pg::image
