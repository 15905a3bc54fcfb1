#pragma once
// The digits 0-9 of one font rendered at a few pixel sizes into one texture, for numbering board
// cells without laying out text: the backend fills it from the real font (FontMetrics::Digits);
// a board picks the size nearest to a cell's height on screen and draws each digit as a quad.
// Regions are texture pixels with row 0 at the bottom, as everywhere in the engine.
#include "engine/render/Texture.h"
#include "base/Math.h"

#include <array>
#include <vector>

namespace pg {

struct DigitGlyph {
    pg::Rect Region;    // where the digit's pixels are in the texture; empty for a blank glyph
    Vec2 Offset{0, 0};  // from the pen on the baseline to the region's bottom-left corner, pixels
    float Advance = 0;  // how far the pen moves after it, pixels
};

struct DigitSize {
    float PixelSize = 0; // the font size the digits were rendered at
    float Ascent = 0;    // baseline to the top of the tallest digit, pixels
    float Descent = 0;   // baseline to the bottom of the lowest digit (zero or negative), pixels
    std::array<DigitGlyph, 10> Digits;
    // Optional symbols drawn beside a cell's number, square glyphs by index (GridCell::Symbol);
    // Pip, when it has a region, is the small mark drawn that many times beside a symbol.
    std::vector<pg::Rect> Symbols;
    pg::Rect Pip;

    // Width of a non-negative number written in these digits, pixels.
    float NumberWidth(int number) const;
};

struct DigitAtlas {
    TexturePtr Texture;
    std::vector<DigitSize> Sizes; // ascending by PixelSize

    bool Empty() const { return !Texture || Sizes.empty(); }
    // The smallest size whose digits are at least `digitHeight` pixels tall (Ascent - Descent),
    // else the largest; null when the atlas is empty. Drawing a size scaled down stays sharp.
    const DigitSize* Pick(float digitHeight) const;
};

} // namespace pg
