/*
 * Builds the resized image by walking the destination pixels and finding, for each, the matching
 * spot in the source. Point copies one source pixel, while the other filter blends the four around
 * that spot, channel by channel.
 */
#include "platform/image/ImageScale.h"

#include <algorithm>
#include <cmath>

namespace pg::image {

Image Scale(const Image& source, int width, int height, Filter filter) {
    Image result(width, height);
    // This test has to come before the loops: an empty source would make maxX or maxY -1 and give
    // std::clamp an upper bound below its lower one.
    if (result.Empty() || source.Empty()) return Image();
    const float sx = float(source.Width()) / float(width);
    const float sy = float(source.Height()) / float(height);
    const int maxX = source.Width() - 1, maxY = source.Height() - 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Sample at the destination pixel's centre, mapped into the source.
            float u = (float(x) + 0.5f) * sx - 0.5f;
            float v = (float(y) + 0.5f) * sy - 0.5f;
            if (filter == Filter::Point) {
                // Halving a width of 4 gives sx = 2, so x = 0 has u = 0.5 and takes column 1, and
                // x = 1 has u = 2.5 and takes column 3.
                int px = std::clamp(int(std::floor(u + 0.5f)), 0, maxX);
                int py = std::clamp(int(std::floor(v + 0.5f)), 0, maxY);
                result.SetPixel(x, y, source.GetPixel(px, py));
                continue;
            }
            // Enlarging 2 columns to 4 gives u = -0.25 at x = 0; clamped to 0, it truncates
            // correctly and keeps fx within 0 to 1.
            u = std::clamp(u, 0.0f, float(maxX));
            v = std::clamp(v, 0.0f, float(maxY));
            int x0 = int(u), y0 = int(v);
            int x1 = std::min(x0 + 1, maxX), y1 = std::min(y0 + 1, maxY);
            float fx = u - float(x0), fy = v - float(y0);
            Rgba8 c00 = source.GetPixel(x0, y0), c10 = source.GetPixel(x1, y0);
            Rgba8 c01 = source.GetPixel(x0, y1), c11 = source.GetPixel(x1, y1);
            auto mix = [&](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
                float bottom = float(a) + (float(b) - float(a)) * fx;
                float top = float(c) + (float(d) - float(c)) * fx;
                return std::uint8_t(std::lround(std::clamp(bottom + (top - bottom) * fy, 0.0f, 255.0f)));
            };
            result.SetPixel(x, y, {mix(c00.R, c10.R, c01.R, c11.R), mix(c00.G, c10.G, c01.G, c11.G),
                                   mix(c00.B, c10.B, c01.B, c11.B), mix(c00.A, c10.A, c01.A, c11.A)});
        }
    }
    return result;
}

} // namespace pg::image
