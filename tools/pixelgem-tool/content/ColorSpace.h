#pragma once
// Perceptual colour distances for palette reduction: sRGB to Oklab (Björn Ottosson's model).
#include "content/Raster.h"

namespace pg::content {

struct Lab {
    float L = 0, A = 0, B = 0;
};

Lab ToLab(Rgba c);
// Euclidean distance in Oklab; about 0.02 is the smallest step most people notice, white to black is 1.
float Distance(const Lab& a, const Lab& b);
inline float Distance(Rgba a, Rgba b) { return Distance(ToLab(a), ToLab(b)); }

} // namespace pg::content
