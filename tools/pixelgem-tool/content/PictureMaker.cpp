/*
 * Draws the art twice, first small to find its visible part and then large through a view fitted
 * to the cell grid. The opaque pixels of the large drawing give a palette, and each block of
 * pixels votes for one palette index, which makes a Grid. Close colours are then merged, speckle
 * is cleaned, a background is chosen and the result is painted and measured. The palette isn't
 * changed or compacted after it is made, so an index in the Grid means the same colour in every
 * step, and entries that lose all their cells have to be skipped by count.
 */
#include "content/PictureMaker.h"

#include "create/palette/ColorSpace.h"
#include "create/palette/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace pg::content {
using namespace pg::palette;
namespace {

// Lies outside the palette's indices, so it must be tested for before a cell is used to index the
// palette or a list of counts.
constexpr int kBackground = -1;
constexpr std::uint8_t kOpaque = 128; // pixels at least this opaque belong to the subject

// Cells are stored row by row, so (x, y) is at y * Width + x. At doesn't check its arguments;
// callers keep them in range.
struct Grid {
    int Width = 0, Height = 0;
    std::vector<int> Cells; // palette index, or kBackground
    int& At(int x, int y) { return Cells[std::size_t(y) * Width + x]; }
    int At(int x, int y) const { return Cells[std::size_t(y) * Width + x]; }
};

// Width and Height are in cells. View is in fractions of the document and can reach below 0 or
// above 1, because the margin may lie outside the art.
struct Layout {
    int Width = 0, Height = 0, PixelsPerCell = 1;
    Frame View;
};

// The visible part of the art as fractions of the document, from a quick small drawing.
Result<Frame> VisibleBounds(const SvgArt& art) {
    // The longer side gets 256 pixels: an aspect of 2 gives 256 x 128 and 0.5 gives 128 x 256.
    // Very thin art still gets at least one pixel across.
    const int probe = 256;
    int w = art.Aspect() >= 1 ? probe : std::max(1, int(std::lround(probe * art.Aspect())));
    int h = art.Aspect() >= 1 ? std::max(1, int(std::lround(probe / art.Aspect()))) : probe;
    PG_TRY(raster, art.Render(w, h));
    // The box starts inside out, so the first visible pixel sets all four sides and x1 stays -1 if
    // there is none. Alpha 64 is enough here, lower than kOpaque, so faint edges also count
    // towards the crop.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (raster.At(x, y).A >= 64) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return Error("the art has no visible part");
    // x1 and y1 are the last visible pixels, so 1 is added to reach their far edge: columns 64 to
    // 191 of 256 give 0.25 to 0.75.
    return Frame{double(x0) / w, double(y0) / h, double(x1 + 1) / w, double(y1 + 1) / h};
}

// Fits the visible part into a grid whose longer side has options.Size cells, centred, with the
// margin on every side.
Layout FitGrid(const SvgArt& art, const Frame& visible, const PictureOptions& options) {
    // Work in units where the document is Aspect wide and 1 high.
    double bw = visible.Width() * art.Aspect(), bh = visible.Height();
    // Size 32 with a margin of 1 leaves 30 cells for the subject. At least one is kept, however
    // large the margin, so the division below can't be by zero.
    int inner = std::max(1, options.Size - 2 * options.MarginCells);
    double cell = std::max(bw, bh) / inner;
    auto cellsFor = [&](double extent) {
        // The small subtraction keeps rounding noise from adding a cell: 15.0000000001 becomes 15,
        // not 16. With a margin of 1 the side is then 17 cells.
        int n = int(std::ceil(extent / cell - 1e-6)) + 2 * options.MarginCells;
        return std::clamp(n, 1, options.Size);
    };
    Layout layout;
    layout.Width = bw >= bh ? options.Size : cellsFor(bw);
    layout.Height = bw >= bh ? cellsFor(bh) : options.Size;
    // Rounds up to whole pixels: 512 over 32 cells is 16, over 48 cells is 11. At least 2, so a
    // cell is a vote among several pixels.
    layout.PixelsPerCell = std::max(2, int(std::ceil(double(options.RenderPixels) / options.Size)));
    // The centre and size are worked out in units of the document's height, where cells are
    // square. Horizontal values are divided by the aspect again to become fractions of the width.
    double cx = (visible.X0 + visible.X1) / 2 * art.Aspect(), cy = (visible.Y0 + visible.Y1) / 2;
    double fw = layout.Width * cell, fh = layout.Height * cell;
    layout.View = {(cx - fw / 2) / art.Aspect(), cy - fh / 2, (cx + fw / 2) / art.Aspect(), cy + fh / 2};
    return layout;
}

// Every cell takes the colour most of its pixels have; transparent pixels vote for the background.
Grid CellModes(const Raster& raster, const Layout& layout, const std::vector<Rgba>& palette) {
    // Remembers the palette index of each distinct colour, so the search through the palette runs
    // once per colour and not once per pixel.
    std::unordered_map<std::uint32_t, int> nearest;
    Grid grid{layout.Width, layout.Height, std::vector<int>(std::size_t(layout.Width) * layout.Height, kBackground)};
    // Slot 0 counts votes for the background and slot i + 1 those for palette index i.
    std::vector<int> votes(palette.size() + 1);
    const int s = layout.PixelsPerCell;
    for (int cy = 0; cy < layout.Height; ++cy)
        for (int cx = 0; cx < layout.Width; ++cx) {
            std::fill(votes.begin(), votes.end(), 0);
            for (int y = cy * s; y < (cy + 1) * s; ++y)
                for (int x = cx * s; x < (cx + 1) * s; ++x) {
                    Rgba p = raster.At(x, y);
                    if (p.A < kOpaque || palette.empty()) {
                        ++votes[0];
                        continue;
                    }
                    // Alpha is made full so that the same colour at different opacities shares one
                    // cache entry and is compared as the palette colours were made, opaque.
                    p.A = 255;
                    auto [it, added] = nearest.try_emplace(p.Packed(), 0);
                    if (added) it->second = Nearest(palette, p);
                    ++votes[it->second + 1];
                }
            // Ties go to the subject (keeps thin outlines) and then to the more frequent colour.
            int best = 0;
            // With 100 background votes, 100 for one colour and 56 for another, the first colour
            // wins. Between two colours only a higher count takes over, so a tie stays with the
            // lower index, which is the more frequent one because the palette is sorted that way.
            for (std::size_t i = 1; i < votes.size(); ++i)
                if (votes[i] > votes[best] || (best == 0 && votes[i] == votes[0] && votes[i] > 0)) best = int(i);
            // Moves slot numbers back to palette indices; slot 0 becomes kBackground.
            grid.At(cx, cy) = best - 1;
        }
    return grid;
}

std::vector<int> CountCells(const Grid& grid, std::size_t colors) {
    std::vector<int> counts(colors);
    for (int c : grid.Cells)
        if (c != kBackground) ++counts[c];
    return counts;
}

// Colours too close to tell apart become the more used one.
void MergeCloseColors(Grid& grid, const std::vector<Rgba>& palette, float distance) {
    // Weights are cells in the grid, not pixels in the drawing, so the colour that wins a merge is
    // the one seen more in the finished picture.
    std::vector<int> counts = CountCells(grid, palette.size());
    std::vector<int> target(palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i) target[i] = int(i);
    // Each pass joins the closest pair of colours still in use that are nearer than the limit. A
    // pass removes one colour from use, so the loop ends.
    for (bool merged = true; merged;) {
        merged = false;
        float best = distance;
        int from = -1, to = -1;
        for (std::size_t a = 0; a < palette.size(); ++a)
            for (std::size_t b = a + 1; b < palette.size(); ++b) {
                // Only colours that still stand for themselves and have cells take part; a colour
                // already merged away must not be merged again.
                if (target[a] != int(a) || target[b] != int(b) || !counts[a] || !counts[b]) continue;
                float d = Distance(palette[a], palette[b]);
                if (d < best) {
                    best = d;
                    bool aWins = counts[a] >= counts[b];
                    from = aWins ? int(b) : int(a);
                    to = aWins ? int(a) : int(b);
                }
            }
        if (from < 0) break;
        // Everything that pointed to the losing colour is redirected, so target leads straight to
        // a surviving colour and one lookup per cell is enough at the end.
        for (auto& t : target)
            if (t == from) t = to;
        // The winner carries the joined weight into later passes: 30 and 20 cells become 50, which
        // then wins over a close colour with 40.
        counts[to] += counts[from];
        counts[from] = 0;
        merged = true;
    }
    for (int& c : grid.Cells)
        if (c != kBackground) c = target[c];
}

// A lone cell (no 4-neighbour of its colour) that is close in colour to the colour most of its
// 4-neighbours have joins them: such cells come from anti-aliased edges, not from the art.
void CleanSpeckle(Grid& grid, const std::vector<Rgba>& palette, float distance) {
    // Changes go to a copy while neighbours are read from the original, so one recoloured cell
    // can't influence the next and the scan order doesn't matter.
    Grid out = grid;
    const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
    for (int y = 0; y < grid.Height; ++y)
        for (int x = 0; x < grid.Width; ++x) {
            int c = grid.At(x, y);
            if (c == kBackground) continue;
            std::array<int, 4> around{};
            int n = 0;
            bool alone = true;
            for (int i = 0; i < 4; ++i) {
                int nx = x + dx[i], ny = y + dy[i];
                // Cells at the border simply have fewer neighbours; only the first n entries of
                // around are valid.
                if (nx < 0 || ny < 0 || nx >= grid.Width || ny >= grid.Height) continue;
                around[n++] = grid.At(nx, ny);
                if (around[n - 1] == c) alone = false;
            }
            if (!alone || n == 0) continue;
            // The first neighbour with the highest count wins, in the order right, left, below,
            // above. The cell changes only if at least two neighbours share that colour and it
            // isn't the background, so a lone dot on empty ground stays.
            int major = around[0], majorVotes = 0;
            for (int i = 0; i < n; ++i) {
                int v = int(std::count(around.begin(), around.begin() + n, around[i]));
                if (v > majorVotes) {
                    majorVotes = v;
                    major = around[i];
                }
            }
            if (major != kBackground && majorVotes >= 2 && Distance(palette[c], palette[major]) < distance)
                out.At(x, y) = major;
        }
    grid = std::move(out);
}

// The first candidate (white, then light tones) that sets the whole outline off well and is not a
// subject colour; failing that, the one that leaves the least of the outline weak.
Rgba ChooseBackground(const Grid& grid, const std::vector<Rgba>& palette, const std::vector<Rgba>& used,
                      const PictureOptions& options) {
    // Transparent black marks the background: no subject colour is transparent.
    const Rgba none{0, 0, 0, 0};
    Raster marked(grid.Width, grid.Height, none);
    for (int y = 0; y < grid.Height; ++y)
        for (int x = 0; x < grid.Width; ++x)
            if (int c = grid.At(x, y); c != kBackground) marked.At(x, y) = palette[c];
    std::vector<Rgba> outline = OutlineCells(marked, none);
    // Tests every colour in use, not just those on the outline, so cells inside the subject can't
    // be mistaken for background either.
    auto separated = [&](Rgba bg) {
        for (Rgba c : used)
            if (Distance(bg, c) < options.Limits.MinBackgroundSeparation) return false;
        return true;
    };
    auto candidates = BackgroundCandidates();
    for (Rgba c : candidates)
        if (separated(c) && WeakShare(outline, c, options.OutlineContrast) == 0) return c;
    Rgba best = candidates[0];
    // Starts above the 1.5 given to candidates too close to a subject colour, and 1.5 is above any
    // share of the outline. A separated candidate therefore beats one that isn't, and if none is
    // separated the first one, white, is kept.
    double bestShare = 2;
    for (Rgba c : candidates) {
        // Uses the same contrast limit that MakePicture passes to Measure, so the fallback is
        // ranked by what the quality report will count.
        double share = separated(c) ? WeakShare(outline, c, options.Limits.WeakContrast) : 1.5;
        if (share < bestShare) {
            bestShare = share;
            best = c;
        }
    }
    return best;
}

} // namespace

// The array is static, so the returned span stays valid. Order matters: ChooseBackground takes the
// first that passes, and ties in its fallback go to the earlier one.
std::span<const Rgba> BackgroundCandidates() {
    static const Rgba candidates[] = {
        {255, 255, 255, 255}, // white
        {220, 234, 250, 255}, // pale blue
        {255, 240, 205, 255}, // cream
        {218, 242, 222, 255}, // mint
        {236, 226, 250, 255}, // lavender
        {252, 224, 234, 255}, // blush
        {176, 212, 244, 255}, // sky
        {200, 200, 206, 255}, // light grey
        {140, 186, 236, 255}, // deep sky, for white subjects
    };
    return candidates;
}

Result<Picture> MakePicture(const SvgArt& art, const PictureOptions& options) {
    if (options.Size < kPictureSizes.Min || options.Size > kPictureSizes.Max)
        return Error("picture size must be " + std::to_string(kPictureSizes.Min) + " to " +
                     std::to_string(kPictureSizes.Max) + " cells");
    if (options.Colors < kPictureColours.Min || options.Colors > kPictureColours.Max)
        return Error("colour count must be " + std::to_string(kPictureColours.Min) + " to " +
                     std::to_string(kPictureColours.Max));
    PG_TRY(visible, VisibleBounds(art));
    Layout layout = FitGrid(art, visible, options);
    // The drawing is a whole number of pixels per cell each way, which is what lets CellModes read
    // full blocks without leaving the raster.
    PG_TRY(raster, art.Render(layout.Width * layout.PixelsPerCell, layout.Height * layout.PixelsPerCell, layout.View));

    // Alpha is dropped so that one colour at several opacities is counted once. Art that is faint
    // throughout, with alpha from 64 to 127, gets past VisibleBounds but adds nothing here, and
    // its cells all become background.
    std::vector<Rgba> opaque;
    opaque.reserve(raster.Pixels.size());
    for (Rgba p : raster.Pixels)
        if (p.A >= kOpaque) opaque.push_back({p.R, p.G, p.B, 255});
    // One colour is held back for the background, so a limit of 12 gives the subject at most 11.
    std::vector<Rgba> palette = ReducePalette(Histogram(opaque), options.Colors - 1);

    Grid grid = CellModes(raster, layout, palette);
    // Merging comes before cleaning: cells that were alone only because of a near-identical shade
    // become part of their neighbours and are no longer candidates for recolouring.
    MergeCloseColors(grid, palette, options.MergeDistance);
    CleanSpeckle(grid, palette, options.CleanDistance);

    // Counted again because both steps above move cells between colours. Colours left without
    // cells are kept out of used, so they can't rule out a background.
    std::vector<int> counts = CountCells(grid, palette.size());
    std::vector<Rgba> used;
    for (std::size_t i = 0; i < palette.size(); ++i)
        if (counts[i]) used.push_back(palette[i]);

    Picture picture;
    picture.Background = ChooseBackground(grid, palette, used, options);
    picture.Image = Raster(layout.Width, layout.Height, picture.Background);
    for (int y = 0; y < layout.Height; ++y)
        for (int x = 0; x < layout.Width; ++x)
            if (int c = grid.At(x, y); c != kBackground) picture.Image.At(x, y) = palette[c];
    // Measured on the painted image, after the background is known. A bad result is stored as
    // Rejection and not returned as an error, so the caller can still look at or write the
    // picture.
    picture.Quality = Measure(picture.Image, picture.Background, options.Limits.WeakContrast);
    picture.Rejection = RejectReason(picture.Quality, options.Limits);
    return picture;
}

Result<Picture> MakePicture(std::string_view svgText, const PictureOptions& options) {
    PG_TRY(art, SvgArt::Parse(svgText));
    return MakePicture(art, options);
}

} // namespace pg::content
