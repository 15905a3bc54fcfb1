/*
 * Reduces an image's colours by flattening it to packed three-byte pixels, training a quantiser on
 * them and replacing each pixel with its nearest palette entry. ReduceImageColors chains the steps
 * on a temporary buffer, so a refused reduction leaves the image untouched. Both conversions must
 * walk rows in the same order, or the picture would come back flipped.
 */
#include "create/TextureExtensions.h"

#include "create/NeuQuant.h"
#include "base/Log.h"

#include <string>

namespace pg::TextureExtensions {

std::vector<std::uint8_t> ConvertColorsToBytes(const Image& image) {
    const int w = image.Width(), h = image.Height();
    std::vector<std::uint8_t> bytes(std::size_t(w) * std::size_t(h) * 3);
    std::uint8_t* out = bytes.data();
    // In a 2 x 2 image, row 1 fills bytes 0 to 5 and row 0 bytes 6 to 11. The fourth byte of each
    // pixel is dropped.
    for (int y = h - 1; y >= 0; --y) {
        const std::uint8_t* row = image.Row(y);
        for (int x = 0; x < w; ++x, row += 4) {
            *out++ = row[0];
            *out++ = row[1];
            *out++ = row[2];
        }
    }
    return bytes;
}

bool ReduceColors(std::span<std::uint8_t> bytes, int width, int height, int colorsCount) {
    if (colorsCount < 1 || colorsCount > NeuQuant::MaxNetworkSize || width <= 0 || height <= 0 ||
        !Image::SizeAllowed(width, height)) {
        Log::Warning("[TextureExtensions] cannot reduce " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels to " + std::to_string(colorsCount) + " colours (1 to " +
                     std::to_string(NeuQuant::MaxNetworkSize) + " colours, 1 to " + std::to_string(Image::MaxSide) +
                     " a side)");
        return false;
    }
    const std::size_t length = std::size_t(width) * std::size_t(height) * 3;
    if (bytes.size() < length) return false;
    // Bytes past the last pixel are neither learned from nor changed.
    std::span<std::uint8_t> picture = bytes.first(length);
    NeuQuant quant(picture, colorsCount);
    // Learning must finish before the loop below, which overwrites the very bytes the quantiser
    // views.
    quant.Run();
    const std::vector<std::uint8_t> map = quant.ColorMap();
    for (std::size_t i = 0; i < length; i += 3) {
        // Entry 5 becomes offset 15, so its channels are map[15] to map[17].
        std::size_t entry = std::size_t(quant.Search(picture[i], picture[i + 1], picture[i + 2])) * 3;
        picture[i] = map[entry];
        picture[i + 1] = map[entry + 1];
        picture[i + 2] = map[entry + 2];
    }
    return true;
}

void CopyBytesToColors(std::span<const std::uint8_t> bytes, Image& image) {
    const int w = image.Width(), h = image.Height();
    // A short buffer leaves the image as it was.
    if (bytes.size() < std::size_t(w) * std::size_t(h) * 3) return;
    const std::uint8_t* in = bytes.data();
    for (int y = h - 1; y >= 0; --y) {
        std::uint8_t* row = image.Row(y);
        for (int x = 0; x < w; ++x, row += 4) {
            row[0] = *in++;
            row[1] = *in++;
            row[2] = *in++;
            row[3] = 255;
        }
    }
}

bool ReduceImageColors(Image& image, int colorsCount) {
    std::vector<std::uint8_t> bytes = ConvertColorsToBytes(image);
    if (!ReduceColors(bytes, image.Width(), image.Height(), colorsCount)) return false;
    CopyBytesToColors(bytes, image);
    return true;
}

} // namespace pg::TextureExtensions
