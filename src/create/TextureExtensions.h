#pragma once
// The byte form of a picture used by colour reduction: 3 bytes per pixel (red, green, blue), rows
// from the top row of the image down, each row left to right. Images keep their rows bottom first,
// so both conversions walk the rows in reverse.
#include "base/Image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pg::TextureExtensions {

std::vector<std::uint8_t> ConvertColorsToBytes(const Image& image);

// Reduces the buffer in place to at most colorsCount colours with the network quantiser (sampling
// factor 10). The quantiser takes 1..256 colours and sides of 1..Image::MaxSide (at most
// Image::MaxPixels pixels); anything else, or a buffer shorter than width × height × 3, is refused
// (false, logged) and the buffer left alone.
bool ReduceColors(std::span<std::uint8_t> bytes, int width, int height, int colorsCount);

// Writes the buffer back into the image (which must be width × height), opacity 255 everywhere.
void CopyBytesToColors(std::span<const std::uint8_t> bytes, Image& image);

// The three steps above on one image, in place.
bool ReduceImageColors(Image& image, int colorsCount);

} // namespace pg::TextureExtensions
