#pragma once
// The symbol of each palette number, for telling numbers apart without colour (on the board, in
// the palette and on a printed chart). A symbol is a shape, the way it is filled and, for very
// large palettes, a tier drawn as small pips: numbers next to each other always differ in shape
// (the shapes are chosen so that none is another turned), and two numbers of one picture never
// share a symbol. Every shape is one simple polygon, so each renderer fills and strokes it its own
// way (the game's glyph atlas, cairo for charts).
#include <cstdint>
#include <string>
#include <vector>

namespace pg {

struct SymbolPoint {
    float X = 0, Y = 0; // within [-1, 1] each way, y up
};

enum class SymbolFill : std::uint8_t {
    Solid,   // the shape filled
    Outline, // a ring along its edge
    Dot,     // the ring with a dot inside
    Half,    // the ring with its lower half filled
};

struct PaletteSymbol {
    int Shape = 0;
    SymbolFill Fill = SymbolFill::Solid;
    int Tier = 0; // pips drawn with it; 0 for the first SymbolShapes × SymbolFills numbers

    bool operator==(const PaletteSymbol&) const = default;
};

constexpr int SymbolShapes = 12;
constexpr int SymbolFills = 4;
// Glyphs a renderer needs: one per shape and fill (see GlyphIndex), then the pip.
constexpr int SymbolGlyphs = SymbolShapes * SymbolFills + 1;
constexpr int SymbolPipGlyph = SymbolGlyphs - 1;

// The symbol of palette number `number` (1, 2, ...); numbers below 1 read as 1.
PaletteSymbol SymbolOf(std::int32_t number);
// A stable name such as "star", "heart-outline" or "moon-dot-2" (tier 1 and up add their tier + 1).
std::string SymbolName(const PaletteSymbol& symbol);
// Shape then fill: which glyph of a symbol atlas draws it.
inline int GlyphIndex(const PaletteSymbol& symbol) { return symbol.Shape * SymbolFills + int(symbol.Fill); }

// The outline of a shape, counter-clockwise, and the point its dot sits on (also where the half
// fill is split).
const std::vector<SymbolPoint>& SymbolOutline(int shape);
SymbolPoint SymbolCentre(int shape);

} // namespace pg
