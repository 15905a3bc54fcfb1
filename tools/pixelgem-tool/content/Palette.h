#pragma once
// Reduces the colours of a piece of art to a small palette without dithering: k-means in Oklab,
// seeded deterministically, where each cluster is then represented by its most frequent exact
// colour, so flat art keeps its own colours instead of averages.
#include "content/Raster.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pg::content {

struct WeightedColor {
    Rgba Color;
    std::uint32_t Count = 0;
};

// Distinct colours with how often they occur; order is by first appearance.
std::vector<WeightedColor> Histogram(std::span<const Rgba> pixels);

// At most maxColors colours, most frequent first. Equal input gives equal output.
std::vector<Rgba> ReducePalette(std::span<const WeightedColor> colors, int maxColors);

// Index of the palette colour nearest to c (perceptually); the palette must not be empty.
int Nearest(std::span<const Rgba> palette, Rgba c);

} // namespace pg::content
