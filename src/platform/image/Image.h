#pragma once
// An RGBA8 picture in memory. Pixels are addressed (x, y) with x from the left and y from the
// bottom row, the way the game addresses cells; the codecs flip rows on the way in and out.
#include "engine/Result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pg {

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

class Image {
public:
    // Images larger than this are refused by the decoders (and by Create).
    static constexpr int MaxSide = 16384;
    static constexpr std::int64_t MaxPixels = 64ll << 20;

    Image() = default;
    // A width × height image filled with `fill`; sizes outside the limits give an empty image.
    Image(int width, int height, Rgba8 fill = {});

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // Unchecked access; (x, y) must lie inside the image.
    Rgba8 GetPixel(int x, int y) const {
        const std::uint8_t* p = &pixels_[Offset(x, y)];
        return {p[0], p[1], p[2], p[3]};
    }
    void SetPixel(int x, int y, Rgba8 c) {
        std::uint8_t* p = &pixels_[Offset(x, y)];
        p[0] = c.R; p[1] = c.G; p[2] = c.B; p[3] = c.A;
    }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Raw RGBA8 bytes, row 0 (the bottom row) first, 4 bytes per pixel.
    std::span<const std::uint8_t> Pixels() const { return pixels_; }
    std::span<std::uint8_t> Pixels() { return pixels_; }
    std::uint8_t* Row(int y) { return &pixels_[std::size_t(y) * std::size_t(width_) * 4]; }
    const std::uint8_t* Row(int y) const { return &pixels_[std::size_t(y) * std::size_t(width_) * 4]; }

    static bool SizeAllowed(std::int64_t width, std::int64_t height) {
        return width >= 0 && height >= 0 && width <= MaxSide && height <= MaxSide && width * height <= MaxPixels;
    }
    // Why a size is refused, written into `out` (decoders that unwind by longjmp hold no strings).
    static void DescribeOversize(std::int64_t width, std::int64_t height, char* out, std::size_t size);

    friend bool operator==(const Image&, const Image&) = default;

private:
    std::size_t Offset(int x, int y) const { return (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4; }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

} // namespace pg
