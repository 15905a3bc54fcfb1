#pragma once
// Draws a board: a W × H grid of cells, each with a background colour, an optional number, a
// highlight and an optional diamond, as a handful of textured quads instead of one object per
// cell.
//
// Placement: the grid lies in its object's local XY plane, cell (x, y) covering
// [x, x + 1] × [y, y + 1] times Style.CellSize, with y = 0 the bottom row (as in the picture
// model); numbers and diamonds read upright along +Y. Turn the object (e.g. -90° about X) to lay
// the board flat in the world.
//
// How it stays cheap on large boards:
// - Backgrounds (highlight folded in) are one texel per cell of a point-filtered texture; a cell
//   change writes one texel, so the backend uploads only that rectangle.
// - Numbers and diamonds are kept per chunk of ChunkSide × ChunkSide cells as ready quads; a
//   chunk is rebuilt only when one of its cells changed, the style or atlas changed, or the zoom
//   picked a different digit size for it.
// - Only chunks the camera sees are emitted; each layer of the visible chunks goes out as one
//   batch (backgrounds, then numbers, then diamonds), so a board is three draw commands; the
//   diamonds' texture is the small one while the board's cells are small on screen.
// - Digits come from a DigitAtlas at the size nearest to the number's height on screen (chosen
//   per chunk, so the near side of a tilted board gets larger digits); numbers smaller than
//   Style.MinNumberPixels on screen are left out.
#include "engine/render/DigitAtlas.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneWriter.h"

#include <cstdint>
#include <vector>

namespace pg {

struct GridCell {
    Color Background = colors::White;
    int Number = 0;           // drawn when positive and no diamond covers the cell
    bool Highlighted = false; // background blended towards Style.HighlightColor
    bool HasDiamond = false;
    Color DiamondColor = colors::White; // tints Style.Diamond

    bool operator==(const GridCell&) const = default;
};

struct GridStyle {
    float CellSize = 0.1f;      // local units per cell
    float NumberHeight = 0.55f; // digit height as a fraction of the cell
    float MinNumberPixels = 5;  // numbers shorter than this on screen are not drawn
    Color NumberColor{0.25f, 0.25f, 0.25f, 1};
    Color HighlightNumberColor{0.1f, 0.1f, 0.1f, 1};
    Color HighlightColor{1, 1, 1, 0}; // its alpha is how far a highlighted background moves to it;
                                      // changing it (a pulse) rewrites only the highlighted texels
    SpritePtr Diamond;                // none: diamonds are plain squares of their colour
    float DiamondSize = 0.9f;         // fraction of the cell
    // Drawn instead of Diamond while a cell is shorter than SmallDiamondPixels on screen, so a gem
    // seen small keeps its facets instead of breaking into stripes. It must show the same texture
    // rectangle as Diamond (whole textures both, usually).
    SpritePtr SmallDiamond;
    float SmallDiamondPixels = 0;

    bool operator==(const GridStyle&) const = default;
};

class GridRenderer : public Renderer {
public:
    static constexpr int ChunkSide = 16;
    // A board larger than this a side is refused (an empty grid and a log line).
    static constexpr int MaxSide = Texture::MaxSide;

    // Change freely; the next draw rebuilds what the change affects (everything, for most fields).
    GridStyle Style;
    // The digits to number cells with; none: numbers are not drawn. The atlas must outlive its
    // use here (the backend's lives as long as the window).
    const DigitAtlas* Digits = nullptr;

    // A new grid of width × height default cells (all chunks rebuilt on the next draw).
    void Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Cells outside the grid read as a default cell and ignore writes.
    const GridCell& Cell(int x, int y) const;
    void SetCell(int x, int y, const GridCell& cell);

    // Local-space centre of a cell, and the cell under a local point (false outside the grid).
    Vec3 CellCenter(int x, int y) const;
    bool CellAt(Vec3 local, int& x, int& y) const;

    // The background texture (one texel per cell); shared so a picture can be drawn from it.
    const TexturePtr& BackgroundTexture() const { return background_; }

    // For tests and benchmarks: chunk rebuilds so far, and chunks drawn by the last draw.
    std::uint64_t ChunkBuilds() const { return chunkBuilds_; }
    std::size_t DrawnChunks() const { return drawnChunks_; }

    Vec3 SortPoint() const override;
    void Emit(SceneWriter& out) const override;

private:
    struct Chunk {
        std::vector<WorldVertex> Numbers;  // local space, four per quad
        std::vector<WorldVertex> Diamonds; // local space, four per quad
        const DigitSize* Size = nullptr;   // the digits Numbers were built with
        bool Dirty = true;
    };

    int ChunksX() const { return (width_ + ChunkSide - 1) / ChunkSide; }
    int ChunksY() const { return (height_ + ChunkSide - 1) / ChunkSide; }
    Chunk& ChunkOf(int x, int y) const { return chunks_[std::size_t(y / ChunkSide) * ChunksX() + x / ChunkSide]; }
    void WriteBackground(int x, int y) const;
    void Rebuild(int cx, int cy, Chunk& chunk, const DigitSize* size) const;
    void RestyleIfChanged() const;
    void EmitQuads(SceneWriter& out, const TexturePtr& texture, const std::vector<WorldVertex>& local,
                   bool opaque = false) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<GridCell> cells_;
    TexturePtr background_;
    // Caches rebuilt while drawing (Emit is const by the renderer contract).
    mutable std::vector<Chunk> chunks_;
    mutable GridStyle builtStyle_;
    mutable const DigitAtlas* builtDigits_ = nullptr;
    mutable TexturePtr builtDigitTexture_;
    // The highlighted cells' indices, gathered again after a highlight changed.
    mutable std::vector<std::uint32_t> highlighted_;
    mutable bool highlightedStale_ = false;
    mutable std::uint64_t chunkBuilds_ = 0;
    mutable std::size_t drawnChunks_ = 0;
    // Scratch buffers reused from frame to frame, so drawing allocates nothing once warm.
    mutable std::vector<int> visible_;
    mutable std::vector<WorldVertex> scratch_;
    mutable std::vector<WorldVertex> batch_;
    mutable std::vector<std::uint32_t> quadIndices_;
};

} // namespace pg
