#include "game/Photograph.h"

#include "model/ImageViewInfo.h"

#include <algorithm>
#include <cmath>

namespace pg {

TexturePtr PhotographPicture(const ImageViewInfo& picture, int side) {
    const int W = picture.Width, H = picture.Height;
    if (W <= 0 || H <= 0) return Texture::Solid(4, 4, colors::Clear);
    const int cell = std::max(3, side / std::max(W, H));
    const int S = cell * std::max(W, H);
    const int ox = (S - W * cell) / 2, oy = (S - H * cell) / 2;
    std::vector<std::uint8_t> px(std::size_t(S) * std::size_t(S) * 4, 0);
    auto put = [&](int x, int y, float r, float g, float b) {
        std::uint8_t* p = &px[(std::size_t(y) * std::size_t(S) + std::size_t(x)) * 4];
        p[0] = std::uint8_t(std::clamp(r, 0.0f, 1.0f) * 255);
        p[1] = std::uint8_t(std::clamp(g, 0.0f, 1.0f) * 255);
        p[2] = std::uint8_t(std::clamp(b, 0.0f, 1.0f) * 255);
        p[3] = 255;
    };
    const float h = float(cell) / 2;
    for (int cx = 0; cx < W; ++cx)
        for (int cy = 0; cy < H; ++cy) {
            const Rgba8 c = picture.Cell(cx, cy).Color;
            const float r = c.R / 255.0f, g = c.G / 255.0f, b = c.B / 255.0f;
            for (int j = 0; j < cell; ++j)
                for (int i = 0; i < cell; ++i) {
                    // Facets: brighter towards the upper left, a table in the middle, dark seams.
                    const float u = (float(i) + 0.5f - h) / h, v = (float(j) + 0.5f - h) / h;
                    const float edge = std::max(std::abs(u), std::abs(v));
                    float k = 1.0f;
                    if (edge > 0.86f) k = 0.62f;
                    else if (std::abs(u) + std::abs(v) < 0.7f) k = 1.08f + 0.1f * (v - u);
                    else k = 0.9f + 0.18f * ((v - u) > 0 ? 1.0f : -0.6f);
                    float glint = (u < -0.25f && u > -0.55f && v > 0.25f && v < 0.55f) ? 0.35f : 0.0f;
                    put(ox + cx * cell + i, oy + cy * cell + j, r * k + glint, g * k + glint, b * k + glint);
                }
        }
    return Texture::Create(S, S, std::move(px), TextureFilter::Bilinear);
}

} // namespace pg
