/*
 * Undoes the sRGB curve through a table, mixes the linear channels into three responses, takes
 * their cube roots and mixes those into lightness and two colour axes, so that plain Euclidean
 * distance follows what the eye sees.
 */
#include "create/palette/ColorSpace.h"

#include <array>
#include <cmath>

namespace pg::palette {
namespace {

const std::array<float, 256>& LinearTable() {
    // Built on first use and then shared: a channel has only 256 values, so the curve is computed
    // once for each.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            float c = i / 255.0f;
            t[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        return t;
    }();
    return table;
}

} // namespace

// Opacity is ignored, so colours that differ only in A get the same result.
Lab ToLab(Rgba8 c) {
    const auto& lin = LinearTable();
    float r = lin[c.R], g = lin[c.G], b = lin[c.B];
    float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

float Distance(const Lab& a, const Lab& b) {
    float dl = a.L - b.L, da = a.A - b.A, db = a.B - b.B;
    return std::sqrt(dl * dl + da * da + db * db);
}

} // namespace pg::palette
