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
// - Backgrounds are one texel per cell of a point-filtered texture; a cell change writes one
//   texel, so the backend uploads only that rectangle.
// - The highlight is a wash of Style.HighlightColor laid over the highlighted cells' backgrounds
//   (one plain quad per row run of them) with their numbers drawn on top, apart from the chunk's
//   cached image: a pulsing highlight colour redraws no image and writes no texel.
// - Numbers and diamonds are kept per chunk of ChunkSide × ChunkSide cells as ready quads; a
//   chunk is rebuilt only when one of its cells changed, the style or atlas changed, or the zoom
//   picked a different digit size for it.
// - Only chunks the camera sees are emitted; each layer of the visible chunks goes out as one
//   batch (backgrounds, then numbers, then diamonds), so a board is three draw commands; the
//   diamonds' texture is the small one while the board's cells are small on screen.
// - Seen straight on (the board an upright rectangle on screen, as under a camera looking straight
//   down at it) and at a zoom that held since the last frame, each chunk is drawn once into an
//   off-screen image at the zoom and then copied to the screen pixel for pixel, frame after frame,
//   until one of its cells, the style or the zoom changes. The images are bounded (those of chunks
//   out of view go first), a frame draws only so many new ones (the rest are drawn directly that
//   frame), and a zoom in progress draws directly.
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
    // A symbol of the atlas drawn beside the number (the pair centred on the cell), with that many
    // pips beside it; negative: none.
    std::int16_t Symbol = -1;
    std::int16_t SymbolPips = 0;
    bool Highlighted = false; // background washed towards Style.HighlightColor
    bool HasDiamond = false;
    Color DiamondColor = colors::White; // tints Style.Diamond
    // With Style.DiamondLooks: which of them the diamond shows, and its size (times DiamondSize).
    std::uint16_t DiamondLook = 0;
    float DiamondScale = 1;

    bool operator==(const GridCell&) const = default;
};

struct GridStyle {
    float CellSize = 0.1f;      // local units per cell
    float NumberHeight = 0.55f; // digit height as a fraction of the cell
    float MinNumberPixels = 5;  // numbers shorter than this on screen are not drawn
    Color NumberColor{0.25f, 0.25f, 0.25f, 1};
    Color HighlightNumberColor{0.1f, 0.1f, 0.1f, 1};
    Color HighlightColor{1, 1, 1, 0}; // its alpha is how far a highlighted background moves to it;
                                      // changing it (a pulse) costs no rebuild and no image
    SpritePtr Diamond;                // none: diamonds are plain squares of their colour
    float DiamondSize = 0.9f;         // fraction of the cell
    // Drawn instead of Diamond while a cell is shorter than SmallDiamondPixels on screen, so a gem
    // seen small keeps its facets instead of breaking into stripes. It must show the same texture
    // rectangle as Diamond (whole textures both, usually).
    SpritePtr SmallDiamond;
    float SmallDiamondPixels = 0;
    // The looks a diamond may take: texture rectangles (0..1) of Diamond's texture, the same of
    // SmallDiamond's, by GridCell::DiamondLook (one past the last shows the last). None: every
    // diamond shows Diamond's rectangle at DiamondSize, whatever its cell's look and scale.
    std::vector<pg::Rect> DiamondLooks;
    // A glint laid untinted over each diamond drawn with Diamond (not with SmallDiamond): the
    // texture rectangle of Glint's texture by the cell's look (as DiamondLooks), over the part
    // GlintArea (fractions) of the diamond. None: no glints.
    SpritePtr Glint;
    std::vector<pg::Rect> GlintLooks;
    pg::Rect GlintArea{{0, 0}, {1, 1}};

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
    // Chunks seen straight on are kept as images at the current zoom (see above); off: always
    // drawn from their quads.
    bool CacheChunks = true;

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

    // For tests and benchmarks: chunk rebuilds so far, and chunks drawn by the last draw; chunk
    // images drawn so far, images the last draw copied, and pixels the images hold now.
    std::uint64_t ChunkBuilds() const { return chunkBuilds_; }
    std::size_t DrawnChunks() const { return drawnChunks_; }
    std::uint64_t ImageBuilds() const { return imageBuilds_; }
    std::size_t CopiedChunks() const { return copiedChunks_; }
    std::size_t ImagePixels() const { return imagePixels_; }

    // A chunk's image is at most this many pixels a side (a closer zoom draws directly).
    static constexpr int MaxImageSide = 1024;

    Vec3 SortPoint() const override;
    void Emit(SceneWriter& out) const override;

private:
    struct Chunk {
        std::vector<WorldVertex> Numbers;  // local space, four per quad (not the highlighted cells')
        std::vector<WorldVertex> Diamonds; // local space, four per quad
        std::vector<WorldVertex> Glints;   // local space, four per quad, over Diamonds
        std::vector<WorldVertex> Lit;        // the highlight's quads over row runs of highlighted cells
        std::vector<WorldVertex> LitNumbers; // the highlighted cells' numbers, drawn over the wash
        const DigitSize* Size = nullptr;   // the digits Numbers were built with
        bool Dirty = true;
        // The chunk drawn at the zoom of imageEpoch_ (when Epoch matches it and nothing changed).
        RenderTargetPtr Image;
        std::uint64_t Epoch = 0;
        bool ImageDirty = true;
        std::uint64_t LastSeen = 0; // the draw that last had it in view
    };
    // How the grid's cells land on screen when it is seen straight on: cell (x, y) has its
    // bottom-left corner at Origin + (x, y) * Scale pixels.
    struct Flat {
        Vec2 Origin;
        Vec2 Scale;
    };

    int ChunksX() const { return (width_ + ChunkSide - 1) / ChunkSide; }
    int ChunksY() const { return (height_ + ChunkSide - 1) / ChunkSide; }
    Chunk& ChunkOf(int x, int y) const { return chunks_[std::size_t(y / ChunkSide) * ChunksX() + x / ChunkSide]; }
    void WriteBackground(int x, int y) const;
    void Rebuild(int cx, int cy, Chunk& chunk, const DigitSize* size) const;
    void RestyleIfChanged() const;
    void EmitQuads(SceneWriter& out, const TexturePtr& texture, const std::vector<WorldVertex>& local,
                   bool opaque = false, const Color* tint = nullptr) const;
    Color Wash() const; // the highlight's colour as drawn over a cell
    // The chunk's highlight and highlighted numbers over its image on the screen.
    void DrawLit(DrawWriter& out, Vec2 origin, const Chunk& chunk) const;
    void PixelQuads(DrawWriter& out, const TexturePtr& texture, const std::vector<WorldVertex>& local, Vec2 offset,
                    const Color* tint) const;
    const std::uint32_t* QuadIndices(std::size_t quads) const;
    bool SeenFlat(const Mat4& mvp, Vec2 pixels, Flat& flat) const;
    // The chunk's pixel span on screen relative to the rounded origin, at the images' zoom.
    void ImageSpan(int cx, int cy, int& x0, int& y0, int& x1, int& y1) const;
    void DrawImage(DrawWriter& out, int cx, int cy, Chunk& chunk) const;
    void EmitDirect(SceneWriter& out, const std::vector<int>& chunks) const;
    void DropImage(Chunk& chunk) const;
    void TrimImages(std::size_t budget) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<GridCell> cells_;
    TexturePtr background_;
    // Caches rebuilt while drawing (Emit is const by the renderer contract).
    mutable std::vector<Chunk> chunks_;
    mutable GridStyle builtStyle_;
    mutable const DigitAtlas* builtDigits_ = nullptr;
    mutable TexturePtr builtDigitTexture_;
    // The highlighted cells' indices, gathered again after a highlight changed (a highlighted cell
    // under a diamond keeps the highlight in its texel, which a new colour rewrites).
    mutable std::vector<std::uint32_t> highlighted_;
    mutable bool highlightedStale_ = false;
    mutable std::uint64_t chunkBuilds_ = 0;
    mutable SpritePtr drawnDiamond_; // Diamond or SmallDiamond, for the zoom of the current draw
    bool Glints() const; // drawn this draw
    mutable std::size_t drawnChunks_ = 0;
    // Chunk images: the zoom they are drawn at, counted up whenever it changes.
    mutable Vec2 imageScale_{0, 0};
    mutable std::uint64_t imageEpoch_ = 1;
    mutable Vec2 lastScale_{0, 0}; // the zoom of the previous draw (none: not seen flat)
    mutable std::uint64_t draws_ = 0;
    mutable std::uint64_t imageBuilds_ = 0;
    mutable std::size_t copiedChunks_ = 0;
    mutable std::size_t imagePixels_ = 0;
    mutable std::vector<int> direct_;
    mutable std::uint64_t restyled_ = 0; // the draw that last saw the style change
    mutable std::vector<DrawVertex> pixelScratch_;
    // Scratch buffers reused from frame to frame, so drawing allocates nothing once warm.
    mutable std::vector<int> visible_;
    mutable std::vector<WorldVertex> scratch_;
    mutable std::vector<WorldVertex> batch_;
    mutable std::vector<std::uint32_t> quadIndices_;
};

} // namespace pg
