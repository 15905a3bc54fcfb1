/*
 * Reduces an image to a limited palette by unpacking it to three bytes per pixel, replacing each
 * pixel with its nearest palette colour and packing it back. Both conversions must walk the rows
 * in the same order, or the picture would come back flipped.
 */
#include "create/TextureExtensions.h"

#include "create/NeuQuant.h"

namespace pg::TextureExtensions {

std::vector<std::uint8_t> ConvertColorsToBytes(const Image& image) {
    const int w = image.Width(), h = image.Height();
    std::vector<std::uint8_t> bytes(std::size_t(w) * std::size_t(h) * 3);
    std::uint8_t* out = bytes.data();
    for (int y = h - 1; y >= 0; --y) {
        const std::uint8_t* row = image.Row(y);
        // Image pixels are four bytes wide; the fourth is not carried over.
        for (int x = 0; x < w; ++x, row += 4) {
            *out++ = row[0];
            *out++ = row[1];
            *out++ = row[2];
        }
    }
    return bytes;
}

void ReduceColors(std::span<std::uint8_t> bytes, int width, int height, int colorsCount) {
    if (width <= 0 || height <= 0) return;
    const std::size_t length = std::size_t(width) * std::size_t(height) * 3;
    if (bytes.size() < length) return;
    // The quantiser looks at this same buffer without copying it. Overwriting it below is possible
    // because learning has finished by then, and Search reads only the network and its index.
    std::span<std::uint8_t> picture = bytes.first(length);
    NeuQuant quant(picture, colorsCount < 1 ? 1 : colorsCount);
    quant.Run();
    const std::vector<std::uint8_t> map = quant.ColorMap();
    for (std::size_t i = 0; i < length; i += 3) {
        // Search gives an entry number, and each entry takes three bytes in the map.
        std::size_t entry = std::size_t(quant.Search(picture[i], picture[i + 1], picture[i + 2])) * 3;
        picture[i] = map[entry];
        picture[i + 1] = map[entry + 1];
        picture[i + 2] = map[entry + 2];
    }
}

void CopyBytesToColors(std::span<const std::uint8_t> bytes, Image& image) {
    const int w = image.Width(), h = image.Height();
    // A buffer that is too short leaves the image unchanged.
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

void ReduceImageColors(Image& image, int colorsCount) {
    std::vector<std::uint8_t> bytes = ConvertColorsToBytes(image);
    ReduceColors(bytes, image.Width(), image.Height(), colorsCount);
    CopyBytesToColors(bytes, image);
}

} // namespace pg::TextureExtensions
