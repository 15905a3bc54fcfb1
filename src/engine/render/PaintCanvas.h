#pragma once
// A small canvas for art drawn in code: anti-aliased shapes from signed distances ("over"
// blending, straight alpha), turned into a texture at the end; and the distance functions.
#include "engine/render/Texture.h"
#include "base/Math.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace pg::paint {

struct Canvas {
    int W, H;
    std::vector<float> px; // rgba
    Canvas(int w, int h) : W(w), H(h), px(std::size_t(w * h * 4), 0.0f) {}

    void Blend(int x, int y, Color c, float cover) {
        if (x < 0 || y < 0 || x >= W || y >= H || cover <= 0) return;
        float a = std::clamp(c.a * cover, 0.0f, 1.0f);
        float* p = &px[std::size_t((y * W + x) * 4)];
        float outA = a + p[3] * (1 - a);
        if (outA <= 0) return;
        for (int k = 0; k < 3; ++k) p[k] = (c[k] * a + p[k] * p[3] * (1 - a)) / outA;
        p[3] = outA;
    }
    // Fills where the signed distance (pixels, negative inside) says so, 1 px soft edge.
    void Shape(const std::function<float(float, float)>& sdf, const std::function<Color(float, float)>& paint) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
                float d = sdf(fx, fy);
                float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (cover > 0) Blend(x, y, paint(fx, fy), cover);
            }
    }
    void Shape(const std::function<float(float, float)>& sdf, Color c) {
        Shape(sdf, [c](float, float) { return c; });
    }
    // Texels left fully transparent take the colour of their painted neighbours: filtering mixes
    // them into the shapes' edges, and black ones would draw a dark fringe around every shape.
    TexturePtr ToTexture(TextureFilter filter = TextureFilter::Bilinear) const {
        std::vector<std::uint8_t> out(px.size());
        for (std::size_t i = 0; i < px.size(); ++i) out[i] = std::uint8_t(std::clamp(px[i], 0.0f, 1.0f) * 255.0f + 0.5f);
        std::vector<std::uint8_t> bled = out;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                std::size_t at = std::size_t((y * W + x) * 4);
                if (out[at + 3] != 0) continue;
                float sum[3] = {0, 0, 0}, weight = 0;
                for (int ny = std::max(0, y - 1); ny <= std::min(H - 1, y + 1); ++ny)
                    for (int nx = std::max(0, x - 1); nx <= std::min(W - 1, x + 1); ++nx) {
                        std::size_t n = std::size_t((ny * W + nx) * 4);
                        float a = float(out[n + 3]);
                        for (int k = 0; k < 3; ++k) sum[k] += float(out[n + std::size_t(k)]) * a;
                        weight += a;
                    }
                if (weight > 0)
                    for (int k = 0; k < 3; ++k) bled[at + std::size_t(k)] = std::uint8_t(sum[k] / weight + 0.5f);
            }
        return Texture::Create(W, H, std::move(bled), filter);
    }
};

inline float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

inline float RoundRect(float x, float y, float cx, float cy, float hw, float hh, float r) {
    float qx = std::abs(x - cx) - hw + r, qy = std::abs(y - cy) - hh + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

inline float Segment(float x, float y, float ax, float ay, float bx, float by, float r) {
    float px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
    float t = std::clamp((px * vx + py * vy) / std::max(vx * vx + vy * vy, 1e-6f), 0.0f, 1.0f);
    return std::hypot(px - vx * t, py - vy * t) - r;
}

// Distance to a convex polygon (points counter-clockwise).
inline float Polygon(float x, float y, const std::vector<Vec2>& pts) {
    float inside = -1e9f;
    float edge = 1e9f;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        Vec2 e = b - a, n = glm::normalize(Vec2(e.y, -e.x));
        inside = std::max(inside, glm::dot(Vec2(x, y) - a, n));
        edge = std::min(edge, Segment(x, y, a.x, a.y, b.x, b.y, 0));
    }
    return inside <= 0 ? inside : edge;
}

} // namespace pg::paint
