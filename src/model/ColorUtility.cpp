/*
 * Weighs colour channels into a darkness or a grey level, and converts between RGB and hue,
 * saturation and value.
 */
#include "model/ColorUtility.h"

#include <algorithm>
#include <cmath>

namespace pg {

float ColorUtility::GetDarkness(Color c) { return 1.0f - (0.299f * c.r + 0.587f * c.g + 0.114f * c.b); }

ColorHSV::ColorHSV(Color c) {
    float max = std::max({c.r, c.g, c.b});
    float min = std::min({c.r, c.g, c.b});
    V = max;
    // Black leaves before the division by max.
    if (max == 0) {
        S = 0;
        H = -1;
        return;
    }
    S = (max - min) / max;
    float delta = max - min;
    if (delta == 0) {
        H = 0; // a grey: its hue is no number of its own, and a saturation given later needs one
        return;
    }
    if (c.r == max) H = 60.0f * (c.g - c.b) / delta;
    else if (c.g == max) H = 60.0f * ((c.b - c.r) / delta + 2.0f);
    else H = 60.0f * ((c.r - c.g) / delta + 4.0f);
    // Only the red case can go below zero: (1, 0, 0.5) gives −30, stored as 330.
    if (H < 0) H += 360.0f;
}

Color ColorHSV::GetColor() const {
    if (S == 0) return {V, V, V, 1};
    float h = H / 60.0f;
    float whole = std::floor(h);
    float f = h - whole;
    // The second remainder lifts negative sectors into 0..5. Hue 330 is sector 5 with f 0.5, which
    // gives (1, 0, 0.5) back at full saturation and value.
    int sector = ((int(whole) % 6) + 6) % 6;
    float p = V * (1 - S), q = V * (1 - S * f), t = V * (1 - S * (1 - f));
    switch (sector) {
    case 0: return {V, t, p, 1};
    case 1: return {q, V, p, 1};
    case 2: return {p, V, t, 1};
    case 3: return {p, q, V, 1};
    case 4: return {t, p, V, 1};
    default: return {V, p, q, 1};
    }
}

Color ColorExtensions::GetGrayscaleColor(Color origin, float opacity) {
    float grey = 0.2627f * origin.r + 0.678f * origin.g + 0.0593f * origin.b;
    float t = std::clamp(opacity, 0.0f, 1.0f);
    // Opacity 0 gives white; grey 0.4 at opacity 0.5 gives 0.7.
    float level = 1.0f + (grey - 1.0f) * t;
    return {level, level, level, origin.a};
}

} // namespace pg
