#pragma once
// The image steps of making a picture from a photo: the centred square of a frame scaled so its
// shorter side is `size` pixels, and turning a captured frame upright.
#include "base/Image.h"

namespace pg::WebCameraTools {

// The width and height the whole source is scaled to before the square is cut out of it.
struct RenderSize {
    int Width = 0, Height = 0;
};
RenderSize RendererSizeFor(int sourceWidth, int sourceHeight, int size);

// Scales the whole source (bilinear, sampled at pixel centres) to RendererSizeFor and reads back
// the size × size square whose lower-left corner is ((width − size) / 2, (height − size) / 2).
// Every pixel of the result is opaque. An empty source or a size below 1 gives an empty image.
Image RenderToTextureWithRescale(const Image& source, int size);

// Turns an image by a multiple of 90 degrees (angle in degrees); `clockwise` (the front camera)
// also mirrors it. Rows are counted as stored: the bottom row first.
Image Rotate(const Image& source, float angle, bool clockwise);

} // namespace pg::WebCameraTools

#include "create/PictureLimits.h"

namespace pg::WebCameraTools {

// Scale-and-crop to the side for slider value `value`, then reduction to its colour count: the
// picture the creation window shows and stores.
Image PixelatePhoto(const Image& source, const PictureLimits& limits, float value);

} // namespace pg::WebCameraTools
