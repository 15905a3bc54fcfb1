// pixelgem-tool icon PICTURE.png OUT.png --size N
// The application icon drawn from one of the game's pictures: its coloured cells as round
// diamonds, each with its highlight, on a rounded violet tile with a sparkle. The build makes the installed icon sizes with it.
#include "Command.h"
#include "OptionValues.h"
#include "content/PngFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pg::tool {
namespace {

struct Colour {
    float R = 0, G = 0, B = 0, A = 0; // premultiplied, 0..1
};

Colour Opaque(float r, float g, float b) { return {r, g, b, 1}; }
Colour Mix(Colour a, Colour b, float t) {
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t, a.A + (b.A - a.A) * t};
}
Colour Scale(Colour c, float k) {
    return {std::min(c.R * k, c.A), std::min(c.G * k, c.A), std::min(c.B * k, c.A), c.A};
}
Colour Over(Colour top, Colour bottom) {
    float k = 1 - top.A;
    return {top.R + bottom.R * k, top.G + bottom.G * k, top.B + bottom.B * k, top.A + bottom.A * k};
}

// Signed distance to a rounded square centred on 0 with half side `half` and corner `radius`.
float RoundedSquare(float x, float y, float half, float radius) {
    float qx = std::abs(x) - half + radius, qy = std::abs(y) - half + radius;
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// How much of a four-pointed sparkle of radius r centred on 0 covers (x, y), 0 to 1.
float Sparkle(float x, float y, float r) {
    float d = std::sqrt(std::abs(x) / r) + std::sqrt(std::abs(y) / r);
    float core = 1 - std::hypot(x, y) / (0.35f * r);
    return std::clamp(std::max(1.2f - d, core), 0.0f, 1.0f);
}

// A cell that is all but white is bare canvas: the picture is the coloured cells.
bool Painted(const content::Rgba& p) { return p.A >= 128 && !(p.R > 235 && p.G > 235 && p.B > 235); }

class IconPainter {
public:
    // Below 96 pixels a diamond is a few pixels: the cells are then drawn whole, without the
    // canvas, the gaps and the small sparkle, so the picture stays crisp.
    IconPainter(const content::Raster& picture, int size) : picture_(picture), detailed_(size >= 96) {
        // The square of cells around the painted ones, with a cell of canvas on every side, so
        // the picture fills the tile whatever margin it was drawn with.
        int x0 = picture.Width, y0 = picture.Height, x1 = -1, y1 = -1;
        for (int y = 0; y < picture.Height; ++y)
            for (int x = 0; x < picture.Width; ++x)
                if (Painted(picture.At(x, y))) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        if (x1 < 0) x0 = 0, y0 = 0, x1 = picture.Width - 1, y1 = picture.Height - 1;
        side_ = std::max(x1 - x0, y1 - y0) + 3;
        left_ = (x0 + x1) / 2.0f - side_ / 2.0f + 0.5f;
        top_ = (y0 + y1) / 2.0f - side_ / 2.0f + 0.5f;
    }

    // The colour at (u, v) of the icon, both from 0 to 1, v down.
    Colour At(float u, float v) const {
        // A soft shadow under the tile, then the tile with a little room around it as icon themes
        // expect: a violet gradient, lighter behind the picture, with a sheen on its upper half.
        const float half = 0.455f, corner = 0.2f;
        float tile = RoundedSquare(u - 0.5f, v - 0.5f, half, corner);
        if (tile > 0) {
            float shadow = RoundedSquare(u - 0.5f, v - 0.515f, half, corner);
            float a = 0.32f * std::clamp(1 - shadow / 0.03f, 0.0f, 1.0f);
            return {0, 0, 0, a * a * 2};
        }
        Colour out = Mix(Opaque(0.56f, 0.36f, 0.98f), Opaque(0.36f, 0.15f, 0.74f), v);
        float glow = std::clamp(1 - std::hypot(u - 0.5f, v - 0.47f) / 0.46f, 0.0f, 1.0f);
        out = Mix(out, Opaque(0.98f, 0.62f, 0.90f), 0.45f * glow * glow);
        if (v < 0.5f) out = Over({0.07f * (0.5f - v) * 2, 0.07f * (0.5f - v) * 2, 0.07f * (0.5f - v) * 2,
                                  0.07f * (0.5f - v) * 2},
                                 out);
        if (tile > -0.008f) out = Over({0.35f, 0.35f, 0.35f, 0.35f}, out); // a bright rim
        out = Picture(u, v, out);
        // Sparkles: one large above the picture's right, one small at its lower left.
        float sparkle = Sparkle(u - 0.79f, v - 0.2f, 0.085f);
        if (detailed_) sparkle = std::max(sparkle, Sparkle(u - 0.22f, v - 0.8f, 0.05f));
        if (sparkle > 0) out = Over({sparkle, sparkle, sparkle, sparkle}, out);
        return out;
    }

private:
    // The cells over the tile, each a round diamond: painted ones lit from the top left with a
    // dark rim and a bright spot, the canvas around them as faint glass beads.
    Colour Picture(float u, float v, Colour tile) const {
        const float area = 0.74f, cell = area / float(side_);
        float cx = (u - (0.5f - area / 2)) / cell, cy = (v - (0.5f - area / 2)) / cell;
        if (cx < 0 || cy < 0 || cx >= float(side_) || cy >= float(side_)) return tile;
        int px = int(std::floor(cx + left_)), py = int(std::floor(cy + top_));
        bool inside = px >= 0 && py >= 0 && px < picture_.Width && py < picture_.Height;
        float fx = cx - std::floor(cx) - 0.5f, fy = cy - std::floor(cy) - 0.5f;
        float r = std::hypot(fx, fy);
        if (!inside || !Painted(picture_.At(px, py))) {
            if (r > 0.4f || !detailed_) return tile;
            float a = r > 0.32f ? 0.18f : 0.09f;
            return Over({a, a, a, a}, tile);
        }
        const content::Rgba& p = picture_.At(px, py);
        // The shadow each diamond throws down and to the right.
        float shadow = std::hypot(fx - 0.06f, fy - 0.08f);
        if (!detailed_) return Scale(Opaque(p.R / 255.0f, p.G / 255.0f, p.B / 255.0f), 1.1f - 0.35f * v);
        if (r > 0.46f) return shadow < 0.5f ? Over({0, 0, 0, 0.35f}, tile) : tile;
        Colour base = Opaque(p.R / 255.0f, p.G / 255.0f, p.B / 255.0f);
        float light = 1.05f + 0.45f * (-fx - fy);
        Colour diamond = Scale(base, r > 0.36f ? light * 0.78f : light);
        float spot = std::hypot(fx + 0.16f, fy + 0.16f);
        if (spot < 0.12f) diamond = Over({0.8f, 0.8f, 0.8f, 0.8f}, diamond);
        else if (spot < 0.17f) diamond = Over({0.25f, 0.25f, 0.25f, 0.25f}, diamond);
        return diamond;
    }

    const content::Raster& picture_;
    bool detailed_ = true;
    int side_ = 1;
    float left_ = 0, top_ = 0; // the picture cell at the grid's top left corner
};

content::Raster Paint(const content::Raster& picture, int size) {
    IconPainter painter(picture, size);
    content::Raster icon(size, size);
    // More samples a pixel where a diamond is only a pixel or two across.
    const int samples = size <= 64 ? 8 : 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Colour sum;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    Colour c = painter.At((float(x) + (float(sx) + 0.5f) / samples) / float(size),
                                          (float(y) + (float(sy) + 0.5f) / samples) / float(size));
                    sum = {sum.R + c.R, sum.G + c.G, sum.B + c.B, sum.A + c.A};
                }
            float n = float(samples * samples), a = sum.A / n;
            auto channel = [&](float premultiplied) {
                return std::uint8_t(std::lround(a > 0 ? std::clamp(premultiplied / n / a, 0.0f, 1.0f) * 255 : 0));
            };
            icon.At(x, y) = {channel(sum.R), channel(sum.G), channel(sum.B), std::uint8_t(std::lround(a * 255))};
        }
    return icon;
}

int Run(const Args& args) {
    std::vector<std::string> paths;
    int size = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--size") {
            if (!TakeNumber(args, i, size, 16, 1024)) return 2;
        } else if (args[i].starts_with("--")) {
            std::fprintf(stderr, "error: unknown option %s\n", args[i].c_str());
            return 2;
        } else paths.push_back(args[i]);
    }
    if (paths.size() != 2 || size == 0) {
        std::fprintf(stderr, "usage: pixelgem-tool icon PICTURE.png OUT.png --size N (16 to 1024)\n");
        return 2;
    }
    auto picture = content::ReadPng(paths[0]);
    if (!picture) {
        std::fprintf(stderr, "error: %s: %s\n", paths[0].c_str(), picture.Message().c_str());
        return 1;
    }
    if (picture->Width == 0 || picture->Height == 0 || picture->Width > 256 || picture->Height > 256) {
        std::fprintf(stderr, "error: %s: an icon is drawn from a picture of 1 to 256 cells a side\n", paths[0].c_str());
        return 1;
    }
    if (auto written = content::WritePng(paths[1], Paint(*picture, size)); !written) {
        std::fprintf(stderr, "error: %s\n", written.Message().c_str());
        return 1;
    }
    return 0;
}

Registration reg{"icon", "PICTURE.png OUT.png --size N  the application icon drawn from a picture", &Run};

} // namespace
} // namespace pg::tool
