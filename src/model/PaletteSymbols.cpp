/*
 * Splits a palette number into shape, fill and tier, names the result and supplies the polygon to
 * draw. SymbolOf does the split by repeated division, while SymbolOutline and SymbolCentre need
 * the shape alone. The name table and the switches in MakeOutline and SymbolCentre share one shape
 * order, so they must change together.
 */
#include "model/PaletteSymbols.h"

#include <array>
#include <cmath>

namespace pg {
namespace {

constexpr float kPi = 3.14159265f;

// Neighbouring entries differ in outline: round, square, pointed, spiky, and so on in turn.
constexpr std::array<const char*, SymbolShapes> kShapeNames{"circle", "square", "triangle", "star",  "heart", "plus",
                                                            "hexagon", "moon",  "hourglass", "drop", "arrow", "bolt"};
// Indexed by SymbolFill, so the entries must keep that enumeration's order.
constexpr std::array<const char*, SymbolFills> kFillNames{"", "-outline", "-dot", "-half"};

// Appends steps + 1 points, both end angles included, so a caller closing a loop must avoid
// repeating its first point. With a1 below a0 the arc runs clockwise.
void Arc(std::vector<SymbolPoint>& out, float cx, float cy, float r, float a0, float a1, int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float a = a0 + (a1 - a0) * float(i) / float(steps);
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
}

std::vector<SymbolPoint> MakeOutline(int shape) {
    std::vector<SymbolPoint> p;
    switch (shape) {
    case 0: // circle
        // Stops one step short of the full turn: 31 steps give 32 distinct points, and the closing
        // edge supplies the last side.
        Arc(p, 0, 0, 0.85f, 0, 2 * kPi * 31 / 32, 31);
        break;
    case 1: p = {{-0.75f, -0.75f}, {0.75f, -0.75f}, {0.75f, 0.75f}, {-0.75f, 0.75f}}; break;
    case 2: p = {{-0.92f, -0.75f}, {0.92f, -0.75f}, {0, 0.88f}}; break;
    case 3: // a five-pointed star
        for (int i = 0; i < 10; ++i) {
            // Even points are tips, odd ones notches. Lowering by 0.08 centres the star's height:
            // the top lands at 0.89, the lowest tips near -0.87.
            const float a = kPi / 2 + kPi * float(i) / 5, r = i % 2 ? 0.42f : 0.97f;
            p.push_back({r * std::cos(a), r * std::sin(a) - 0.08f});
        }
        break;
    case 4: // heart
        for (int i = 0; i < 40; ++i) {
            const float t = 2 * kPi * float(i) / 40;
            const float x = 16 * std::pow(std::sin(t), 3.0f);
            const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
            p.push_back({x / 17.5f, y / 17.5f + 0.1f});
        }
        // The curve runs clockwise from the top notch; turn it round.
        p = std::vector<SymbolPoint>(p.rbegin(), p.rend());
        break;
    case 5: {
        const float a = 0.3f, b = 0.9f;
        p = {{a, -b}, {a, -a}, {b, -a}, {b, a}, {a, a}, {a, b}, {-a, b}, {-a, a}, {-b, a}, {-b, -a}, {-a, -a}, {-a, -b}};
        break;
    }
    case 6: // hexagon, a corner at the top
        for (int i = 0; i < 6; ++i) {
            const float a = kPi / 2 + kPi * float(i) / 3;
            p.push_back({0.9f * std::cos(a), 0.9f * std::sin(a)});
        }
        break;
    case 7: { // a crescent opening to the right: the outer arc, then the inner one back
        const float r = 0.88f, a = kPi / 3;
        Arc(p, 0, 0, r, a, 2 * kPi - a, 20);
        const float ex = r * std::cos(a), ey = r * std::sin(a), cx = 0.95f;
        const float ir = std::hypot(cx - ex, ey), ia = std::atan2(ey, ex - cx);
        // This circle passes through both horns, and the arc runs clockwise from the lower horn to
        // the upper one. Both its end points already belong to the outer arc, so they are removed
        // below.
        Arc(p, cx, 0, ir, 2 * kPi - ia, ia, 14);
        p.erase(p.begin() + 21); // the inner arc starts where the outer one ended
        p.pop_back();
        break;
    }
    case 8: p = {{-0.75f, -0.88f}, {0.75f, -0.88f}, {0.12f, 0}, {0.75f, 0.88f}, {-0.75f, 0.88f}, {-0.12f, 0}}; break;
    case 9: // drop: a point at the top over a round bottom
        p.push_back({0, 0.97f});
        Arc(p, 0, -0.25f, 0.62f, kPi * 5 / 6, kPi * 13 / 6, 24);
        break;
    case 10:
        p = {{0, 0.95f}, {-0.82f, 0.1f}, {-0.3f, 0.1f}, {-0.3f, -0.92f}, {0.3f, -0.92f}, {0.3f, 0.1f}, {0.82f, 0.1f}};
        break;
    default: // bolt
        p = {{0.25f, 0.97f}, {-0.62f, -0.12f}, {-0.06f, -0.12f}, {-0.28f, -0.97f}, {0.62f, 0.16f}, {0.05f, 0.16f}};
        break;
    }
    return p;
}

} // namespace

PaletteSymbol SymbolOf(std::int32_t number) {
    const std::int64_t i = number < 1 ? 0 : std::int64_t(number) - 1;
    PaletteSymbol s;
    // Shape changes fastest, then fill, then tier: number 14 gives i = 13, hence shape 1 and fill
    // 1; number 49 gives i = 48, hence shape 0, fill 0 and tier 1.
    s.Shape = int(i % SymbolShapes);
    s.Fill = SymbolFill(int(i / SymbolShapes % SymbolFills));
    s.Tier = int(i / (SymbolShapes * SymbolFills));
    return s;
}

std::string SymbolName(const PaletteSymbol& symbol) {
    std::string name = kShapeNames[std::size_t(symbol.Shape % SymbolShapes)];
    name += kFillNames[std::size_t(int(symbol.Fill) % SymbolFills)];
    if (symbol.Tier > 0) name += "-" + std::to_string(symbol.Tier + 1);
    return name;
}

const std::vector<SymbolPoint>& SymbolOutline(int shape) {
    // Built once, on the first call, so the returned references stay valid afterwards.
    static const std::array<std::vector<SymbolPoint>, SymbolShapes> outlines = [] {
        std::array<std::vector<SymbolPoint>, SymbolShapes> all;
        for (int s = 0; s < SymbolShapes; ++s) all[std::size_t(s)] = MakeOutline(s);
        return all;
    }();
    // The second remainder brings negative shapes into range: -1 becomes 11.
    return outlines[std::size_t(((shape % SymbolShapes) + SymbolShapes) % SymbolShapes)];
}

SymbolPoint SymbolCentre(int shape) {
    switch (((shape % SymbolShapes) + SymbolShapes) % SymbolShapes) {
    case 2: return {0, -0.2f};
    case 3: return {0, -0.05f};
    case 7: return {-0.5f, 0};
    // The middle of the hourglass is a narrow waist, so the point sits in the upper half.
    case 8: return {0, 0.5f};
    case 9: return {0, -0.25f};
    case 10: return {0, 0.3f};
    case 11: return {0.02f, 0.02f};
    default: return {0, 0};
    }
}

} // namespace pg
