#pragma once
// Colour helpers for the palette bar, the diamonds and the cell grid: how dark a colour looks,
// hue/saturation/value, and a grey version of a colour. Channels are floats in 0..1.
#include "base/Math.h"

namespace pg {

namespace ColorUtility {
// 1 − (0.299 r + 0.587 g + 0.114 b).
float GetDarkness(Color color);
inline bool IsLightColor(Color color) { return GetDarkness(color) < 0.2f; }
inline bool IsDarkColor(Color color) { return GetDarkness(color) > 0.8f; }
} // namespace ColorUtility

struct ColorHSV {
    float H = 0; // degrees 0..360, −1 for black, 0 for other greys
    float S = 0;
    float V = 0;

    ColorHSV() = default;
    ColorHSV(float h, float s, float v) : H(h), S(s), V(v) {}
    explicit ColorHSV(Color color);

    // Opacity 1. Any hue is read around the circle (−1 and 360 as 359 and 0).
    Color GetColor() const;
};

namespace ColorExtensions {
// Grey level = interpolation from 1 to (0.2627 r + 0.678 g + 0.0593 b) at `opacity`, in all three
// channels; the result keeps the origin's opacity.
Color GetGrayscaleColor(Color origin, float opacity);
} // namespace ColorExtensions

} // namespace pg
