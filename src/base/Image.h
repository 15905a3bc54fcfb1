#pragma once
// An RGBA8 picture in memory. Pixels are addressed (x, y) with x from the left and y from the
// bottom row, the way the game addresses cells; the codecs flip rows on the way in and out.
#include "base/Color.h"
#include "base/Result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pg {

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
