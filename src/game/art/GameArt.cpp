#include "game/art/GameArt.h"

#include "engine/render/PaintCanvas.h"
#include "model/PaletteSymbols.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace pg {

namespace {

constexpr float kPi = 3.14159265f;

using namespace paint;

// At 100 pixels per unit a 96-pixel texture becomes a sprite 0.96 units wide. The border is for
// nine-slicing; zero leaves the sprite without fixed edges.
SpritePtr MakeSprite(TexturePtr t, Vec4 border = {0, 0, 0, 0}, float ppu = 100) {
    auto s = Sprite::FromTexture(std::move(t), ppu);
    s->Border = border;
    return s;
}

// A brilliant seen from above: a ring of crown facets around a table, each facet its own grey, so
// a tint gives a faceted gem; `model` turns and shades the cut differently.
TexturePtr DrawDiamond(int model, int S = 96) {
    Canvas c(S, S);
    const float cx = S / 2.0f, cy = S / 2.0f, R = S * 0.46f, r = R * 0.52f;
    const int n = 8;
    // Odd models turn by half a facet (22.5°) and each step adds 0.09 radians (about 5°), so the
    // four models start at roughly 0°, 28°, 10° and 38°.
    const float turn = kPi / 8 * float(model % 2) + 0.09f * float(model);
    std::vector<Vec2> outer, inner;
    for (int i = 0; i < n; ++i) {
        float a = turn + 2 * kPi * float(i) / n;
        outer.push_back({cx + R * std::cos(a), cy + R * std::sin(a)});
        // The inner corners sit half a step past the outer ones, so the two rings interlock and
        // triangles fill the space between them.
        float b = a + kPi / n;
        inner.push_back({cx + r * std::cos(b), cy + r * std::sin(b)});
    }
    // Light from the upper left.
    const Vec2 light = glm::normalize(Vec2(-0.6f, 0.8f));
    // Flat shading by direction: a facet whose middle lies towards the light gains up to 0.32, and
    // one on the far side loses as much. A base of 0.58 therefore ranges from 0.26 to 0.90.
    auto shade = [&](Vec2 mid, float base) {
        Vec2 d = glm::normalize(mid - Vec2(cx, cy));
        float l = base + 0.32f * glm::dot(d, light);
        return Color(l, l, l, 1);
    };
    for (int i = 0; i < n; ++i) {
        Vec2 o0 = outer[std::size_t(i)], o1 = outer[std::size_t((i + 1) % n)];
        // Adding n before the remainder keeps the index from going negative: for i = 0 the
        // previous inner corner is 7.
        Vec2 in0 = inner[std::size_t((i + n - 1) % n)], in1 = inner[std::size_t(i)];
        // Two triangles per crown segment: star facet and kite.
        std::vector<Vec2> kite{o0, o1, in1};
        std::vector<Vec2> star{o0, in1, in0};
        // The remainders vary the base grey from facet to facet (0.70, 0.75 or 0.80 here, 0.58 or
        // 0.64 for the other triangle), so neighbours stay distinct even where the light falls on
        // them alike. Adding the model shifts the pattern between cuts.
        Color k1 = shade((o0 + o1 + in1) / 3.0f, 0.70f + 0.05f * float((i + model) % 3));
        Color k2 = shade((o0 + in1 + in0) / 3.0f, 0.58f + 0.06f * float((i * 3 + model) % 2));
        c.Shape([&](float x, float y) { return Polygon(x, y, kite); }, k1);
        c.Shape([&](float x, float y) { return Polygon(x, y, star); }, k2);
    }
    // The table.
    std::vector<Vec2> table(inner.begin(), inner.end());
    c.Shape([&](float x, float y) { return Polygon(x, y, table); },
            [&](float x, float y) {
                // The table is shaded smoothly: 0.86 in the middle, 0.98 at distance r towards the
                // light and 0.74 at the same distance away from it.
                float t = 0.86f + 0.12f * ((x - cx) * light.x + (y - cy) * light.y) / r;
                return Color(t, t, t, 1);
            });
    // Facet edges, slightly lighter.
    for (int i = 0; i < n; ++i) {
        Vec2 a = outer[std::size_t(i)], b = inner[std::size_t(i)], d = inner[std::size_t((i + n - 1) % n)];
        // Three edges for each outer corner: to the inner corners on either side of it, and from
        // one inner corner to the next, which outlines the table. The pair is copied into the
        // lambda by name because C++17 does not let a lambda capture structured bindings directly.
        for (auto [p, q] : {std::pair{a, b}, std::pair{a, d}, std::pair{b, inner[std::size_t((i + 1) % n)]}})
            c.Shape([&, p = p, q = q](float x, float y) { return Segment(x, y, p.x, p.y, q.x, q.y, 0.5f); }, Color(1, 1, 1, 0.35f));
    }
    // A darker rim.
    c.Shape([&](float x, float y) {
        float d = Polygon(x, y, outer);
        // Keeps a band 1.6 pixels wide just inside the outline: at d = −1 the result is −0.6
        // (painted), at d = −2 it is 0.4 (left alone).
        return std::max(d, -d - 1.6f);
    }, Color(0.28f, 0.28f, 0.30f, 0.55f));
    return c.ToTexture();
}

// The soft shadow a diamond casts on its cell, below and right of it.
Canvas DrawDiamondShadow(int S) {
    Canvas c(S, S);
    c.Shape([&](float x, float y) { return Circle(x, y, S * 0.53f, S * 0.45f, S * 0.47f); },
            [&](float x, float y) {
                float d = std::hypot(x - S * 0.53f, y - S * 0.45f) / (S * 0.47f);
                return Color(0.15f, 0.1f, 0.2f, 0.45f * std::clamp(1 - d, 0.0f, 1.0f) * 2);
            });
    return c;
}

// A texture read between its texels (straight alpha in, premultiplied out; none outside).
Vec4 SampleBilinear(const Texture& t, float u, float v) {
    const float fx = u - 0.5f, fy = v - 0.5f;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float ax = fx - float(x0), ay = fy - float(y0);
    Vec4 sum(0);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const int x = x0 + i, y = y0 + j;
            if (x < 0 || y < 0 || x >= t.Width() || y >= t.Height()) continue;
            const Color c = t.GetPixel(x, y);
            const float w = (i ? ax : 1 - ax) * (j ? ay : 1 - ay);
            sum += Vec4(c.r * c.a, c.g * c.a, c.b * c.a, c.a) * w;
        }
    return sum;
}

// Blends `gem` (S × S) into the canvas turned by `degrees` about the middle and shrunk to `size`.
void BlendTurned(Canvas& c, const Texture& gem, float degrees, float size) {
    const float a = degrees * kPi / 180.0f, cs = std::cos(a), sn = std::sin(a);
    const float h = float(c.W) / 2.0f, k = float(gem.Width()) / float(c.W);
    for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) {
            // Back from the canvas pixel to the gem's texel: unturn, then unshrink.
            const float dx = float(x) + 0.5f - h, dy = float(y) + 0.5f - h;
            const float u = (cs * dx + sn * dy) / size + h, v = (-sn * dx + cs * dy) / size + h;
            const Vec4 p = SampleBilinear(gem, u * k, v * k);
            if (p.a > 0.002f) c.Blend(x, y, Color(p.r / p.a, p.g / p.a, p.b / p.a, 1), p.a);
        }
}

// The gem for cells seen small: an octagon shaded from a light upper left to a darker lower right
// with one bright spot and a soft shadow; facets would only turn into noise at a dozen pixels.
TexturePtr DrawSmallDiamond(int S) {
    Canvas c(S, S);
    const float h = S / 2.0f, R = S * 0.42f;
    std::vector<Vec2> gem;
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5° puts flat sides at the top, bottom, left and right, which follow the
        // pixel rows and columns at small sizes.
        const float a = kPi / 8 + 2 * kPi * float(i) / 8;
        gem.push_back({h + R * std::cos(a), h + R * std::sin(a)});
    }
    const Vec2 light = glm::normalize(Vec2(-0.6f, 0.8f));
    c.Shape([&](float x, float y) { return Circle(x, y, h + S * 0.05f, h - S * 0.07f, R); },
            [&](float x, float y) {
                float d = std::hypot(x - h - S * 0.05f, y - h + S * 0.07f) / R;
                // The fade starts from 1.2, so the alpha holds at 0.4 over the inner fifth of the
                // radius and is still 0.08 at the edge; most of the shadow is then covered by the
                // gem.
                return Color(0.15f, 0.1f, 0.2f, 0.4f * std::clamp(1.2f - d, 0.0f, 1.0f));
            });
    c.Shape([&](float x, float y) { return Polygon(x, y, gem); },
            [&](float x, float y) {
                const float t = glm::dot(Vec2(x - h, y - h) / R, light);
                // From 0.58 on the side away from the light to 0.98 on the side facing it.
                const float l = std::clamp(0.78f + 0.2f * t, 0.0f, 1.0f);
                return Color(l, l, l, 1);
            });
    c.Shape([&](float x, float y) {
        const float d = Polygon(x, y, gem);
        // The rim scales with the texture: 6% of the side, about 2 pixels at S = 32.
        return std::max(d, -d - S * 0.06f);
    }, Color(0.3f, 0.3f, 0.34f, 0.5f));
    const float gx = h - R * 0.35f, gy = h + R * 0.35f, gr = S * 0.09f;
    c.Shape([&](float x, float y) { return Circle(x, y, gx, gy, gr); },
            [&](float x, float y) {
                float d = std::hypot(x - gx, y - gy) / gr;
                return Color(1, 1, 1, std::clamp(1.0f - d * 0.6f, 0.0f, 1.0f));
            });
    return c.ToTexture();
}

// Every look of the diamonds on the board in one texture, `S` pixels each with a clear gutter
// around (see GameArt::DiamondLook; a look's shine is the glint's, drawn over it): large, from
// the faceted models; small, from the plain gem with its own spot.
struct DiamondAtlas {
    TexturePtr Texture;
    std::vector<Rect> Looks;
};

DiamondAtlas DrawDiamondAtlas(int S, bool small, const std::array<SpritePtr, GameArt::DiamondModels>& models) {
    constexpr int gutter = 2, columns = GameArt::DiamondTurns;
    const int pitch = S + 2 * gutter;
    Canvas atlas(pitch * columns, pitch * GameArt::DiamondModels);
    DiamondAtlas out;
    out.Looks.resize(std::size_t(GameArt::DiamondModels * GameArt::DiamondTurns * GameArt::DiamondShines));
    const Canvas shadow = DrawDiamondShadow(S);
    const TexturePtr plain = small ? DrawSmallDiamond(S) : nullptr;
    const Vec2 size(float(atlas.W), float(atlas.H));
    for (int model = 0; model < GameArt::DiamondModels; ++model)
        for (int turn = 0; turn < GameArt::DiamondTurns; ++turn) {
            const float degrees = (float(turn) - float(GameArt::DiamondTurns / 2)) * GameArt::DiamondTurnStep;
            Canvas c(S, S);
            if (small) {
                // A gem seen small: its shadow and spot turn with it (a pixel at most).
                BlendTurned(c, *plain, degrees + 6.0f * float(model), 1.0f);
            } else {
                // The shadow stays where the light puts it; the gem turns.
                c.px = shadow.px;
                BlendTurned(c, *models[std::size_t(model)]->Texture, degrees, 0.9f);
            }
            const int ox = turn * pitch + gutter, oy = model * pitch + gutter;
            for (int y = 0; y < S; ++y)
                std::copy_n(&c.px[std::size_t(y * S * 4)], S * 4, &atlas.px[std::size_t(((oy + y) * atlas.W + ox) * 4)]);
            const Rect cell{Vec2(float(ox), float(oy)) / size, Vec2(float(ox + S), float(oy + S)) / size};
            for (int shine = 0; shine < GameArt::DiamondShines; ++shine)
                out.Looks[std::size_t(GameArt::DiamondLookIndex(model, turn, shine))] = cell;
        }
    out.Texture = atlas.ToTexture();
    return out;
}

// The glints laid over the diamonds, untinted, one a shine side by side: a soft spot and, on
// the smoother materials, a four-pointed sparkle. Each covers GameArt::GlintArea of its diamond.
DiamondAtlas DrawGlints(const std::vector<Rect>& looksFor) {
    constexpr int G = 40, gutter = 2, pitch = G + 2 * gutter;
    Canvas atlas(pitch * GameArt::DiamondShines, pitch);
    const float cell = float(G) / GameArt::GlintArea.Width(); // glint pixels a diamond's width
    std::vector<Rect> cells;
    for (int shine = 0; shine < GameArt::DiamondShines; ++shine) {
        const float t = float(shine) / float(GameArt::DiamondShines - 1);
        const float cx = float(shine * pitch + gutter) + G / 2.0f, cy = float(gutter) + G / 2.0f;
        const float r = cell * (0.06f + 0.035f * t), peak = 0.45f + 0.5f * t;
        atlas.Shape([&](float x, float y) { return Circle(x, y, cx, cy, r); },
                    [&](float x, float y) {
                        const float d = std::hypot(x - cx, y - cy) / r;
                        return Color(1, 1, 1, std::clamp(peak * (1 - d * 0.85f), 0.0f, 1.0f));
                    });
        if (shine > 0) {
            const float len = cell * (0.05f + 0.1f * t), alpha = 0.3f + 0.6f * t;
            for (auto [dx, dy] : {std::pair{1.0f, 0.0f}, std::pair{0.0f, 1.0f}})
                atlas.Shape([&, dx = dx, dy = dy](float x, float y) {
                    return Segment(x, y, cx - dx * len, cy - dy * len, cx + dx * len, cy + dy * len, 0.6f + 0.5f * t);
                }, Color(1, 1, 1, alpha));
        }
        const Vec2 size(float(atlas.W), float(atlas.H));
        cells.push_back({Vec2(float(shine * pitch + gutter), float(gutter)) / size,
                         Vec2(float(shine * pitch + gutter + G), float(gutter + G)) / size});
    }
    DiamondAtlas out;
    out.Texture = atlas.ToTexture();
    out.Looks.resize(looksFor.size());
    for (std::size_t i = 0; i < looksFor.size(); ++i) out.Looks[i] = cells[i % std::size_t(GameArt::DiamondShines)];
    return out;
}

TexturePtr DrawGlint() {
    const int S = 96;
    Canvas c(S, S);
    // Soft spot and a four-pointed sparkle, upper left of the gem.
    const float gx = S * 0.36f, gy = S * 0.64f;
    // The radius, like the sparkle's size below, is in fixed pixels and fits the 96-pixel side;
    // changing S alone would move the glint without scaling it.
    c.Shape([&](float x, float y) { return Circle(x, y, gx, gy, 9); },
            [&](float x, float y) {
                float d = std::hypot(x - gx, y - gy) / 9;
                return Color(1, 1, 1, std::clamp(0.9f - d * 0.8f, 0.0f, 1.0f));
            });
    // Each stroke runs 15 pixels both ways from the spot, so two of them make four points.
    for (auto [dx, dy, len] : {std::tuple{1.0f, 0.0f, 15.0f}, std::tuple{0.0f, 1.0f, 15.0f}})
        c.Shape([&, dx = dx, dy = dy, len = len](float x, float y) { return Segment(x, y, gx - dx * len, gy - dy * len, gx + dx * len, gy + dy * len, 1.1f); },
                Color(1, 1, 1, 0.9f));
    return c.ToTexture();
}

// A round spot that fades outwards. `softness` is the share of the radius over which it fades and
// must be above zero, since it is a divisor; `S` must be above 2 to leave a radius.
TexturePtr DrawBlob(int S, float softness, Color colour) {
    Canvas c(S, S);
    const float h = S / 2.0f;
    c.Shape([&](float x, float y) { return Circle(x, y, h, h, h - 1); },
            [&](float x, float y) {
                float d = std::hypot(x - h, y - h) / (h - 1);
                float a = std::clamp((1 - d) / softness, 0.0f, 1.0f);
                // Squaring the fade makes it settle gently to nothing. With softness 0.8, a point
                // at 0.6 of the radius has a = 0.5 and keeps a quarter of the colour's alpha.
                return Color(colour.r, colour.g, colour.b, colour.a * a * a);
            });
    return c.ToTexture();
}

TexturePtr DrawFilm(bool zoomIn) {
    const int S = 64;
    Canvas c(S, S);
    // A constant negative distance puts the whole canvas inside the shape, so the film has no
    // edge.
    c.Shape([](float, float) { return -1.0f; },
            [&](float x, float y) {
                // Frosted plastic with a diagonal sheen; the zoomed-in film is clearer.
                float stripe = 0.5f + 0.5f * std::sin((x + y) * 2 * kPi / 32);
                float base = zoomIn ? 0.55f : 0.86f;
                float a = base + 0.08f * stripe;
                float l = 0.93f + 0.07f * stripe;
                // The resulting alpha lies between about 0.19 and 0.22 for the zoomed-in film and
                // between 0.43 and 0.47 for the other.
                return Color(l, l, 1.0f, a * (zoomIn ? 0.35f : 0.5f));
            });
    auto t = c.ToTexture();
    return t;
}

TexturePtr DrawFrame(int S, float radius, float width) {
    Canvas c(S, S);
    const float h = S / 2.0f;
    c.Shape([&](float x, float y) {
        float d = RoundRect(x, y, h, h, h - 1, h - 1, radius);
        // The line grows inwards from the outline, so `width` can change without the shape running
        // off the canvas.
        return std::max(d, -d - width);
    }, colors::White);
    return c.ToTexture();
}

TexturePtr DrawRoundedBox(int S, float radius) {
    Canvas c(S, S);
    const float h = S / 2.0f;
    c.Shape([&](float x, float y) { return RoundRect(x, y, h, h, h - 1, h - 1, radius); }, colors::White);
    return c.ToTexture();
}

// One shape for two uses: `ring` above zero leaves a band that many pixels wide, and zero fills
// the disc. With S = 128 and ring 8 the band runs from radius 54.5 to 62.5.
TexturePtr DrawCircle(int S, float ring) {
    Canvas c(S, S);
    const float h = S / 2.0f;
    c.Shape([&](float x, float y) {
        float d = Circle(x, y, h, h, h - 1.5f);
        return ring > 0 ? std::max(d, -d - ring) : d;
    }, colors::White);
    return c.ToTexture();
}

TexturePtr DrawCheck() {
    const int S = 96;
    Canvas c(S, S);
    c.Shape([](float x, float y) {
        // Both strokes share the point (40, 30), and their round ends merge there into a smooth
        // corner. The last argument is half the stroke's thickness.
        return std::min(Segment(x, y, 22, 50, 40, 30, 7), Segment(x, y, 40, 30, 74, 68, 7));
    }, colors::White);
    return c.ToTexture();
}

TexturePtr DrawStar(int S) {
    Canvas c(S, S);
    const float h = S / 2.0f;
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        float a = kPi / 2 + kPi * float(i) / 5;
        // Even points are tips and odd ones notches, beginning with a tip straight up. At S = 64
        // the tips are 30 pixels from the centre and the notches 13.5.
        float r = (i % 2 == 0) ? h - 2 : (h - 2) * 0.45f;
        pts.push_back({h + r * std::cos(a), h + r * std::sin(a)});
    }
    c.Shape([&](float x, float y) {
        // Not convex: inside if inside any of the five triangles from the centre.
        float best = 1e9f;
        for (int i = 0; i < 10; ++i) {
            std::vector<Vec2> tri{Vec2(h, h), pts[std::size_t(i)], pts[std::size_t((i + 1) % 10)]};
            best = std::min(best, Polygon(x, y, tri));
        }
        return best;
    }, colors::White);
    return c.ToTexture();
}

// A pointing hand: a rounded palm with a raised index finger, outlined.
TexturePtr DrawHand() {
    const int S = 128;
    Canvas c(S, S);
    // The distance to the nearest part, so palm, fingers and thumb become one silhouette without
    // inner lines.
    auto hand = [](float x, float y) {
        float palm = RoundRect(x, y, 66, 44, 28, 26, 16);
        float finger = Segment(x, y, 52, 60, 52, 112, 11);
        float f2 = Segment(x, y, 70, 60, 72, 78, 10);
        float f3 = Segment(x, y, 86, 54, 88, 70, 9.5f);
        float thumb = Segment(x, y, 40, 40, 28, 58, 9);
        return std::min({palm, finger, f2, f3, thumb});
    };
    // Taking 4 from the distance grows the whole hand by 4 pixels. Painted first, it shows only as
    // an outline once the hand itself covers its middle.
    c.Shape([&](float x, float y) { return hand(x, y) - 4; }, Color(0.25f, 0.16f, 0.35f, 1));
    c.Shape(hand, [](float x, float y) {
        // Lightness rises from 0.84 at the lower left to 0.99 at the upper right; the smaller
        // green and blue shares make it warm.
        float l = 0.96f - 0.12f * (1 - y / 128.0f) + 0.03f * (x / 128.0f);
        return Color(l, l * 0.86f, l * 0.74f, 1);
    });
    return c.ToTexture();
}

// The congratulation ribbon: a violet band with a glossy top, its two tails folded behind it.
TexturePtr DrawRibbon() {
    const int W = 840, H = 240;
    Canvas c(W, H);
    const Color tail(0.40f, 0.24f, 0.78f, 1), fold(0.24f, 0.12f, 0.50f, 1), rim(0.30f, 0.16f, 0.62f, 1);
    for (int side = 0; side < 2; ++side) {
        // Mirrors x for the right-hand side, so both tails come from one set of coordinates.
        auto mx = [&](float x) { return side == 0 ? x : float(W) - x; };
        // The tail, with a notch cut into its outer end (two convex halves).
        std::vector<Vec2> upper{{mx(4), 150}, {mx(60), 104}, {mx(150), 104}, {mx(150), 150}};
        std::vector<Vec2> lower{{mx(60), 104}, {mx(4), 58}, {mx(150), 58}, {mx(150), 104}};
        // Mirroring turns a counterclockwise outline clockwise, so the right side's points are
        // reversed to restore the order. The fold is listed clockwise, which is why there the left
        // side is reversed instead.
        if (side == 1) {
            std::reverse(upper.begin(), upper.end());
            std::reverse(lower.begin(), lower.end());
        }
        c.Shape([&](float x, float y) { return std::min(Polygon(x, y, upper), Polygon(x, y, lower)); }, tail);
        // The fold where the tail goes behind the band.
        std::vector<Vec2> f{{mx(110), 58}, {mx(150), 58}, {mx(150), 30}};
        if (side == 0) std::reverse(f.begin(), f.end());
        c.Shape([&](float x, float y) { return Polygon(x, y, f); }, fold);
    }
    // Soft shadow, then the band with its rim and gloss.
    c.Shape([&](float x, float y) { return RoundRect(x, y, W / 2.0f, 126, 338, 96, 40) - 4; },
            [&](float x, float y) {
                float d = RoundRect(x, y, W / 2.0f, 126, 338, 96, 40);
                return Color(0.2f, 0.1f, 0.4f, 0.25f * std::clamp(-d / 8 + 0.5f, 0.0f, 1.0f));
            });
    c.Shape([&](float x, float y) { return RoundRect(x, y, W / 2.0f, 134, 332, 96, 36); }, rim);
    c.Shape([&](float x, float y) { return RoundRect(x, y, W / 2.0f, 136, 324, 88, 30); },
            [&](float, float y) {
                // 48 and 224 are the bottom and top of the band's face (136 ± 88), so t runs from
                // 0 to 1 over exactly its height.
                float t = std::clamp((y - 48) / 176.0f, 0.0f, 1.0f);
                return Color(0.50f + 0.18f * t, 0.32f + 0.18f * t, 0.92f + 0.06f * t, 1);
            });
    c.Shape([&](float x, float y) { return RoundRect(x, y, W / 2.0f, 186, 308, 30, 24); }, Color(1, 1, 1, 0.16f));
    return c.ToTexture();
}

// Digits as strokes: thick, round-ended lines on a 64-pixel cell, in white with a dark outline so
// they read on light and dark cells alike.
Canvas DrawDigitCanvas(int cell) {
    Canvas c(cell * 10, cell);
    const float s = float(cell) / 64.0f;
    using Path = std::vector<Vec2>;
    auto arc = [](float cx, float cy, float rx, float ry, float a0, float a1, int steps) {
        Path p;
        for (int i = 0; i <= steps; ++i) {
            float a = a0 + (a1 - a0) * float(i) / float(steps);
            p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
        }
        return p;
    };
    std::vector<std::vector<Path>> glyphs(10);
    glyphs[0] = {arc(32, 32, 13, 21, 0, 2 * kPi, 28)};
    glyphs[1] = {{{24, 45}, {34, 53}, {34, 11}}, {{24, 11}, {44, 11}}};
    glyphs[2] = {[&] {
        Path p = arc(32, 40, 13, 12, kPi * 0.95f, -kPi * 0.2f, 14);
        p.push_back({20, 11});
        p.push_back({45, 11});
        return p;
    }()};
    glyphs[3] = {arc(31, 41, 12, 11, kPi * 0.85f, -kPi * 0.5f, 12), arc(31, 21, 13, 11, kPi * 0.5f, -kPi * 0.85f, 12)};
    glyphs[4] = {{{39, 11}, {39, 53}, {18, 24}, {47, 24}}};
    glyphs[5] = {[&] {
        Path p{{44, 53}, {23, 53}, {21, 34}};
        Path a = arc(32, 23, 13, 12, kPi * 0.75f, -kPi * 0.8f, 14);
        p.insert(p.end(), a.begin(), a.end());
        return p;
    }()};
    glyphs[6] = {[&] {
        Path p = arc(36, 38, 16, 18, kPi * 0.35f, kPi * 1.0f, 8);
        Path a = arc(32, 23, 13, 12, kPi, -kPi, 24);
        p.insert(p.end(), a.begin(), a.end());
        return p;
    }()};
    glyphs[7] = {{{19, 53}, {45, 53}, {28, 11}}};
    glyphs[8] = {arc(32, 42, 11, 10, 0, 2 * kPi, 22), arc(32, 21, 13, 11, 0, 2 * kPi, 24)};
    glyphs[9] = {[&] {
        Path p = arc(32, 41, 13, 12, -kPi, kPi, 24);
        Path a = arc(28, 26, 16, 18, 0, -kPi * 0.65f, 8);
        p.insert(p.end(), a.begin(), a.end());
        return p;
    }()};
    for (int d = 0; d < 10; ++d) {
        const float ox = float(d * cell);
        auto dist = [&](float x, float y) {
            float best = 1e9f;
            for (const Path& path : glyphs[std::size_t(d)])
                for (std::size_t i = 0; i + 1 < path.size(); ++i)
                    best = std::min(best, Segment(x, y, ox + path[i].x * s, path[i].y * s, ox + path[i + 1].x * s,
                                                  path[i + 1].y * s, 0));
            return best;
        };
        c.Shape([&](float x, float y) { return dist(x, y) - 7.5f * s; }, Color(0.1f, 0.08f, 0.16f, 0.85f));
        c.Shape([&](float x, float y) { return dist(x, y) - 4.2f * s; }, colors::White);
    }
    return c;
}

TexturePtr DrawDigits(int cell) { return DrawDigitCanvas(cell).ToTexture(); }

// Signed distance to a simple polygon (any winding, convex or not): negative inside.
float OutlineDistance(float x, float y, const std::vector<Vec2>& pts) {
    float best = 1e9f;
    bool inside = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Vec2 a = pts[i], b = pts[j];
        best = std::min(best, Segment(x, y, a.x, a.y, b.x, b.y, 0));
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -best : best;
}

// One palette symbol (or, for SymbolPipGlyph, the pip) on a cell of its own, white with the
// digits' dark outline: the shape fills 48 of the cell's 64 pixels.
Canvas DrawSymbolGlyph(int glyph, int cell) {
    Canvas c(cell, cell);
    const float s = float(cell) / 64.0f, half = float(cell) / 2, scale = 24 * s;
    const float edge = 3.3f * s;
    std::function<float(float, float)> ink;
    if (glyph == SymbolPipGlyph) {
        ink = [=](float x, float y) { return Circle(x, y, half, half, 12 * s); };
    } else {
        const int shape = glyph / SymbolFills;
        const auto fill = SymbolFill(glyph % SymbolFills);
        std::vector<Vec2> pts;
        for (const SymbolPoint& p : SymbolOutline(shape)) pts.push_back({half + p.X * scale, half + p.Y * scale});
        const SymbolPoint centre = SymbolCentre(shape);
        const float cx = half + centre.X * scale, cy = half + centre.Y * scale;
        // The shape's distance once per pixel: the outline and the fill both read it.
        std::vector<float> d(std::size_t(cell) * std::size_t(cell));
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                d[std::size_t(y) * std::size_t(cell) + std::size_t(x)] = OutlineDistance(float(x) + 0.5f, float(y) + 0.5f, pts);
        auto at = [d, cell](float x, float y) {
            const int ix = std::clamp(int(x), 0, cell - 1), iy = std::clamp(int(y), 0, cell - 1);
            return d[std::size_t(iy) * std::size_t(cell) + std::size_t(ix)];
        };
        const float ring = 6.5f * s;
        switch (fill) {
        case SymbolFill::Solid: ink = at; break;
        case SymbolFill::Outline: ink = [=](float x, float y) { float v = at(x, y); return std::max(v, -v - ring); }; break;
        case SymbolFill::Dot:
            ink = [=](float x, float y) {
                float v = at(x, y);
                return std::min(std::max(v, -v - ring), Circle(x, y, cx, cy, 6.5f * s));
            };
            break;
        case SymbolFill::Half:
            ink = [=](float x, float y) {
                float v = at(x, y);
                return std::min(std::max(v, -v - ring), std::max(v, y - cy));
            };
            break;
        }
    }
    c.Shape([&](float x, float y) { return ink(x, y) - edge; }, Color(0.1f, 0.08f, 0.16f, 0.85f));
    c.Shape(ink, colors::White);
    return c;
}

// The digits as in DrawDigits along the bottom row, the symbols in rows above them.
TexturePtr DrawGlyphs(int cell, int columns) {
    const int rows = 1 + (SymbolGlyphs + columns - 1) / columns;
    Canvas atlas(cell * columns, cell * rows);
    auto put = [&](const Canvas& from, int x0, int y0) {
        for (int y = 0; y < from.H; ++y)
            std::copy_n(&from.px[std::size_t(y * from.W * 4)], std::size_t(from.W * 4),
                        &atlas.px[std::size_t(((y0 + y) * atlas.W + x0) * 4)]);
    };
    put(DrawDigitCanvas(cell), 0, 0);
    for (int g = 0; g < SymbolGlyphs; ++g) put(DrawSymbolGlyph(g, cell), (g % columns) * cell, (1 + g / columns) * cell);
    return atlas.ToTexture();
}

// Icons for the tool buttons and the zoom button, white on transparent.
TexturePtr DrawToolIcon(int kind) {
    const int S = 96;
    Canvas c(S, S);
    auto gem = [&](float cx, float cy, float r) {
        std::vector<Vec2> pts;
        for (int i = 0; i < 6; ++i) pts.push_back({cx + r * std::cos(kPi / 6 + kPi * float(i) / 3), cy + r * std::sin(kPi / 6 + kPi * float(i) / 3)});
        c.Shape([&](float x, float y) { return Polygon(x, y, pts); }, colors::White);
    };
    switch (kind) {
    case 0: gem(48, 48, 22); break;
    case 1: for (int i = -1; i <= 1; ++i) gem(48 + 26.0f * float(i), 48, 12); break;
    case 2: for (int i = -1; i <= 1; ++i) gem(48, 48 + 26.0f * float(i), 12); break;
    case 3: // zoom in: magnifier with plus
    case 4: // zoom out: magnifier with minus
        // The lens sits near the middle and the short handle balances it, so the glyph looks
        // centred on a round button (its weight, not its corner-to-corner box, is at the centre).
        c.Shape([](float x, float y) {
            float d = Circle(x, y, 45, 51, 21);
            return std::min(std::max(d, -d - 7), Segment(x, y, 60, 36, 72, 24, 6));
        }, colors::White);
        c.Shape([](float x, float y) { return Segment(x, y, 35.5f, 51, 54.5f, 51, 3.5f); }, colors::White);
        if (kind == 3) c.Shape([](float x, float y) { return Segment(x, y, 45, 41.5f, 45, 60.5f, 3.5f); }, colors::White);
        break;
    case 5: // back arrow
        c.Shape([](float x, float y) {
            return std::min({Segment(x, y, 28, 48, 70, 48, 6), Segment(x, y, 28, 48, 46, 66, 6), Segment(x, y, 28, 48, 46, 30, 6)});
        }, colors::White);
        break;
    case 6: // hint: a light bulb with its screw base
        c.Shape([](float x, float y) {
            return std::min({Circle(x, y, 48, 56, 21), Segment(x, y, 48, 44, 48, 33, 9), Segment(x, y, 40, 24, 56, 24, 3.5f)});
        }, colors::White);
        break;
    case 7: // undo: an arrow turning back over the top, its head at the left
        c.Shape([](float x, float y) {
            const float cx = 52, cy = 42, r = 20;
            // The arc from the bottom round by the right and the top to the left.
            const float arc = (x >= cx || y >= cy) ? std::abs(std::hypot(x - cx, y - cy) - r) - 3.5f : 1e9f;
            const float tail = Segment(x, y, cx, cy - r, cx - 6, cy - r, 3.5f);
            const float head = std::min({Segment(x, y, cx - r, cy, cx - r, cy - 12, 3.5f),
                                         Segment(x, y, cx - r, cy - 12, cx - r - 11, cy + 1, 3.5f),
                                         Segment(x, y, cx - r, cy - 12, cx - r + 11, cy + 1, 3.5f)});
            return std::min({arc, tail, head});
        }, colors::White);
        break;
    }
    return c.ToTexture();
}

} // namespace

int GameArt::DiamondLookIndex(int model, int turn, int shine) {
    model = std::clamp(model, 0, DiamondModels - 1);
    turn = std::clamp(turn, 0, DiamondTurns - 1);
    shine = std::clamp(shine, 0, DiamondShines - 1);
    return (model * DiamondTurns + turn) * DiamondShines + shine;
}

int GameArt::DiamondLook(int model, float yaw, float smoothness) {
    const int turn = int(std::lround(yaw / DiamondTurnStep)) + DiamondTurns / 2;
    // The materials' smoothness runs from 0.4 (dark colours) to 0.8 (light ones).
    const int shine = int(std::lround((smoothness - 0.4f) / 0.4f * float(DiamondShines - 1)));
    return DiamondLookIndex(model, std::isfinite(yaw) ? turn : DiamondTurns / 2, std::isfinite(smoothness) ? shine : 0);
}

// Each call makes a new sprite that shares the one atlas texture. `d` must be 0 to 9 and is not
// checked; digit 7 begins at x = 448.
SpritePtr GameArt::Digit(int d) const {
    auto s = std::make_shared<Sprite>();
    s->Texture = Digits;
    s->Region = Rect::FromPositionSize({float(d * DigitCell), 0}, {float(DigitCell), float(DigitCell)});
    s->PixelsPerUnit = 100;
    return s;
}

pg::Rect GlyphArt::SymbolRegion(int glyph) const {
    const int g = std::clamp(glyph, 0, SymbolGlyphs - 1);
    return Rect::FromPositionSize({float(g % Columns * Cell), float((1 + g / Columns) * Cell)},
                                  {float(Cell), float(Cell)});
}

SpritePtr GlyphArt::Symbol(int glyph) const {
    auto s = std::make_shared<Sprite>();
    s->Texture = Texture;
    s->Region = SymbolRegion(glyph);
    s->PixelsPerUnit = 100;
    return s;
}

const GlyphArt& GameArt::Glyphs() {
    static const GlyphArt glyphs = [] {
        GlyphArt g;
        g.Texture = DrawGlyphs(g.Cell, g.Columns);
        return g;
    }();
    return glyphs;
}

const GameArt& GameArt::Get() {
    static const GameArt art = [] {
        GameArt a;
        for (int m = 0; m < DiamondModels; ++m) a.Diamond[std::size_t(m)] = MakeSprite(DrawDiamond(m));
        a.DiamondFlat = MakeSprite(DrawSmallDiamond(32));
        DiamondAtlas large = DrawDiamondAtlas(96, false, a.Diamond), small = DrawDiamondAtlas(32, true, a.Diamond);
        DiamondAtlas glints = DrawGlints(large.Looks);
        a.Diamonds = MakeSprite(large.Texture);
        a.DiamondsSmall = MakeSprite(small.Texture);
        a.DiamondLooks = std::move(large.Looks);
        a.DiamondGlints = MakeSprite(glints.Texture);
        a.DiamondGlintLooks = std::move(glints.Looks);
        a.Glint = MakeSprite(DrawGlint());
        a.Shadow = MakeSprite(DrawBlob(64, 0.8f, Color(0.1f, 0.05f, 0.2f, 0.55f)));
        a.FilmZoomOut = MakeSprite(DrawFilm(false));
        a.FilmZoomIn = MakeSprite(DrawFilm(true));
        a.Frame = MakeSprite(DrawFrame(64, 14, 5), {20, 20, 20, 20});
        a.Round = MakeSprite(DrawCircle(96, 0));
        a.RoundedBox = MakeSprite(DrawRoundedBox(64, 22), {24, 24, 24, 24});
        a.Check = MakeSprite(DrawCheck());
        a.Ring = MakeSprite(DrawCircle(128, 8));
        a.Hand = MakeSprite(DrawHand());
        a.Ribbon = MakeSprite(DrawRibbon());
        a.Spark = MakeSprite(DrawBlob(32, 0.6f, colors::White));
        a.Star = MakeSprite(DrawStar(64));
        a.Highlight = MakeSprite(DrawRoundedBox(32, 8));
        a.ToolSingle = MakeSprite(DrawToolIcon(0));
        a.ToolRow = MakeSprite(DrawToolIcon(1));
        a.ToolColumn = MakeSprite(DrawToolIcon(2));
        a.ZoomIn = MakeSprite(DrawToolIcon(3));
        a.ZoomOut = MakeSprite(DrawToolIcon(4));
        a.Back = MakeSprite(DrawToolIcon(5));
        a.Hint = MakeSprite(DrawToolIcon(6));
        a.Undo = MakeSprite(DrawToolIcon(7));
        a.Digits = DrawDigits(a.DigitCell);
        return a;
    }();
    return art;
}

} // namespace pg
