// pixelgem-tool icon PICTURE.png OUT.png --size N
// The application icon drawn from one of the game's pictures: its cells as round diamonds, each
// with its highlight, on a rounded tile. The build makes the installed icon sizes with it.
#include "Command.h"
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

class IconPainter {
public:
    explicit IconPainter(const content::Raster& picture) : picture_(picture) {
        side_ = std::max(picture.Width, picture.Height);
    }

    // The colour at (u, v) of the icon, both from 0 to 1, v down.
    Colour At(float u, float v) const {
        // The tile, with a little room around it as icon themes expect.
        float tile = RoundedSquare(u - 0.5f, v - 0.5f, 0.46f, 0.11f);
        if (tile > 0) return {};
        const Colour top = Opaque(1.0f, 0.97f, 0.93f), bottom = Opaque(1.0f, 0.86f, 0.91f);
        Colour out = Mix(top, bottom, v);
        if (tile > -0.012f) out = Opaque(0.93f, 0.45f, 0.62f); // the border
        // The picture in the middle of the tile, a cell per diamond.
        const float area = 0.70f, cell = area / float(side_);
        float x0 = 0.5f - cell * float(picture_.Width) / 2, y0 = 0.5f - cell * float(picture_.Height) / 2;
        float cx = (u - x0) / cell, cy = (v - y0) / cell;
        if (cx < 0 || cy < 0 || cx >= float(picture_.Width) || cy >= float(picture_.Height)) return out;
        const content::Rgba& p = picture_.At(int(cx), int(cy));
        float fx = cx - std::floor(cx) - 0.5f, fy = cy - std::floor(cy) - 0.5f;
        float r = std::hypot(fx, fy);
        if (p.A < 128) return out;
        if (r > 0.47f) return r < 0.52f ? Scale(out, 0.93f) : out; // the shadow ring between diamonds
        Colour base = Opaque(p.R / 255.0f, p.G / 255.0f, p.B / 255.0f);
        // Lit from the top left, darker at the rim, a small bright spot.
        float light = 1.0f + 0.28f * (-fx - fy);
        Colour diamond = Scale(base, r > 0.38f ? light * 0.82f : light);
        float spot = std::hypot(fx + 0.17f, fy + 0.17f);
        if (spot < 0.11f) diamond = Over({0.75f, 0.75f, 0.75f, 0.75f}, diamond);
        return diamond;
    }

private:
    const content::Raster& picture_;
    int side_ = 1;
};

content::Raster Paint(const content::Raster& picture, int size) {
    IconPainter painter(picture);
    content::Raster icon(size, size);
    const int samples = 4;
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
        if (args[i] == "--size" && i + 1 < args.size()) size = std::atoi(args[++i].c_str());
        else paths.push_back(args[i]);
    }
    if (paths.size() != 2 || size < 16 || size > 1024) {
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
