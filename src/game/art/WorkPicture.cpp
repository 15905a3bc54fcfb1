/*
 * Renders a work into one image by precomputing small cell-sized blocks and stamping them for each
 * cell. Shrink averages atlas regions down to such a block, for the gem and for the digits that
 * NumberBlock sets side by side. Draw turns the gem block into brightness factors for filled
 * cells, and lays number blocks over grey with Over for unfilled ones. Save passes Draw's result
 * on to the PNG encoder and then to the file.
 */
#include "game/art/WorkPicture.h"

#include "game/art/GameArt.h"
#include "platform/Files.h"
#include "platform/image/ImageCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace pg {
namespace {

// Channels run 0..1 and colour is not premultiplied by A. The default is fully transparent, which
// the code below uses as "nothing drawn here".
struct Rgbaf {
    float R = 0, G = 0, B = 0, A = 0;
};

// The mean of the texels of `region` (texture pixels) that fall in each of n × n blocks.
std::vector<Rgbaf> Shrink(const Texture& texture, pg::Rect region, int n, int m) {
    std::vector<Rgbaf> out(std::size_t(n) * std::size_t(m));
    const auto& px = texture.Pixels();
    const int tw = texture.Width(), th = texture.Height();
    // A texture without its pixels in memory yields transparent blocks instead of a read out of
    // range.
    if (tw <= 0 || th <= 0 || px.size() < std::size_t(tw) * std::size_t(th) * 4) return out;
    const float w = region.Size().x / float(n), h = region.Size().y / float(m);
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) {
            const int x0 = std::clamp(int(std::floor(region.Min.x + float(i) * w)), 0, tw - 1);
            const int y0 = std::clamp(int(std::floor(region.Min.y + float(j) * h)), 0, th - 1);
            // Rounding outwards, with at least one texel per block, keeps the count above zero
            // even when the region is smaller than the output. Neighbours may share a texel: a
            // region 10 wide over 4 blocks gives 0..3, then 2..5.
            const int x1 = std::clamp(int(std::ceil(region.Min.x + float(i + 1) * w)), x0 + 1, tw);
            const int y1 = std::clamp(int(std::ceil(region.Min.y + float(j + 1) * h)), y0 + 1, th);
            Rgbaf sum;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const std::uint8_t* p = &px[(std::size_t(y) * std::size_t(tw) + std::size_t(x)) * 4];
                    const float a = float(p[3]) / 255.0f;
                    sum.R += float(p[0]) / 255.0f * a;
                    sum.G += float(p[1]) / 255.0f * a;
                    sum.B += float(p[2]) / 255.0f * a;
                    sum.A += a;
                }
            const float count = float((x1 - x0) * (y1 - y0));
            Rgbaf& o = out[std::size_t(j) * std::size_t(n) + std::size_t(i)];
            // Colour is weighted by alpha, so transparent texels don't darken edges, while A is
            // the plain mean. One opaque red and one clear texel give full red at A 0.5.
            if (sum.A > 0) o = {sum.R / sum.A, sum.G / sum.A, sum.B / sum.A, sum.A / count};
        }
    return out;
}

// `over` (tinted by `tint`) laid over an opaque colour.
Rgba8 Over(const Rgbaf& over, Rgbaf tint, Rgbaf under) {
    auto mix = [&](float top, float t, float bottom) {
        // The top colour isn't premultiplied, so its alpha is applied here. A zero alpha leaves
        // the under colour as it was.
        const float v = top * t * over.A + bottom * (1 - over.A);
        return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return {mix(over.R, tint.R, under.R), mix(over.G, tint.G, under.G), mix(over.B, tint.B, under.B), 255};
}

Rgbaf Of(Rgba8 c) { return {float(c.R) / 255, float(c.G) / 255, float(c.B) / 255, 1}; }

// A number in the board's digits, centred on an n × n block (transparent around it).
std::vector<Rgbaf> NumberBlock(int number, int n) {
    std::vector<Rgbaf> out(std::size_t(n) * std::size_t(n));
    const GameArt& art = GameArt::Get();
    if (!art.Digits) return out;
    const std::string digits = std::to_string(number);
    // A digit's cell of the atlas is 64 units: its strokes take 48 × 60 of them, 40 apart.
    const float k = float(art.DigitCell) / 64.0f;
    const float height = float(n) * 0.5f, unit = height / 60.0f;
    const float advance = 40 * unit, glyphWidth = 48 * unit;
    const float total = advance * float(digits.size() - 1) + glyphWidth;
    // Long numbers shrink to nine tenths of the block. At n = 16 a digit is 6.4 wide and the
    // advance 5.33, so two digits (11.7) keep their size, while three (17.1) scale by 0.84 to
    // 14.4.
    const float scale = std::min(1.0f, float(n) * 0.9f / total);
    const int gh = std::max(1, int(std::lround(height * scale))), gw = std::max(1, int(std::lround(glyphWidth * scale)));
    const float left = (float(n) - total * scale) / 2;
    const int y0 = (n - gh) / 2;
    for (std::size_t d = 0; d < digits.size(); ++d) {
        const int digit = digits[d] - '0';
        // Digit 3 with a 64 pixel cell reads x 200..248 and y 2..62.
        const pg::Rect region{{(float(digit) * 64 + 8) * k, 2 * k}, {(float(digit) * 64 + 56) * k, 62 * k}};
        const std::vector<Rgbaf> glyph = Shrink(*art.Digits, region, gw, gh);
        const int x0 = int(std::lround(left + advance * scale * float(d)));
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                const int ox = x0 + x, oy = y0 + y;
                if (ox < 0 || oy < 0 || ox >= n || oy >= n) continue;
                Rgbaf& o = out[std::size_t(oy) * std::size_t(n) + std::size_t(ox)];
                const Rgbaf& g = glyph[std::size_t(y) * std::size_t(gw) + std::size_t(x)];
                // Digits advance by less than their width, so their boxes overlap. Keeping the
                // stronger alpha stops a glyph's clear margin from erasing its neighbour's stroke.
                if (g.A > o.A) o = g;
            }
    }
    return out;
}

} // namespace

Image WorkPicture::Draw(const ImageViewInfo& work, int cell) {
    if (cell < MinCell || cell > MaxCell || work.Width <= 0 || work.Height <= 0) return {};
    // 64-bit sizes keep the products from overflowing before the limits are checked; the casts to
    // int come only after that.
    const std::int64_t w = std::int64_t(work.Width) * cell, h = std::int64_t(work.Height) * cell;
    if (w > Image::MaxSide || h > Image::MaxSide || w * h > Image::MaxPixels) return {};
    Image out(static_cast<int>(w), static_cast<int>(h));
    const GameArt& art = GameArt::Get();
    // One look of the board's gems for every cell (untouched by turn and shine).
    const Texture* gem = art.Diamonds ? art.Diamonds->Texture.get() : nullptr;
    const int look = GameArt::DiamondLook(1, 0, 0.5f);
    // Stays transparent if the look can't be found. Every factor below is then 1 and filled cells
    // come out as flat colour.
    std::vector<Rgbaf> diamond(std::size_t(cell) * std::size_t(cell));
    if (gem && look >= 0 && std::size_t(look) < art.DiamondLooks.size()) {
        const Vec2 size(float(gem->Width()), float(gem->Height()));
        const pg::Rect uv = art.DiamondLooks[std::size_t(look)];
        diamond = Shrink(*gem, pg::Rect{uv.Min * size, uv.Max * size}, cell, cell);
    }
    // The gem's light as a factor on the colour under it, relative to its table (the middle of the
    // block), so the middle of every filled block is the picture's colour itself and the facets
    // lighten and darken around it.
    std::vector<Rgbaf> light(diamond.size());
    {
        // A clear texel gives 1 and leaves the colour alone; black at alpha 0.3 gives 0.7, a
        // shadow.
        auto factor = [](float t, float a) { return a * t + (1 - a); };
        // With cell = 1 this is the only pixel, so each filled cell is exactly its own colour.
        const Rgbaf& mid = diamond[std::size_t(cell / 2) * std::size_t(cell) + std::size_t(cell / 2)];
        const Rgbaf m{factor(mid.R, mid.A), factor(mid.G, mid.A), factor(mid.B, mid.A), 1};
        for (std::size_t i = 0; i < diamond.size(); ++i) {
            const Rgbaf& d = diamond[i];
            // With 0.8 in the middle, a facet of 0.9 becomes 1.125 and lightens. The floor avoids
            // dividing by zero when the middle is black.
            light[i] = {factor(d.R, d.A) / std::max(m.R, 1e-3f), factor(d.G, d.A) / std::max(m.G, 1e-3f),
                        factor(d.B, d.A) / std::max(m.B, 1e-3f), 1};
        }
    }
    // Digits only where a block is large enough to read them.
    const bool numbered = cell >= 12;
    // Each number is rendered once and reused. Map entries don't move on insertion, so the overlay
    // pointer taken below stays valid.
    std::map<int, std::vector<Rgbaf>> numbers;
    const Rgbaf ink{0.28f, 0.28f, 0.30f, 1};
    for (int y = 0; y < work.Height; ++y)
        for (int x = 0; x < work.Width; ++x) {
            const ImageViewInfo::NodeInfo& node = work.Cell(x, y);
            const Rgbaf colour = Of(node.Color);
            const ColorItemInfo* entry = const_cast<ImageViewInfo&>(work).FindColorItem(node.Color);
            if (node.isComplete) {
                // Factors can exceed 1, so bright colours are clamped instead of wrapping round in
                // the byte.
                auto channel = [](float c, float f) { return std::uint8_t(std::lround(std::clamp(c * f, 0.0f, 1.0f) * 255)); };
                for (int j = 0; j < cell; ++j)
                    for (int i = 0; i < cell; ++i) {
                        const Rgbaf& f = light[std::size_t(j) * std::size_t(cell) + std::size_t(i)];
                        out.SetPixel(x * cell + i, y * cell + j,
                                     {channel(colour.R, f.R), channel(colour.G, f.G), channel(colour.B, f.B), 255});
                    }
                continue;
            }
            const std::vector<Rgbaf>* overlay = nullptr;
            Rgbaf tint = colour, under = colour;
            {
                const float lightness = 0.299f * colour.R + 0.587f * colour.G + 0.114f * colour.B;
                // Squeezes lightness into 0.70..0.95, light enough for the dark ink to show on any
                // colour. Pure red has lightness 0.299, giving 0.775, or 198 of 255.
                const float grey = 0.70f + 0.25f * lightness;
                under = {grey, grey, grey, 1};
                tint = ink;
                overlay = nullptr;
                // A colour without a palette entry has no number, so its cell stays plain grey.
                if (numbered && entry) {
                    auto found = numbers.find(entry->Number);
                    if (found == numbers.end()) found = numbers.emplace(entry->Number, NumberBlock(entry->Number, cell)).first;
                    overlay = &found->second;
                }
            }
            for (int j = 0; j < cell; ++j)
                for (int i = 0; i < cell; ++i) {
                    const Rgbaf top = overlay ? (*overlay)[std::size_t(j) * std::size_t(cell) + std::size_t(i)] : Rgbaf{};
                    out.SetPixel(x * cell + i, y * cell + j, Over(top, tint, under));
                }
        }
    return out;
}

Result<void> WorkPicture::Save(const ImageViewInfo& work, const std::filesystem::path& path, int cell) {
    const Image picture = Draw(work, cell);
    // Draw reports a refusal only through an empty image, so the width is the test.
    if (picture.Width() <= 0) return Error("the picture is too large to draw at " + std::to_string(cell) + " pixels a cell");
    auto png = image::EncodePng(picture);
    // Encoding finishes before the path is touched, so a failure here leaves an existing file as
    // it was.
    if (!png) return Error(png.Message());
    return files::WriteAtomic(path, *png);
}

std::string WorkPicture::FileName(const std::string& key) {
    if (!files::IsSafeFileName(key)) return {};
    return "pixelgem-" + key + ".png";
}

} // namespace pg
