#pragma once
// Plain 8-bit RGBA rasters used while turning vector art into pictures. Row 0 is the top row, as
// in PNG files; the game's bottom-up cell rows are a reading convention of the picture model.
#include "base/Image.h"

#include <cstdint>
#include <vector>

namespace pg::content {

using Rgba = pg::Rgba8;

struct Raster {
    int Width = 0;
    int Height = 0;
    std::vector<Rgba> Pixels; // Width * Height, row by row from the top

    Raster() = default;
    Raster(int width, int height, Rgba fill = {}) : Width(width), Height(height), Pixels(std::size_t(width) * height, fill) {}
    Rgba& At(int x, int y) { return Pixels[std::size_t(y) * Width + x]; }
    const Rgba& At(int x, int y) const { return Pixels[std::size_t(y) * Width + x]; }
};

} // namespace pg::content
