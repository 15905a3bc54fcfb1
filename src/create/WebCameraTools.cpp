/*
 * Makes a small square picture with few colours out of a frame or photo. PixelatePhoto takes the
 * side and the colour count from the limits, lets RenderToTextureWithRescale scale and cut, then
 * reduces the colours in place. Rotate stands apart: callers use it on a captured frame before
 * that frame is pixelated.
 */
#include "create/WebCameraTools.h"

#include "model/PageArea.h"
#include "platform/image/ImageScale.h"

#include <cmath>
#include <cstring>

namespace pg::WebCameraTools {

RenderSize RendererSizeFor(int sourceWidth, int sourceHeight, int size) {
    float aspect = float(sourceWidth) / float(sourceHeight);
    // With size 48, a 640x480 source becomes 64x48 and a 480x640 source 48x64. Both source sides
    // must be above zero.
    if (aspect > 1) return {RoundHalfEven(aspect * float(size)), size};
    return {size, RoundHalfEven(float(size) / aspect)};
}

Image RenderToTextureWithRescale(const Image& source, int size) {
    if (source.Empty() || size < 1) return Image();
    RenderSize render = RendererSizeFor(source.Width(), source.Height(), size);
    Image scaled = image::Scale(source, render.Width, render.Height, image::Filter::Bilinear);
    if (scaled.Empty()) return Image();
    // Splits the excess of the longer side: 64x48 with size 48 gives x0 = 8 and y0 = 0.
    const int x0 = (render.Width - size) / 2, y0 = (render.Height - size) / 2;
    Image square(size, size);
    for (int y = 0; y < size; ++y) {
        std::memcpy(square.Row(y), scaled.Row(y0 + y) + std::size_t(x0) * 4, std::size_t(size) * 4);
        std::uint8_t* row = square.Row(y);
        for (int x = 0; x < size; ++x) row[x * 4 + 3] = 255;
    }
    return square;
}

Image Rotate(const Image& source, float angle, bool clockwise) {
    // Adding 720 lifts negative angles before the cast: -90 gives 630 / 90 = 7, and 7 % 4 = 3, the
    // same as 270.
    int k = int((angle + 720.0f) / 90.0f) % 4;
    if (k < 0) k += 4;
    if (k == 0 && !clockwise) return source;
    const int w = source.Width(), h = source.Height();
    const bool swap = (k % 2 == 1) && w != h;
    Image out(swap ? h : w, swap ? w : h);
    const std::uint8_t* in = source.Pixels().data();
    std::uint8_t* dst = out.Pixels().data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The target pixel's index in out, whose rows are h long for odd k. In a 3x2 source
            // with k = 1 and no mirroring, pixel (0, 0) goes to 0 + 2 * (3 - 1 - 0) = 4, the start
            // of row 2.
            std::size_t to = 0;
            if (!clockwise) {
                if (k == 1) to = std::size_t(y + h * (w - 1 - x));
                else if (k == 2) to = std::size_t(w * (h - y) - 1 - x);
                else to = std::size_t(h * (x + 1) - 1 - y);
            } else {
                if (k == 0) to = std::size_t(y * w + w - 1 - x);
                else if (k == 1) to = std::size_t(h * (w - x) - 1 - y);
                else if (k == 2) to = std::size_t(x + w * (h - 1 - y));
                else to = std::size_t(y + x * h);
            }
            std::memcpy(dst + to * 4, in + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4, 4);
        }
    return out;
}

} // namespace pg::WebCameraTools

#include "create/TextureExtensions.h"

namespace pg::WebCameraTools {

Image PixelatePhoto(const Image& source, const PictureLimits& limits, float value) {
    if (source.Empty()) return Image();
    Image square = RenderToTextureWithRescale(source, limits.SideFor(value, source.Width(), source.Height()));
    TextureExtensions::ReduceImageColors(square, limits.ColorsFor(value));
    return square;
}

} // namespace pg::WebCameraTools
