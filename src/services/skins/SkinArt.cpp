/*
 * Paints the sprites of two skins, blue and wood, from distance functions on small canvases. A
 * name is looked up in a table of factories; the factory layers shapes on a Canvas, Make turns
 * that into a sprite with slicing borders, and Sprite keeps the result for later calls. A distance
 * is negative inside a shape, y grows downwards, and later shapes lie over earlier ones. The map
 * of finished sprites has no lock, so calls must not overlap between threads.
 */
#include "services/skins/SkinArt.h"

#include "engine/render/PaintCanvas.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace pg::skinart {
namespace {

using namespace paint;


// Splits 0xRRGGBB into channels from 0 to 1: 0x3c7bff gives 60/255, 123/255 and 255/255, about
// 0.24, 0.48 and 1.
Color Hex(std::uint32_t rgb, float a = 1) {
    return Color(float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float(rgb & 0xff) / 255.0f, a);
}
// Clamping t lets callers pass raw distances or noise sums without overshooting either colour.
Color Mix(Color a, Color b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// The two skins' inks: the main colour, a muted one for normal icons, a light one.
struct Inks {
    Color Main, Muted, Light, Dark;
};
Inks InksOf(bool wood) {
    return wood ? Inks{Hex(0xb4651c), Hex(0xa08366), Hex(0xf5e7cf), Hex(0x593a1d)}
                : Inks{Hex(0x3c7bff), Hex(0x8a94b0), Hex(0xe3ecff), Hex(0x2a3a66)};
}

// The border is the same on all four sides. Left at 0, SkinChangeableSpriteElement shows the
// sprite unsliced.
SpritePtr Make(const Canvas& c, float border = 0) {
    auto s = Sprite::FromTexture(c.ToTexture());
    s->Border = {border, border, border, border};
    return s;
}

// Smooth value noise for wood grain.
float Hash(int x, int y) {
    // Unsigned arithmetic wraps by definition, so large products are harmless and a lattice point
    // gives the same value on each run. The low 16 bits are then scaled to 0 to 1.
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h & 0xffff) / 65535.0f;
}
float Noise(float x, float y) {
    // Floor, not a plain cast: a cast rounds towards zero and would give negative coordinates a
    // fraction below 0.
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - float(ix), fy = y - float(iy);
    // Smoothstep easing: 0.25 becomes 0.0625 * 2.5 = 0.156. The slope is zero at both ends, so no
    // crease shows where two cells meet.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1), d = Hash(ix + 1, iy + 1);
    // Bilinear blend of the four corners, multiplied out. With fx = 1 and fy = 0 it gives b; with
    // both at 1 the terms cancel down to d.
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// Warm planks running across, each with its own shade, grain and a dark seam.
Color Wood(float x, float y, float plank, Color base) {
    // The row number seeds everything that differs between planks. With planks 60 high, y = 130
    // falls in row 2 at v = 10.
    int row = int(std::floor(y / plank));
    float v = y - float(row) * plank;
    float shade = 0.92f + 0.12f * Hash(row, 7);
    // Noise is sampled about twenty times more slowly along x than along y, which stretches it
    // into grain running along the plank. The row offsets move each plank to another part of the
    // noise, so neighbours don't repeat.
    float grain = Noise(x * 0.012f + float(row) * 13.0f, v * 0.25f + float(row) * 5.0f);
    // The sine draws a line about every 7 pixels down the plank (2π / 0.9). The two noise terms
    // shift it by up to 20 pixels, so the lines wander instead of lying straight.
    float lines = 0.5f + 0.5f * std::sin((v + grain * 14.0f + Noise(x * 0.03f, float(row)) * 6.0f) * 0.9f);
    Color c = base * shade;
    c = Mix(c, c * 0.86f, lines * 0.35f + grain * 0.25f);
    if (v < 1.6f) c = c * 0.74f;           // seam
    else if (v < 3.2f) c = Mix(c, colors::White, 0.18f); // lit edge
    // Set after all the shading, so the wood stays opaque whatever the colour arithmetic did to
    // alpha.
    c.a = 1;
    return c;
}

SpritePtr Background(bool wood) {
    const int W = 270, H = 480;
    Canvas c(W, H);
    if (wood) {
        // A constant distance of -1 counts every pixel as inside, so the colour function fills the
        // whole canvas. At 60 pixels a plank, the height of 480 holds 8 planks.
        c.Shape([](float, float) { return -1.0f; }, [](float x, float y) { return Wood(x, y, 60, Hex(0xe9cfa3)); });
        return Make(c);
    }
    // A soft wash with a faint diamond lattice.
    c.Shape([](float, float) { return -1.0f; },
            [](float x, float y) {
                Color top = Hex(0xeef4ff), bottom = Hex(0xf9fbff);
                Color base = Mix(top, bottom, y / float(H));
                // Two families of slanted lines, each repeating every 36 units. fmod keeps the
                // sign of its first argument, and x - y * 0.6 can fall to about -288, so 1000 is
                // added to keep v positive.
                float u = std::fmod(x + y * 0.6f, 36.0f), v = std::fmod(x - y * 0.6f + 1000.0f, 36.0f);
                // Distance to the nearest line of either family: u = 35 is 1 away from the line at
                // 36, just as u = 1 is from the line at 0.
                float line = std::min(std::min(u, 36 - u), std::min(v, 36 - v));
                return Mix(Hex(0xdfe9ff), base, std::clamp(line / 1.2f, 0.0f, 1.0f));
            });
    return Make(c);
}

SpritePtr BackgroundTop(bool wood) {
    // A darker plank band for the header, with a shadowed lower edge.
    const int W = 270, H = 90;
    Canvas c(W, H);
    Color base = wood ? Hex(0xc99a63) : Hex(0xcfdfff);
    c.Shape([](float, float) { return -1.0f; },
            [base, wood](float x, float y) {
                // Shifting y by 17 puts the seams at 19 and 55, so none falls on the top edge.
                Color w = wood ? Wood(x, y + 17, 36, base) : base;
                // The last 6 rows darken towards the edge: the factor falls from 0.98 at y = 84 to
                // 0.8 at y = 90.
                if (y > H - 6) w = w * (0.8f + 0.03f * (H - y));
                w.a = 1;
                return w;
            });
    return Make(c);
}

SpritePtr Gear(Color ink) {
    const int S = 128;
    Canvas c(S, S);
    const float cx = S / 2.0f, cy = S / 2.0f;
    c.Shape(
        [cx, cy](float x, float y) {
            float dx = x - cx, dy = y - cy, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
            // The cosine peaks eight times around the circle. Tripling it before the clamp cuts
            // the peaks flat and steepens the flanks, so tooth stays at 0 or 1 for much of the
            // turn and the outer radius moves between 40 and 52.
            float tooth = std::clamp(std::cos(a * 8) * 3.0f, -1.0f, 1.0f) * 0.5f + 0.5f; // 8 teeth
            float outer = r - (40 + 12 * tooth);
            float hole = 17 - r;
            // The larger distance is the intersection: a pixel must be within the toothed outline
            // and also outside the hole of radius 17.
            return std::max(outer, hole);
        },
        ink);
    return Make(c);
}

SpritePtr BackArrow(Color ink) {
    const int S = 128;
    Canvas c(S, S);
    c.Shape(
        [](float x, float y) {
            float shaft = Segment(x, y, 36, 64, 98, 64, 9);
            float up = Segment(x, y, 36, 64, 66, 34, 9), down = Segment(x, y, 36, 64, 66, 94, 9);
            // The smallest distance is the union. All three strokes start at (36, 64), which makes
            // the arrow's tip on the left.
            return std::min(shaft, std::min(up, down));
        },
        ink);
    return Make(c);
}

SpritePtr Close(bool wood) {
    const int S = 128;
    Canvas c(S, S);
    Inks k = InksOf(wood);
    Color disc = wood ? Hex(0xd9a86a) : Hex(0xe3ecff), cross = wood ? Hex(0xfffaf0) : k.Main;
    // Same radius as the disc but 5 pixels lower, and drawn first, so only a crescent shows below
    // the disc.
    if (wood) c.Shape([](float x, float y) { return Circle(x, y, 64, 67, 58); }, Hex(0x8b5a2b)); // rim shadow
    c.Shape([](float x, float y) { return Circle(x, y, 64, 62, 58); }, disc);
    // Taking abs of a distance and subtracting 1.5 turns an outline into a ring 3 pixels wide. The
    // outlined icons below use the same step with 3.5.
    if (wood) c.Shape([](float x, float y) { return std::abs(Circle(x, y, 64, 62, 50)) - 1.5f; }, Hex(0xb98446));
    c.Shape([](float x, float y) { return std::min(Segment(x, y, 44, 42, 84, 82, 7), Segment(x, y, 84, 42, 44, 82, 7)); },
            cross);
    return Make(c);
}

// A white rounded panel for tinting and slicing (radius r pixels, texture 2r + 4).
SpritePtr Rounded(int r) {
    // Each border is r + 1, which leaves 2 pixels in the middle to stretch: for r = 36 the side is
    // 76 and the borders take 74.
    const int S = r * 2 + 4;
    Canvas c(S, S);
    c.Shape([S, r](float x, float y) { return RoundRect(x, y, S / 2.0f, S / 2.0f, S / 2.0f - 1, S / 2.0f - 1, float(r)); },
            colors::White);
    return Make(c, float(r + 1));
}

// A light wood panel inside a darker frame, with a lit inner top edge (tinted white keeps the
// wood). Its middle rows and columns are stretched to any size, so the inside is one even tone:
// plank seams or grain there would smear into broad dark bands.
SpritePtr WoodPanel(int r) {
    // With borders of r + 8 the stretched middle is 8 pixels: for r = 20 the side is 64 and the
    // borders take 56.
    const int S = r * 2 + 24;
    Canvas c(S, S);
    c.Shape([S, r](float x, float y) { return RoundRect(x, y, S / 2.0f, S / 2.0f, S / 2.0f - 1, S / 2.0f - 1, float(r)); },
            Hex(0x9c6a3a));
    const Color inside = Hex(0xf0dcb6);
    // Raised by one pixel and inset, so the frame shows 5 pixels wide at the top and sides and 7
    // at the bottom. The lit rows above y = 9 lie within the top border, so slicing doesn't
    // stretch their height.
    c.Shape([S, r](float x, float y) { return RoundRect(x, y, S / 2.0f, S / 2.0f - 1, S / 2.0f - 6, S / 2.0f - 7, float(r) - 5); },
            [inside](float, float y) { return y < 9 ? Mix(inside, colors::White, 0.3f) : inside; });
    return Make(c, float(r + 8));
}

// The tab bar: white top edge with a soft line (blue); a plank shelf (wood).
SpritePtr TabBar(bool wood) {
    const int W = 96, H = 96;
    Canvas c(W, H);
    if (wood) {
        c.Shape([](float, float) { return -1.0f; }, [](float x, float y) { return Wood(x, y + 9, 40, Hex(0xf3e2c2)); });
        // y - 5 is negative above y = 5, so this covers the full width of the top 5 rows. The next
        // shape is a band from 5.5 to 7.5.
        c.Shape([](float, float y) { return y - 5; }, Hex(0x9c6a3a));
        c.Shape([](float, float y) { return std::abs(y - 6.5f) - 1; }, Hex(0xd9b27a));
    } else {
        c.Shape([](float, float) { return -1.0f; }, colors::White);
        c.Shape([](float, float y) { return y - 2; }, Hex(0xdde6f7));
    }
    auto s = Make(c);
    // Replaces the equal borders from Make. One non-zero component is enough for
    // SkinChangeableSpriteElement to draw the bar sliced.
    s->Border = {0, 0, 0, 12};
    return s;
}

SpritePtr ImageShadow() {
    // A soft dark halo around a rounded square, nine-sliced under the picture cells.
    const int S = 96;
    Canvas c(S, S);
    // Subtracting 14 widens the shape to take in the fading halo. At that outer limit a is 1 -
    // 14/16 = 0.125 and the alpha about 0.014, so the cut-off can't be seen.
    c.Shape([](float x, float y) { return RoundRect(x, y, 48, 50, 30, 30, 14) - 14; },
            [](float x, float y) {
                float d = RoundRect(x, y, 48, 50, 30, 30, 14);
                float a = std::clamp(1 - d / 16, 0.0f, 1.0f);
                return Color(1, 1, 1, a * a * 0.9f);
            });
    return Make(c, 40);
}

SpritePtr Pill(Color fill, Color edge) {
    const int S = 100;
    Canvas c(S, S);
    // The corner radius equals the half size, so this is a circle. Borders of 49 leave 2 pixels to
    // stretch it into a pill, and the smaller fill leaves a 4-pixel edge.
    c.Shape([](float x, float y) { return RoundRect(x, y, 50, 50, 48, 48, 48); }, edge);
    c.Shape([](float x, float y) { return RoundRect(x, y, 50, 50, 44, 44, 44); }, fill);
    return Make(c, 49);
}

SpritePtr ColorCell(bool wood) {
    const int S = 96;
    Canvas c(S, S);
    if (wood) c.Shape([](float x, float y) { return RoundRect(x, y, 48, 48, 44, 44, 14); }, colors::White);
    else c.Shape([](float x, float y) { return Circle(x, y, 48, 48, 45); }, colors::White);
    return Make(c);
}

SpritePtr MoreButton(bool wood) {
    // White, so the button's gradient colours it; a soft bottom lip.
    const int S = 100;
    Canvas c(S, S);
    float r = wood ? 22.0f : 46.0f;
    // The grey shape reaches down to y = 98 and the white one to 93, which leaves a 5-pixel lip.
    c.Shape([r](float x, float y) { return RoundRect(x, y, 50, 51, 47, 47, r); }, Color(0.8f, 0.8f, 0.8f, 1));
    c.Shape([r](float x, float y) { return RoundRect(x, y, 50, 48, 47, 45, r); }, colors::White);
    return Make(c, r + 3);
}

SpritePtr TopPanel(bool wood) {
    if (wood) return WoodPanel(20);
    return Rounded(24);
}

// Tab icons: outlined in the muted ink when normal, filled in the main ink when highlighted.
using IconShape = std::function<void(Canvas&, Color, bool)>;

void Library(Canvas& c, Color ink, bool on) {
    for (int i = 0; i < 4; ++i) {
        // The remainder picks the column and the quotient the row: i = 2 is the left cell of the
        // lower row, at (42, 86).
        float cx = i % 2 ? 86.0f : 42.0f, cy = i / 2 ? 86.0f : 42.0f;
        if (on) c.Shape([cx, cy](float x, float y) { return RoundRect(x, y, cx, cy, 18, 18, 6); }, ink);
        else c.Shape([cx, cy](float x, float y) { return std::abs(RoundRect(x, y, cx, cy, 15, 15, 5)) - 3.5f; }, ink);
    }
}

void Works(Canvas& c, Color ink, bool on) {
    // A framed picture with hills and a sun.
    if (on) c.Shape([](float x, float y) { return RoundRect(x, y, 64, 64, 46, 38, 10); }, ink);
    else c.Shape([](float x, float y) { return std::abs(RoundRect(x, y, 64, 64, 43, 35, 8)) - 3.5f; }, ink);
    // On the filled frame the sun and hills must be white to show; on the outlined one they share
    // its ink.
    Color inner = on ? colors::White : ink;
    c.Shape([](float x, float y) { return Circle(x, y, 84, 48, 8); }, inner);
    c.Shape([](float x, float y) { return Polygon(x, y, {{28, 90}, {50, 62}, {68, 82}, {78, 72}, {100, 90}}); }, inner);
}

void Camera(Canvas& c, Color ink, bool on) {
    if (on) {
        c.Shape([](float x, float y) { return std::min(RoundRect(x, y, 64, 72, 48, 32, 10), RoundRect(x, y, 64, 40, 18, 8, 4)); },
                ink);
        // White disc first, smaller ink disc over it: what stays visible is a white ring 7 pixels
        // wide for the lens.
        c.Shape([](float x, float y) { return Circle(x, y, 64, 72, 17); }, colors::White);
        c.Shape([](float x, float y) { return Circle(x, y, 64, 72, 10); }, ink);
    } else {
        c.Shape([](float x, float y) { return std::abs(RoundRect(x, y, 64, 72, 45, 29, 8)) - 3.5f; }, ink);
        c.Shape([](float x, float y) { return RoundRect(x, y, 64, 40, 16, 7, 3); }, ink);
        c.Shape([](float x, float y) { return std::abs(Circle(x, y, 64, 72, 14)) - 3.5f; }, ink);
    }
}

void Daily(Canvas& c, Color ink, bool on) {
    if (on) c.Shape([](float x, float y) { return RoundRect(x, y, 64, 70, 44, 40, 10); }, ink);
    else c.Shape([](float x, float y) { return std::abs(RoundRect(x, y, 64, 70, 41, 37, 8)) - 3.5f; }, ink);
    c.Shape([](float x, float y) { return RoundRect(x, y, 64, 46, 42, 5, 2); }, on ? Color(1, 1, 1, 0.9f) : ink);
    for (float bx : {44.0f, 84.0f}) c.Shape([bx](float x, float y) { return Segment(x, y, bx, 22, bx, 36, 5); }, ink);
    Color dot = on ? colors::White : ink;
    for (int i = 0; i < 6; ++i) {
        // Three columns and two rows of day dots: i = 4 lands at (64, 90).
        float dx = 44 + float(i % 3) * 20, dy = 70 + float(i / 3) * 20;
        c.Shape([dx, dy](float x, float y) { return Circle(x, y, dx, dy, 5); }, dot);
    }
}

SpritePtr Icon(const IconShape& shape, Color ink, bool on) {
    Canvas c(128, 128);
    shape(c, ink, on);
    return Make(c);
}

using Factory = std::function<SpritePtr()>;

// Filled once, on first use, by the lambda called in place. Nothing is painted here; each entry
// only captures what its drawing needs later.
const std::map<std::string, Factory>& Factories() {
    static const std::map<std::string, Factory> table = [] {
        std::map<std::string, Factory> t;
        for (bool wood : {false, true}) {
            const std::string skin = wood ? "wood/" : "blue/";
            const Inks k = InksOf(wood);
            t[skin + "background"] = [wood] { return Background(wood); };
            t[skin + "background_top"] = [wood] { return BackgroundTop(wood); };
            // Gear and back arrow are plain white in both skins, so their colour can come from the
            // tint of the element showing them.
            t[skin + "gear"] = [] { return Gear(colors::White); };
            t[skin + "back"] = [] { return BackArrow(colors::White); };
            t[skin + "close"] = [wood] { return Close(wood); };
            t[skin + "tabbar"] = [wood] { return TabBar(wood); };
            t[skin + "top_panel"] = [wood] { return TopPanel(wood); };
            t[skin + "image_shadow"] = [] { return ImageShadow(); };
            t[skin + "color_cell"] = [wood] { return ColorCell(wood); };
            t[skin + "win_back"] = [wood] { return wood ? WoodPanel(36) : Rounded(36); };
            t[skin + "more_button"] = [wood] { return MoreButton(wood); };
            t[skin + "switcher_back"] = [wood] { return Pill(wood ? Hex(0xefe0c6) : Hex(0xe8eefb), wood ? Hex(0xd9c29c) : Hex(0xd6e0f5)); };
            // k is captured by value because the factory runs long after this loop's local has
            // gone. The same holds for shape in the icon entries below.
            t[skin + "switcher_fore"] = [k] { return Pill(k.Main, k.Main * 0.9f); };
            const std::pair<const char*, IconShape> icons[] = {
                {"tab_library", Library}, {"tab_works", Works}, {"tab_camera", Camera}, {"tab_daily", Daily}};
            for (const auto& [name, shape] : icons) {
                t[skin + name + "_on"] = [shape = shape, k] { return Icon(shape, k.Main, true); };
                t[skin + name + "_off"] = [shape = shape, k] { return Icon(shape, k.Muted, false); };
            }
        }
        return t;
    }();
    return table;
}

} // namespace

SpritePtr Sprite(const std::string& name) {
    static std::map<std::string, SpritePtr> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    auto f = Factories().find(name);
    SpritePtr sprite = f == Factories().end() ? nullptr : f->second();
    // An unknown name is stored too, as null, so asking again ends at the first lookup.
    made[name] = sprite;
    return sprite;
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    // The map is ordered by key, so the names come out sorted, the blue ones before the wood ones.
    for (const auto& [name, f] : Factories()) names.push_back(name);
    return names;
}

} // namespace pg::skinart
