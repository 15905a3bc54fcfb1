#include "game/Photograph.h"

#include "game/art/GameArt.h"
#include "model/ImageViewInfo.h"

#include <algorithm>
#include <cmath>

namespace pg {

namespace {

// The board's gem at `cell` pixels: every pixel the average of the texels it covers (alpha
// weighted), so the facets stay smooth however small the cells are.
std::vector<Color> GemTile(int cell) {
    const Texture& gem = *GameArt::Get().DiamondOnBoard->Texture;
    const int G = gem.Width();
    std::vector<Color> tile(std::size_t(cell) * std::size_t(cell));
    for (int j = 0; j < cell; ++j)
        for (int i = 0; i < cell; ++i) {
            const int x0 = i * G / cell, x1 = std::max(x0 + 1, (i + 1) * G / cell);
            const int y0 = j * G / cell, y1 = std::max(y0 + 1, (j + 1) * G / cell);
            float r = 0, g = 0, b = 0, a = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const Color c = gem.GetPixel(x, y);
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                }
            const float n = float((x1 - x0) * (y1 - y0));
            tile[std::size_t(j) * std::size_t(cell) + std::size_t(i)] =
                a > 0 ? Color(r / a, g / a, b / a, a / n) : Color(0, 0, 0, 0);
        }
    return tile;
}

} // namespace

TexturePtr PhotographPicture(const ImageViewInfo& picture, int side) {
    const int W = picture.Width, H = picture.Height;
    if (W <= 0 || H <= 0) return Texture::Solid(4, 4, colors::Clear);
    const int cell = std::max(3, side / std::max(W, H));
    const int S = cell * std::max(W, H);
    const int ox = (S - W * cell) / 2, oy = (S - H * cell) / 2;
    std::vector<std::uint8_t> px(std::size_t(S) * std::size_t(S) * 4, 0);
    const std::vector<Color> gem = GemTile(cell);
    // Each cell: the gem in the cell's colour over the light board it lies on.
    const Color board(0.97f, 0.96f, 1.0f, 1);
    for (int cx = 0; cx < W; ++cx)
        for (int cy = 0; cy < H; ++cy) {
            const Rgba8 c = picture.Cell(cx, cy).Color;
            const float r = c.R / 255.0f, g = c.G / 255.0f, b = c.B / 255.0f;
            for (int j = 0; j < cell; ++j)
                for (int i = 0; i < cell; ++i) {
                    const Color t = gem[std::size_t(j) * std::size_t(cell) + std::size_t(i)];
                    const float mix[3] = {board.r + (t.r * r - board.r) * t.a, board.g + (t.g * g - board.g) * t.a,
                                          board.b + (t.b * b - board.b) * t.a};
                    std::uint8_t* p =
                        &px[(std::size_t(oy + cy * cell + j) * std::size_t(S) + std::size_t(ox + cx * cell + i)) * 4];
                    for (int k = 0; k < 3; ++k) p[k] = std::uint8_t(std::clamp(mix[k], 0.0f, 1.0f) * 255.0f + 0.5f);
                    p[3] = 255;
                }
        }
    return Texture::Create(S, S, std::move(px), TextureFilter::Bilinear);
}

} // namespace pg
