#pragma once
// The painting screen's art, drawn in code once per run: faceted diamonds with a glint and a soft
// shadow, the film sheets, frames, the palette swatch and check mark, the pen's ring, the tutorial
// hand, the congratulation ribbon, fireworks sparks, buttons and a digit atlas whose strokes stay
// readable when drawn small. Everything is white or grey where the game tints it.
#include "engine/render/Texture.h"

#include <array>

namespace pg {

struct GameArt {
    static constexpr int DiamondModels = 4;

    std::array<SpritePtr, DiamondModels> Diamond;  // facets in greys, tinted by the colour
    SpritePtr DiamondFlat;     // the overview look: a small rounded gem
    SpritePtr DiamondOnBoard;  // a gem with its glint and soft shadow, as it lies on a cell
    SpritePtr DiamondSmall;    // the same drawn small, for boards seen from afar (and their photograph)
    SpritePtr Glint;           // white sparkle drawn over a diamond, untinted
    SpritePtr Shadow;          // soft dark blob
    SpritePtr FilmZoomOut, FilmZoomIn;
    SpritePtr Frame;           // rounded outline, nine-sliced
    SpritePtr Round;           // filled circle
    SpritePtr RoundedBox;      // filled rounded rectangle, nine-sliced
    SpritePtr Check;
    SpritePtr Ring;
    SpritePtr Hand;
    SpritePtr Ribbon;
    SpritePtr Spark;
    SpritePtr Star;
    SpritePtr Highlight;       // the pulsing cell highlight
    SpritePtr ToolSingle, ToolRow, ToolColumn, ZoomIn, ZoomOut, Back;
    SpritePtr Hint, Undo;  // the hint and undo buttons beside the tools
    // Digits 0..9 side by side in one texture (cell k is digit k).
    TexturePtr Digits;
    int DigitCell = 64;

    SpritePtr Digit(int d) const;
    // Drawn on first use and kept for the run.
    static const GameArt& Get();
};

} // namespace pg
