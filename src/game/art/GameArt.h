#pragma once
// The painting screen's art, drawn in code once per run: faceted diamonds with a glint and a soft
// shadow, the film sheets, frames, the palette swatch and check mark, the pen's ring, the tutorial
// hand, the congratulation ribbon, fireworks sparks, buttons and a digit atlas whose strokes stay
// readable when drawn small. Everything is white or grey where the game tints it.
#include "engine/render/Texture.h"

#include <array>
#include <vector>

namespace pg {

// The glyph atlas of the board: the digits as GameArt draws them along its bottom row (cell k is
// digit k) and the palette symbols (model/PaletteSymbols.h) in rows above, Columns to a row, each
// on a cell of its own in the same white-on-dark look.
struct GlyphArt {
    TexturePtr Texture;
    int Cell = 64;
    int Columns = 10;

    // Texture pixels (row 0 at the bottom) of a symbol glyph (GlyphIndex, or SymbolPipGlyph).
    pg::Rect SymbolRegion(int glyph) const;
    SpritePtr Symbol(int glyph) const;
};

struct GameArt {
    static constexpr int DiamondModels = 4;

    // The diamonds' looks on the board, each model turned by DiamondTurns angles DiamondTurnStep
    // degrees apart (centred on none) and with DiamondShines glints, a smoother material's the
    // stronger.
    static constexpr int DiamondTurns = 5;
    static constexpr float DiamondTurnStep = 2.5f;
    static constexpr int DiamondShines = 4;

    std::array<SpritePtr, DiamondModels> Diamond;  // facets in greys, tinted by the colour
    SpritePtr DiamondFlat;     // the overview look: a small plain gem with its spot and shadow
    // Every look of a diamond lying on a cell (gem, glint, soft shadow) in one texture, and the
    // same looks drawn small, for cells seen from afar, in the same places of their texture.
    SpritePtr Diamonds, DiamondsSmall;
    std::vector<Rect> DiamondLooks; // by DiamondLook, texture coordinates (0..1) of both
    // The white glints laid over the large looks, by DiamondLook too, each over GlintArea of its
    // diamond (its upper left, where the light falls).
    SpritePtr DiamondGlints;
    std::vector<Rect> DiamondGlintLooks;
    static inline const Rect GlintArea{{0.36f - 0.17f, 0.64f - 0.17f}, {0.36f + 0.17f, 0.64f + 0.17f}};
    // The look of a diamond of `model` turned by `yaw` degrees, of a material that smooth (the
    // nearest turn and shine drawn).
    static int DiamondLook(int model, float yaw, float smoothness);
    static int DiamondLookIndex(int model, int turn, int shine);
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
    // Drawn the first time symbols are shown, and kept.
    static const GlyphArt& Glyphs();
};

} // namespace pg
