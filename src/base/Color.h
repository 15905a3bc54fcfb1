#pragma once
// Colours: `Color` (four floats in 0..1, a glm vector, what the engine draws with), `Rgba8` (one
// stored pixel, 8 bits a channel) and `ColorF` (the same four floats as named fields, how the
// game's picture data speaks of a cell's colour).
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>

#include <cstdint>

namespace pg {

using Color = glm::vec4;

namespace colors {
inline constexpr Color White{1, 1, 1, 1};
inline constexpr Color Black{0, 0, 0, 1};
inline constexpr Color Clear{0, 0, 0, 0};
} // namespace colors

// One pixel, 8 bits per channel. The game's colours are four floats v / 255; that mapping is
// one-to-one on bytes, so comparing the bytes is the same as comparing the floats exactly.
struct Rgba8 {
    std::uint8_t R = 0, G = 0, B = 0, A = 0;

    constexpr std::uint32_t Packed() const {
        return std::uint32_t(R) | std::uint32_t(G) << 8 | std::uint32_t(B) << 16 | std::uint32_t(A) << 24;
    }
    static constexpr Rgba8 FromPacked(std::uint32_t v) {
        return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    }
    friend constexpr bool operator==(Rgba8 a, Rgba8 b) { return a.Packed() == b.Packed(); }
};

// The same colour as four channels in 0..1 (an 8-bit value v reads as v / 255).
struct ColorF {
    float R = 0, G = 0, B = 0, A = 0;
    friend constexpr bool operator==(const ColorF&, const ColorF&) = default;
};
constexpr ColorF ToColorF(Rgba8 c) { return {c.R / 255.0f, c.G / 255.0f, c.B / 255.0f, c.A / 255.0f}; }

// The one conversion between the two float forms.
constexpr Color ToColor(ColorF c) { return {c.R, c.G, c.B, c.A}; }
constexpr ColorF ToColorF(Color c) { return {c.r, c.g, c.b, c.a}; }

} // namespace pg
