#pragma once
// Perceptual colour distances for palette reduction: sRGB to Oklab (Björn Ottosson's model).
#include "base/Image.h"

namespace pg::palette {

struct Lab {
    float L = 0, A = 0, B = 0;
};

Lab ToLab(Rgba8 c);
// Euclidean distance in Oklab; about 0.02 is the smallest step most people notice, white to black is 1.
float Distance(const Lab& a, const Lab& b);
inline float Distance(Rgba8 a, Rgba8 b) { return Distance(ToLab(a), ToLab(b)); }

} // namespace pg::palette
