/*
 * Turns a grid of cells into textured quads for the scene, doing the costly work only where
 * something changed. SetCell and Resize store data, write background texels and raise dirty flags;
 * Emit later acts on those flags. In a draw, Emit first compares the style with the one last
 * built, then culls chunks, rebuilds stale ones and finally sends each visible chunk either as a
 * cached image or as quads through EmitDirect. Both paths read the same per-chunk quad lists,
 * which Rebuild fills in local space. The draw counter ties the steps together: it dates style
 * changes, tells which chunks are in view and decides which images may go.
 */
#include "engine/render/GridRenderer.h"

#include "base/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace pg {
namespace {

// A board takes about 40 bytes a cell; this keeps a damaged size from becoming gigabytes.
constexpr std::size_t MaxCells = std::size_t(1) << 22;

// Seen straight on: the board's corners within this of an upright rectangle on screen, pixels.
constexpr float FlatPixels = 0.05f;
// Zooms this close (relative) are the same zoom: a chunk image drawn at one serves the other.
constexpr float SameZoom = 1e-5f;
// New chunk images a draw may make, and images kept, in screens' worth of pixels.
constexpr float NewImageScreens = 2;
// For a 1920 × 1080 view the two limits come to 4,147,200 pixels of new images in a draw and
// 8,294,400 pixels kept.
constexpr float KeptImageScreens = 4;

// The tolerance is relative to b: at 40 pixels a cell it is 0.0004 pixels. With b at zero only an
// exact zero matches, so the initial imageScale_ of zero differs from any real zoom.
bool SameScale(Vec2 a, Vec2 b) {
    return std::abs(a.x - b.x) <= SameZoom * std::abs(b.x) && std::abs(a.y - b.y) <= SameZoom * std::abs(b.y);
}

// Outcode bits of a clip-space point: outside left, right, bottom, top, near, far.
unsigned Outcode(const Vec4& c) {
    // Compares with w instead of dividing by it, so points behind the camera get usable bits too.
    // If the codes of all corners share a bit, the whole flat quad lies beyond that one plane; x =
    // -3 with w = 2, for example, sets bit 1.
    return (c.x < -c.w ? 1u : 0u) | (c.x > c.w ? 2u : 0u) | (c.y < -c.w ? 4u : 0u) | (c.y > c.w ? 8u : 0u) |
           (c.z < -c.w ? 16u : 0u) | (c.z > c.w ? 32u : 0u);
}

// The corner order is bottom-left, bottom-right, top-right, top-left. QuadIndices relies on it and
// on four vertices per quad, so every list filled here can share one index buffer.
void AddQuad(std::vector<WorldVertex>& out, Vec2 lo, Vec2 hi, const pg::Rect& uv, Color tint) {
    out.push_back({{lo.x, lo.y, 0}, tint, {uv.Min.x, uv.Min.y}});
    out.push_back({{hi.x, lo.y, 0}, tint, {uv.Max.x, uv.Min.y}});
    out.push_back({{hi.x, hi.y, 0}, tint, {uv.Max.x, uv.Max.y}});
    out.push_back({{lo.x, hi.y, 0}, tint, {uv.Min.x, uv.Max.y}});
}

} // namespace

void GridRenderer::Resize(int width, int height) {
    // Negative sizes become zero before the casts to std::size_t below, where they would turn into
    // huge counts.
    width = std::max(0, width);
    height = std::max(0, height);
    // The product is taken in std::size_t, so it is not limited by int. MaxCells is 4,194,304: by
    // that limit 2048 × 2048 still passes and 2049 × 2048 does not.
    if (width > MaxSide || height > MaxSide || std::size_t(width) * std::size_t(height) > MaxCells) {
        Log::Error("GridRenderer::Resize: " + std::to_string(width) + "x" + std::to_string(height) +
                   " cells is too large a board; using an empty grid");
        width = height = 0;
    }
    width_ = width;
    height_ = height;
    // Cells and texture must both exist before the loop below, since WriteBackground reads the one
    // and writes the other.
    cells_.assign(std::size_t(width) * height, GridCell{});
    background_ = Texture::Create(width, height, {}, TextureFilter::Point);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) WriteBackground(x, y);
    chunks_.clear();
    // New chunks start with Dirty and ImageDirty set, so the next draw builds those it sees.
    // Clearing the old ones released their images, which is why imagePixels_ restarts at zero. The
    // chunk counts round up: 40 cells across give 3 chunks, the last 8 cells wide.
    chunks_.resize(std::size_t(ChunksX()) * ChunksY());
    highlighted_.clear();
    highlightedStale_ = false;
    imagePixels_ = 0;
}

// The reference points into cells_ for a cell on the board, so a later SetCell shows through it
// and a Resize invalidates it. Outside cells share one constant default.
const GridCell& GridRenderer::Cell(int x, int y) const {
    static const GridCell outside;
    return Contains(x, y) ? cells_[std::size_t(y) * width_ + x] : outside;
}

// Compares old and new to find the least work the change needs: a texel, the chunk's quads, its
// image, or nothing. Diamond colour, look and scale count only when the new cell has a diamond, as
// they are not drawn otherwise.
void GridRenderer::SetCell(int x, int y, const GridCell& cell) {
    if (!Contains(x, y)) return;
    GridCell& old = cells_[std::size_t(y) * width_ + x];
    if (old == cell) return;
    // The texel carries the highlight only under a diamond (see WriteBackground).
    bool background = old.Background != cell.Background ||
                      (old.Highlighted && old.HasDiamond) != (cell.Highlighted && cell.HasDiamond);
    // The highlight also changes the number's colour, so it dirties the chunk too.
    bool chunk = old.Number != cell.Number || old.Symbol != cell.Symbol || old.SymbolPips != cell.SymbolPips ||
                 old.Highlighted != cell.Highlighted || old.HasDiamond != cell.HasDiamond ||
                 (cell.HasDiamond && (old.DiamondColor != cell.DiamondColor || old.DiamondLook != cell.DiamondLook ||
                                      old.DiamondScale != cell.DiamondScale));
    if (old.Highlighted != cell.Highlighted) highlightedStale_ = true;
    // The flags above need the old value and WriteBackground below reads the stored cell, so the
    // assignment has to stand between them.
    old = cell;
    if (background) WriteBackground(x, y);
    if (chunk) ChunkOf(x, y).Dirty = true;
    // A changed texel spoils the cached image even when no quad changed, so this flag is raised
    // for either reason.
    if (background || chunk) ChunkOf(x, y).ImageDirty = true;
}

Vec3 GridRenderer::CellCenter(int x, int y) const {
    return {(float(x) + 0.5f) * Style.CellSize, (float(y) + 0.5f) * Style.CellSize, 0};
}

bool GridRenderer::CellAt(Vec3 local, int& x, int& y) const {
    if (Style.CellSize <= 0) return false;
    float fx = std::floor(local.x / Style.CellSize), fy = std::floor(local.y / Style.CellSize);
    // The range is tested on floats because converting an out-of-range float to int is undefined;
    // the negated form also turns away NaN. Floor keeps points just left of the board out, where
    // truncation would put -0.3 in cell 0. With CellSize 0.1, x = 0.25 gives cell 2.
    if (!(fx >= 0 && fy >= 0 && fx < float(width_) && fy < float(height_))) return false;
    x = int(fx);
    y = int(fy);
    return true;
}

Vec3 GridRenderer::SortPoint() const {
    // The middle of the board in world space: half of width and height in cells, times the cell
    // size.
    return Object().GetTransform().TransformPoint(Vec3(float(width_), float(height_), 0) * (Style.CellSize * 0.5f));
}

void GridRenderer::WriteBackground(int x, int y) const {
    const GridCell& c = cells_[std::size_t(y) * width_ + x];
    Color color = c.Background;
    // A highlighted cell's wash is drawn over its texel; under a diamond, which would cover the
    // wash, it is folded into the texel instead (rare: a filled cell is no longer highlighted).
    if (c.Highlighted && c.HasDiamond) {
        const Color& h = Style.HighlightColor;
        // The highlight's alpha is the mixing weight, while the cell keeps its own alpha. A
        // channel of 0.2 under a highlight of 1.0 at alpha 0.5 becomes 0.6.
        color = Color(glm::mix(Vec3(color), Vec3(h), std::clamp(h.a, 0.0f, 1.0f)), color.a);
    }
    background_->SetPixel(x, y, color);
}

// Style and Digits are public fields that can change without a call, so each draw compares them
// with copies of what was last built. The digit texture is compared as well, since it can be
// replaced inside the same atlas.
void GridRenderer::RestyleIfChanged() const {
    const TexturePtr digitTexture = Digits ? Digits->Texture : nullptr;
    if (builtStyle_ == Style && builtDigits_ == Digits && builtDigitTexture_ == digitTexture) return;
    const bool highlight = builtStyle_.HighlightColor != Style.HighlightColor;
    // The highlight colour is applied when the wash is drawn, so a pulsing highlight leaves every
    // chunk and image as built, apart from highlighted cells under diamonds.
    GridStyle withOldHighlight = Style;
    // Putting the old highlight colour into a copy of the new style makes the comparison below
    // answer whether anything else changed.
    withOldHighlight.HighlightColor = builtStyle_.HighlightColor;
    const bool chunks = !(withOldHighlight == builtStyle_) || builtDigits_ != Digits || builtDigitTexture_ != digitTexture;
    // Emit reads this date to hold back chunk images: a change in draw 10 keeps draws 10 and 11 on
    // the direct path, and draw 12 may use images again.
    if (chunks) restyled_ = draws_;
    builtStyle_ = Style;
    builtDigits_ = Digits;
    builtDigitTexture_ = digitTexture;
    if (chunks)
        for (Chunk& c : chunks_) c.Dirty = true;
    if (!highlight) return;
    // The full scan over the cells runs only after some cell's highlight was switched; further
    // colour changes walk just the gathered list.
    if (highlightedStale_) {
        highlighted_.clear();
        for (std::size_t i = 0; i < cells_.size(); ++i)
            if (cells_[i].Highlighted) highlighted_.push_back(std::uint32_t(i));
        highlightedStale_ = false;
    }
    // Gaining or losing a diamond does not mark the list stale, so the live cell is asked again
    // here.
    for (std::uint32_t i : highlighted_)
        if (cells_[i].Highlighted && cells_[i].HasDiamond) {
            // Undoes the row-by-row index: on a board 40 cells wide, index 85 is x = 5, y = 2.
            const int x = int(i % std::uint32_t(width_)), y = int(i / std::uint32_t(width_));
            WriteBackground(x, y);
            ChunkOf(x, y).ImageDirty = true;
        }
}

// Refills all quad lists of one chunk in local units, independent of the camera apart from the
// digit size. A null size means the chunk gets no numbers. The size is remembered so that Emit can
// tell when the zoom calls for another one.
void GridRenderer::Rebuild(int cx, int cy, Chunk& chunk, const DigitSize* size) const {
    ++chunkBuilds_;
    chunk.Dirty = false;
    chunk.ImageDirty = true;
    chunk.Size = size;
    chunk.Numbers.clear();
    chunk.Diamonds.clear();
    chunk.Glints.clear();
    chunk.Lit.clear();
    chunk.LitNumbers.clear();
    const float cs = Style.CellSize;
    const int x0 = cx * ChunkSide, y0 = cy * ChunkSide;
    const int x1 = std::min(x0 + ChunkSide, width_), y1 = std::min(y0 + ChunkSide, height_);

    const Texture* atlas = size && Digits ? Digits->Texture.get() : nullptr;
    // These checks also guard the divisions by the atlas size and by the band from descent to
    // ascent.
    const bool numbers = atlas && atlas->Width() > 0 && atlas->Height() > 0 && size->Ascent - size->Descent > 0;
    const Vec2 atlasSize = atlas ? Vec2(float(atlas->Width()), float(atlas->Height())) : Vec2(1);
    // Local units per atlas pixel, so the digits' ink is NumberHeight of the cell tall.
    const float k = numbers ? cs * Style.NumberHeight / (size->Ascent - size->Descent) : 0;

    const float half = cs * std::clamp(Style.DiamondSize, 0.0f, 1.0f) * 0.5f;
    const pg::Rect diamondUv = Style.Diamond ? Style.Diamond->UvRect() : pg::Rect{{0, 0}, {1, 1}};

    for (int y = y0; y < y1; ++y) {
        // The highlight's wash: one quad per run of highlighted cells without a diamond.
        for (int x = x0; x < x1;) {
            auto lit = [&](int at) {
                const GridCell& c = cells_[std::size_t(y) * width_ + at];
                return c.Highlighted && !c.HasDiamond;
            };
            if (!lit(x)) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < x1 && lit(end)) ++end;
            // Cells 2 to 5 lit in a row make one quad from x = 2 to x = 6. White is a placeholder:
            // the wash colour replaces it at draw time, so a changing highlight leaves these quads
            // valid. Runs end at the chunk's edge.
            AddQuad(chunk.Lit, Vec2(float(x), float(y)) * cs, Vec2(float(end), float(y + 1)) * cs, {{0, 0}, {1, 1}},
                    colors::White);
            x = end;
        }
        for (int x = x0; x < x1; ++x) {
            const GridCell& c = cells_[std::size_t(y) * width_ + x];
            const Vec2 center((float(x) + 0.5f) * cs, (float(y) + 0.5f) * cs);
            if (c.HasDiamond) {
                if (Style.DiamondLooks.empty()) {
                    AddQuad(chunk.Diamonds, center - Vec2(half), center + Vec2(half), diamondUv, c.DiamondColor);
                } else {
                    // Looks past the end show the last one. The list was found non-empty above,
                    // without which size() - 1 would wrap around.
                    const std::size_t index = std::min<std::size_t>(c.DiamondLook, Style.DiamondLooks.size() - 1);
                    // A scale that is not finite counts as full size, since clamping alone would
                    // not remove a NaN.
                    const float h = half * (std::isfinite(c.DiamondScale) ? std::clamp(c.DiamondScale, 0.0f, 1.0f) : 1.0f);
                    const Vec2 lo = center - Vec2(h), hi = center + Vec2(h);
                    AddQuad(chunk.Diamonds, lo, hi, Style.DiamondLooks[index], c.DiamondColor);
                    if (Style.Glint && !Style.GlintLooks.empty()) {
                        const pg::Rect& glint = Style.GlintLooks[std::min(index, Style.GlintLooks.size() - 1)];
                        // GlintArea is measured within the diamond's own rectangle, so the glint
                        // shrinks with it, and taking the diamond's alpha makes both fade
                        // together.
                        AddQuad(chunk.Glints, glm::mix(lo, hi, Style.GlintArea.Min), glm::mix(lo, hi, Style.GlintArea.Max), glint,
                                Color(1, 1, 1, c.DiamondColor.a));
                    }
                }
                continue;
            }
            if (!numbers || c.Number <= 0) continue;
            char digits[12];
            int count = 0;
            // Digits come out lowest first, so 407 is stored as 7, 0, 4 and the drawing loop below
            // runs backwards. A positive 32-bit int has at most 10 digits, which fits the array.
            for (int n = c.Number; n > 0 && count < 12; n /= 10) digits[count++] = char(n % 10);
            // With a symbol, the number and the symbol (a square as tall as the digits, and its
            // pips) stand side by side, scaled down together where they would not fit the cell.
            const bool symbol = c.Symbol >= 0 && std::size_t(c.Symbol) < size->Symbols.size();
            const bool pips = symbol && c.SymbolPips > 0 && !size->Pip.Empty();
            const float band = size->Ascent - size->Descent;
            const float symbolSide = band * 1.15f, gap = band * 0.12f, pipSide = band * 0.4f;
            float width = size->NumberWidth(c.Number);
            if (symbol) width += gap + symbolSide + (pips ? float(c.SymbolPips) * pipSide : 0);
            // Only a number with a symbol is shrunk to fit; a plain number keeps k whatever its
            // width. For a cell of 0.1 and a total width of 50 atlas pixels the limit is 0.094 /
            // 50 = 0.00188, which wins over a k of 0.0025.
            const float kc = symbol ? std::min(k, cs * 0.94f / std::max(width, 1e-6f)) : k;
            // Centred on the cell: the pen starts half the width left of the centre, and the
            // baseline sits so the band from descent to ascent is centred vertically.
            Vec2 pen(center.x - width * kc * 0.5f, center.y - (size->Ascent + size->Descent) * kc * 0.5f);
            const Color tint = c.Highlighted ? Style.HighlightNumberColor : Style.NumberColor;
            // Highlighted numbers get their own list because they must be drawn over the wash,
            // which is not part of the chunk's image.
            std::vector<WorldVertex>& out = c.Highlighted ? chunk.LitNumbers : chunk.Numbers;
            for (int i = count - 1; i >= 0; --i) {
                const DigitGlyph& g = size->Digits[std::size_t(digits[i])];
                // A glyph without pixels adds no quad but still moves the pen.
                if (!g.Region.Empty()) {
                    Vec2 lo = pen + g.Offset * kc;
                    pg::Rect uv{g.Region.Min / atlasSize, g.Region.Max / atlasSize};
                    AddQuad(out, lo, lo + g.Region.Size() * kc, uv, tint);
                }
                pen.x += g.Advance * kc;
            }
            if (!symbol) continue;
            // Each call places a square at the pen, centred vertically on the cell, and moves the
            // pen past it, so the order of the calls is the order from left to right.
            auto square = [&](const pg::Rect& region, float side) {
                const Vec2 lo(pen.x, center.y - side * kc * 0.5f);
                AddQuad(out, lo, lo + Vec2(side * kc), {region.Min / atlasSize, region.Max / atlasSize}, tint);
                pen.x += side * kc;
            };
            pen.x += gap * kc;
            square(size->Symbols[std::size_t(c.Symbol)], symbolSide);
            if (pips)
                for (int p = 0; p < c.SymbolPips; ++p) square(size->Pip, pipSide);
        }
    }
}

// The pattern depends only on the quad's number, so the buffer just grows and any shorter list
// uses its beginning. Quad 2 gives 8, 9, 10 and 8, 10, 11. A later call that grows the buffer can
// move it, so fetch the pointer anew for each use.
const std::uint32_t* GridRenderer::QuadIndices(std::size_t quads) const {
    for (std::size_t q = quadIndices_.size() / 6; q < quads; ++q) {
        auto b = std::uint32_t(q * 4);
        quadIndices_.insert(quadIndices_.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    return quadIndices_.data();
}

// Moves local quads into the world on the CPU, so chunks of one layer can share a single batch. A
// given tint replaces the vertices' own colour and is not multiplied with it.
void GridRenderer::EmitQuads(SceneWriter& out, const TexturePtr& texture, const std::vector<WorldVertex>& local,
                             bool opaque, const Color* tint) const {
    if (local.empty()) return;
    const Mat4& world = Object().GetTransform().WorldMatrix();
    scratch_.resize(local.size());
    for (std::size_t i = 0; i < local.size(); ++i)
        scratch_[i] = {Vec3(world * Vec4(local[i].Position, 1)), tint ? *tint : local[i].Tint, local[i].Uv};
    const std::size_t quads = local.size() / 4;
    out.AddTriangles(texture, scratch_.data(), scratch_.size(), QuadIndices(quads), quads * 6, opaque);
}

bool GridRenderer::SeenFlat(const Mat4& mvp, Vec2 pixels, Flat& flat) const {
    const float w = float(width_) * Style.CellSize, h = float(height_) * Style.CellSize;
    const Vec2 corner[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    Vec2 s[4];
    for (int i = 0; i < 4; ++i) {
        const Vec4 clip = mvp * Vec4(corner[i], 0, 1);
        // Rejects corners at or behind the camera, and NaN, before the division by w.
        if (!(clip.w > 0)) return false;
        // Maps -1..1 to pixels: 0.5 on a view 800 pixels wide lands at 600.
        s[i] = (Vec2(clip) / clip.w + Vec2(1)) * 0.5f * pixels;
    }
    auto near = [](float a, float b) { return std::abs(a - b) <= FlatPixels; };
    // Upright: +x to the right and +y up on screen. A mapping that takes the board's corners to a
    // rectangle's takes every point of the board there too, so the four corners tell.
    if (!near(s[0].y, s[1].y) || !near(s[3].y, s[2].y) || !near(s[0].x, s[3].x) || !near(s[1].x, s[2].x)) return false;
    // Turns away a board that is mirrored, upside down or collapsed to nothing on screen; its
    // image could not be copied upright.
    if (!(s[1].x > s[0].x) || !(s[3].y > s[0].y)) return false;
    flat.Origin = s[0];
    // Scale is in pixels per cell, not per local unit: 40 cells across 800 pixels give 20.
    flat.Scale = {(s[1].x - s[0].x) / float(width_), (s[3].y - s[0].y) / float(height_)};
    return true;
}

void GridRenderer::ImageSpan(int cx, int cy, int& x0, int& y0, int& x1, int& y1) const {
    // Cell edges rounded to whole pixels, as the backend rounds rectangles: neighbouring chunks
    // meet without a gap or an overlap, and a chunk's cells land on the same pixels inside its
    // image as when drawn on the screen directly.
    x0 = int(std::lround(float(cx * ChunkSide) * imageScale_.x));
    y0 = int(std::lround(float(cy * ChunkSide) * imageScale_.y));
    // The far edge uses the same formula as the next chunk's near edge. At 10.1 pixels a cell the
    // edges 161.6 and 323.2 round to 162 and 323, so the first chunk is 162 pixels wide and the
    // second 161.
    x1 = int(std::lround(float(std::min((cx + 1) * ChunkSide, width_)) * imageScale_.x));
    y1 = int(std::lround(float(std::min((cy + 1) * ChunkSide, height_)) * imageScale_.y));
}

// Keeps imagePixels_ in step with the images held, so the size must be read before the image is
// released.
void GridRenderer::DropImage(Chunk& chunk) const {
    if (!chunk.Image) return;
    imagePixels_ -= std::size_t(chunk.Image->Width()) * std::size_t(chunk.Image->Height());
    chunk.Image.reset();
}

void GridRenderer::DrawImage(DrawWriter& out, int cx, int cy, Chunk& chunk) const {
    int x0, y0, x1, y1;
    ImageSpan(cx, cy, x0, y0, x1, y1);
    const int w = x1 - x0, h = y1 - y0;
    // A target of the right size is drawn into again; a new one is made when the size differs or
    // its contents were lost. DropImage goes first so the old pixels leave the count.
    if (!chunk.Image || chunk.Image->Width() != w || chunk.Image->Height() != h || chunk.Image->ContentsLost()) {
        DropImage(chunk);
        chunk.Image = RenderTarget::Create(w, h, true);
        imagePixels_ += std::size_t(w) * std::size_t(h);
    }
    ++imageBuilds_;
    chunk.Epoch = imageEpoch_;
    chunk.ImageDirty = false;

    const int cellX0 = cx * ChunkSide, cellY0 = cy * ChunkSide;
    DrawPass& pass = out.BeginPassBefore(chunk.Image, {float(w), float(h)});
    pass.Clear = true;
    // The background quad below has unrounded edges and can miss part of a pixel row or column at
    // the image's rim; the clear colour, taken from the chunk's bottom-left cell, fills it.
    pass.ClearColor = cells_[std::size_t(cellY0) * width_ + cellX0].Background;
    const Vec2 offset{float(x0), float(y0)};

    // Background: the chunk's texels over the whole image (the cells' own edges, unrounded).
    const Vec2 lo{float(cellX0), float(cellY0)};
    const Vec2 hi{float(std::min(cellX0 + ChunkSide, width_)), float(std::min(cellY0 + ChunkSide, height_))};
    // At 10.1 pixels a cell the second chunk starts at 161.6 - 162 = -0.4 and ends at 161.2 in an
    // image 161 pixels wide.
    const Vec2 a = lo * imageScale_ - offset, b = hi * imageScale_ - offset;
    const Vec2 corners[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
    const Vec2 texels{float(width_), float(height_)};
    out.AddQuad(background_, corners, {lo / texels, hi / texels}, colors::White, true);

    // Numbers, diamonds, then glints, the same order as in EmitDirect. The wash and the
    // highlighted numbers are left out here and added by DrawLit on each draw.
    if (Digits && !Digits->Empty()) PixelQuads(out, Digits->Texture, chunk.Numbers, -offset, nullptr);
    PixelQuads(out, drawnDiamond_ ? drawnDiamond_->Texture : nullptr, chunk.Diamonds, -offset, nullptr);
    if (Glints()) PixelQuads(out, Style.Glint->Texture, chunk.Glints, -offset, nullptr);
    out.EndPassBefore();
}

void GridRenderer::PixelQuads(DrawWriter& out, const TexturePtr& texture, const std::vector<WorldVertex>& local,
                              Vec2 offset, const Color* tint) const {
    if (local.empty()) return;
    // Pixels per local unit: 20 pixels a cell over a CellSize of 0.1 make 200. The offset then
    // shifts the quads either into a chunk image or to the board's origin on screen.
    const Vec2 perUnit = imageScale_ / Style.CellSize;
    pixelScratch_.resize(local.size());
    for (std::size_t i = 0; i < local.size(); ++i)
        pixelScratch_[i] = {Vec2(local[i].Position) * perUnit + offset, tint ? *tint : local[i].Tint, local[i].Uv};
    const std::size_t quads = local.size() / 4;
    out.AddTriangles(texture, pixelScratch_.data(), pixelScratch_.size(), QuadIndices(quads), quads * 6);
}

Color GridRenderer::Wash() const {
    const Color& h = Style.HighlightColor;
    return Color(h.r, h.g, h.b, std::clamp(h.a, 0.0f, 1.0f));
}

// Runs after the chunk's image was copied: first the wash over the backgrounds, then the numbers
// on top of it, so they keep their full colour.
void GridRenderer::DrawLit(DrawWriter& out, Vec2 origin, const Chunk& chunk) const {
    const Color wash = Wash();
    if (wash.a > 0) PixelQuads(out, nullptr, chunk.Lit, origin, &wash);
    if (Digits && !Digits->Empty()) PixelQuads(out, Digits->Texture, chunk.LitNumbers, origin, nullptr);
}

void GridRenderer::TrimImages(std::size_t budget) const {
    if (imagePixels_ <= budget) return;
    // Out of view the longest first; the ones in view stay.
    std::vector<Chunk*> kept;
    // A chunk in view carries the current draw number and is passed over, so the total may stay
    // above the budget when the visible images alone exceed it.
    for (Chunk& c : chunks_)
        if (c.Image && c.LastSeen != draws_) kept.push_back(&c);
    std::sort(kept.begin(), kept.end(), [](const Chunk* a, const Chunk* b) { return a->LastSeen < b->LastSeen; });
    for (Chunk* c : kept) {
        if (imagePixels_ <= budget) break;
        DropImage(*c);
    }
}

// Draws the given chunks layer by layer, not chunk by chunk, so each layer is one batch. batch_ is
// reused, which is why it is cleared before each layer.
void GridRenderer::EmitDirect(SceneWriter& out, const std::vector<int>& chunks) const {
    if (chunks.empty()) return;
    const float cs = Style.CellSize;
    // Backgrounds: one quad per chunk over its texels.
    batch_.clear();
    const Vec2 texels{float(width_), float(height_)};
    for (int index : chunks) {
        // Undoes the chunk index: with 3 chunks across, index 7 is column 1, row 2.
        const int cx = index % ChunksX(), cy = index / ChunksX();
        const Vec2 lo(float(cx * ChunkSide), float(cy * ChunkSide));
        const Vec2 hi(float(std::min((cx + 1) * ChunkSide, width_)), float(std::min((cy + 1) * ChunkSide, height_)));
        AddQuad(batch_, lo * cs, hi * cs, {lo / texels, hi / texels}, colors::White);
    }
    EmitQuads(out, background_, batch_, background_->Opaque()); // opaque cells: drawn without blending

    const Color wash = Wash();
    if (wash.a > 0) {
        batch_.clear();
        for (int index : chunks) {
            const auto& lit = chunks_[std::size_t(index)].Lit;
            batch_.insert(batch_.end(), lit.begin(), lit.end());
        }
        EmitQuads(out, nullptr, batch_, false, &wash);
    }

    batch_.clear();
    for (int index : chunks) {
        const Chunk& c = chunks_[std::size_t(index)];
        batch_.insert(batch_.end(), c.Numbers.begin(), c.Numbers.end());
        batch_.insert(batch_.end(), c.LitNumbers.begin(), c.LitNumbers.end());
    }
    if (Digits && !Digits->Empty()) EmitQuads(out, Digits->Texture, batch_);

    batch_.clear();
    for (int index : chunks) {
        const auto& d = chunks_[std::size_t(index)].Diamonds;
        batch_.insert(batch_.end(), d.begin(), d.end());
    }
    EmitQuads(out, drawnDiamond_ ? drawnDiamond_->Texture : nullptr, batch_);

    if (!Glints()) return;
    batch_.clear();
    for (int index : chunks) {
        const auto& g = chunks_[std::size_t(index)].Glints;
        batch_.insert(batch_.end(), g.begin(), g.end());
    }
    EmitQuads(out, Style.Glint->Texture, batch_);
}

// Depends on drawnDiamond_, so it holds only once Emit has chosen the diamond for this draw. The
// last test rules out glints when there is no diamond sprite at all.
bool GridRenderer::Glints() const { return Style.Glint && drawnDiamond_ == Style.Diamond && drawnDiamond_; }

void GridRenderer::Emit(SceneWriter& out) const {
    drawnChunks_ = 0;
    // Counted before the early return, so draws of an empty board also advance the number that
    // LastSeen and restyled_ are compared with.
    ++draws_;
    if (width_ <= 0 || height_ <= 0 || Style.CellSize <= 0) return;
    // Must come before the chunk loop, which acts on the dirty flags raised here.
    RestyleIfChanged();
    const Camera& camera = out.Cam();
    const Mat4 mvp = camera.ProjectionMatrix() * camera.ViewMatrix() * Object().GetTransform().WorldMatrix();
    const Vec2 pixels = camera.PixelSize();
    const float cs = Style.CellSize;
    const bool digits = Digits && !Digits->Empty();

    visible_.clear();
    float largestCell = 0; // pixels, over the visible chunks
    for (int cy = 0; cy < ChunksY(); ++cy) {
        for (int cx = 0; cx < ChunksX(); ++cx) {
            const int x0 = cx * ChunkSide, y0 = cy * ChunkSide;
            const int x1 = std::min(x0 + ChunkSide, width_), y1 = std::min(y0 + ChunkSide, height_);
            const Vec2 corner[4] = {{x0 * cs, y0 * cs}, {x1 * cs, y0 * cs}, {x1 * cs, y1 * cs}, {x0 * cs, y1 * cs}};
            Vec4 clip[4];
            unsigned all = ~0u;
            bool inFront = true;
            for (int i = 0; i < 4; ++i) {
                clip[i] = mvp * Vec4(corner[i], 0, 1);
                all &= Outcode(clip[i]);
                inFront = inFront && clip[i].w > 0;
            }
            // The test errs towards keeping: a chunk past a corner of the view, with no single
            // plane excluding all its corners, is still drawn.
            if (all) continue; // wholly outside one side of the view

            // A cell's height on screen: the longest chunk edge over the cells along it. A chunk
            // reaching behind the camera is seen up close, so it gets the largest digits.
            float cell = 1e9f;
            if (inFront) {
                Vec2 s[4];
                for (int i = 0; i < 4; ++i) s[i] = (Vec2(clip[i]) / clip[i].w + Vec2(1)) * 0.5f * pixels;
                float across = std::max(glm::length(s[1] - s[0]), glm::length(s[2] - s[3])) / float(x1 - x0);
                float along = std::max(glm::length(s[3] - s[0]), glm::length(s[2] - s[1])) / float(y1 - y0);
                cell = std::max(across, along);
            }
            largestCell = std::max(largestCell, cell);
            const DigitSize* size = nullptr;
            if (digits) {
                float height = cell * Style.NumberHeight;
                // At 20 pixels a cell and NumberHeight 0.55 the digits are 11 pixels tall and a
                // size is picked; at 8 pixels they would be 4.4, under the default minimum of 5,
                // and size stays null.
                if (height >= Style.MinNumberPixels) size = Digits->Pick(height);
            }
            Chunk& chunk = chunks_[std::size_t(cy) * ChunksX() + cx];
            // A moving camera costs no rebuild as long as the picked size stays the same.
            if (chunk.Dirty || chunk.Size != size) Rebuild(cx, cy, chunk, size);
            chunk.LastSeen = draws_;
            visible_.push_back(cy * ChunksX() + cx);
        }
    }
    drawnChunks_ = visible_.size();
    copiedChunks_ = 0;
    if (visible_.empty()) return;

    // One choice for the whole board, by its largest visible cell, so the diamonds go out with a
    // single texture. A chunk reaching behind the camera counts as huge and so selects Diamond in
    // practice.
    drawnDiamond_ = Style.SmallDiamond && largestCell < Style.SmallDiamondPixels ? Style.SmallDiamond : Style.Diamond;

    // Chunk images: only for a board seen straight on at a zoom and style that held since the
    // last draw (a zoom or a fade in progress would draw every image anew each frame).
    Flat flat;
    const bool seenFlat = SeenFlat(mvp, pixels, flat);
    // Compares with the previous draw's zoom, so it must run before lastScale_ is overwritten. A
    // zero there means the board was not seen flat, and the first flat draw therefore goes direct.
    const bool steady = seenFlat && lastScale_.x > 0 && SameScale(flat.Scale, lastScale_) && restyled_ + 1 < draws_;
    lastScale_ = seenFlat ? flat.Scale : Vec2(0);
    // Chunk images are copied without blending, so see-through backgrounds stay on the direct
    // path. With 16 cells a side and a limit of 1024 pixels, images stop above 64 pixels a cell.
    const bool images = CacheChunks && steady && background_->Opaque() &&
                        flat.Scale.x * ChunkSide <= float(MaxImageSide) && flat.Scale.y * ChunkSide <= float(MaxImageSide);
    const float screen = std::max(1.0f, pixels.x * pixels.y);
    // Images of chunks out of view are dropped too, since their pixel spans belong to the old
    // zoom.
    if (images && !SameScale(flat.Scale, imageScale_)) {
        imageScale_ = flat.Scale;
        ++imageEpoch_;
        for (Chunk& c : chunks_) DropImage(c);
    }

    direct_.clear();
    if (!images) {
        direct_ = visible_;
    } else {
        DrawWriter& writer = out.Out();
        // A whole-pixel origin lets the images be copied pixel for pixel, and panning the board
        // needs no new ones.
        const Vec2 origin = glm::round(flat.Origin);
        std::size_t made = 0;
        const auto newBudget = std::size_t(screen * NewImageScreens);
        for (int index : visible_) {
            Chunk& chunk = chunks_[std::size_t(index)];
            const int cx = index % ChunksX(), cy = index / ChunksX();
            int x0, y0, x1, y1;
            ImageSpan(cx, cy, x0, y0, x1, y1);
            const std::size_t area = std::size_t(std::max(0, x1 - x0)) * std::size_t(std::max(0, y1 - y0));
            const bool current = chunk.Image && chunk.Epoch == imageEpoch_ && !chunk.ImageDirty &&
                                 !chunk.Image->ContentsLost();
            // The first image is made even if it exceeds the budget, so each draw makes progress.
            // In a 1000 × 1000 view the budget is 2,000,000 pixels: two chunks of 960 × 960 take
            // 1,843,200 and a third waits. A chunk that rounds to no pixels has no image to make.
            if (area == 0 || (!current && made > 0 && made + area > newBudget)) {
                direct_.push_back(index); // drawn from its quads this frame, its image the next
                continue;
            }
            if (!current) {
                DrawImage(writer, cx, cy, chunk);
                made += area;
            }
            const Vec2 lo = origin + Vec2(float(x0), float(y0)), hi = origin + Vec2(float(x1), float(y1));
            const Vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
            writer.AddQuad(chunk.Image, corners, {{0, 0}, {1, 1}}, colors::White, true);
            if (!chunk.Lit.empty() || !chunk.LitNumbers.empty()) DrawLit(writer, origin, chunk);
            ++copiedChunks_;
        }
    }
    EmitDirect(out, direct_);
    // Comes last, when the new images are counted and LastSeen marks the chunks in view.
    TrimImages(std::size_t(screen * KeptImageScreens));
}

} // namespace pg
