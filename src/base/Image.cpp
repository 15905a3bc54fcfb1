/*
 * Builds filled images and words the refusal of sizes over the limits.
 */
#include "base/Image.h"

#include <cstdio>

namespace pg {

void Image::DescribeOversize(std::int64_t width, std::int64_t height, char* out, std::size_t size) {
    std::snprintf(out, size, "image of %lld x %lld pixels is larger than allowed (%d a side, %lld pixels in all)",
                  static_cast<long long>(width), static_cast<long long>(height), MaxSide,
                  static_cast<long long>(MaxPixels));
}

Image::Image(int width, int height, Rgba8 fill) {
    // Returning before any member is set leaves a 0 x 0 image without pixels, so Empty() is true.
    if (!SizeAllowed(width, height) || width == 0 || height == 0) return;
    width_ = width;
    height_ = height;
    pixels_.resize(std::size_t(width) * std::size_t(height) * 4);
    // resize has already zeroed the bytes, which is what a packed 0 stands for.
    if (fill.Packed() == 0) return;
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = fill.R;
        pixels_[i + 1] = fill.G;
        pixels_[i + 2] = fill.B;
        pixels_[i + 3] = fill.A;
    }
}

} // namespace pg
