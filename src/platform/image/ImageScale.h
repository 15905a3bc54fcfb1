#pragma once
// Resampling an image to a new size.
#include "base/Image.h"

namespace pg::image {

enum class Filter { Point, Bilinear };

// Scales `source` to width × height. Bilinear samples at pixel centres and clamps at the edges,
// so scaling to the same size returns the same pixels. An empty source or size gives an empty image.
Image Scale(const Image& source, int width, int height, Filter filter = Filter::Bilinear);

} // namespace pg::image
