#pragma once
// Reduces the colours of a piece of art to a small palette without dithering: k-means in Oklab,
// seeded deterministically, where each cluster is then represented by its most frequent exact
// colour, so flat art keeps its own colours instead of averages.
#include "base/Image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pg::palette {

struct WeightedColor {
    Rgba8 Color;
    std::uint32_t Count = 0;
};

// Distinct colours with how often they occur; order is by first appearance.
std::vector<WeightedColor> Histogram(std::span<const Rgba8> pixels);

// At most maxColors colours, most frequent first. Equal input gives equal output.
std::vector<Rgba8> ReducePalette(std::span<const WeightedColor> colors, int maxColors);

// Index of the palette colour nearest to c (perceptually); the palette must not be empty.
int Nearest(std::span<const Rgba8> palette, Rgba8 c);

} // namespace pg::palette
