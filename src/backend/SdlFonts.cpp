/*
 * Measures text with SDL_ttf and renders glyphs into textures. Each font is held open once at
 * MeasureSize, whose metrics are scaled to the size asked for, and opened again per pixel size
 * when glyphs are rendered. Adding a font also renders its digits into a texture of their own;
 * other glyphs are rendered at first use, packed into shared pages and remembered until the pages
 * are cleared. Handles number the fonts in the order they were added, and an unknown handle falls
 * back to the first.
 */
#include "backend/SdlFonts.h"

#include "base/Log.h"
#include "platform/Files.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pg::backend {

SdlFonts::SdlFonts() {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Log::Error(std::string("[fonts] SDL_ttf failed to start: ") + TTF_GetError());
        return;
    }
    ttfStarted_ = true;
}

SdlFonts::~SdlFonts() {
    for (auto& [key, font] : sized_) TTF_CloseFont(font);
    for (TTF_Font* f : measure_) TTF_CloseFont(f);
    if (ttfStarted_) TTF_Quit();
}

std::optional<FontHandle> SdlFonts::Add(const std::filesystem::path& file) {
    if (!ttfStarted_) return std::nullopt;
    if (!files::IsRegularFile(file)) {
        Log::Error("[fonts] cannot open " + file.string() + ": not a regular file");
        return std::nullopt;
    }
    TTF_Font* f = TTF_OpenFont(file.string().c_str(), MeasureSize);
    if (!f) {
        Log::Error("[fonts] cannot open " + file.string() + ": " + TTF_GetError());
        return std::nullopt;
    }
    // Both lists grow together, so one handle indexes either. This has to come before MakeDigits:
    // it opens the font through Sized, which would take an index past the end of files_ for font
    // 0.
    files_.push_back(file);
    measure_.push_back(f);
    auto handle = FontHandle(files_.size() - 1);
    MakeDigits(handle);
    return handle;
}

// Crops the glyph to the box of its visible pixels and stores the rows bottom first. A glyph
// without visible pixels, such as a space, keeps its advance but has no size and no bytes.
GlyphBitmap RenderGlyph(TTF_Font* font, char32_t codepoint) {
    GlyphBitmap out;
    int advance = 0;
    if (TTF_GlyphMetrics32(font, std::uint32_t(codepoint), nullptr, nullptr, nullptr, nullptr, &advance) == 0)
        out.Advance = float(advance);
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, std::uint32_t(codepoint), SDL_Color{255, 255, 255, 255});
    if (!rendered) return out;
    // The conversion fixes the byte order to red, green, blue, alpha, which lets the scan below
    // read alpha at offset 3.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return out;
    if (SDL_LockSurface(rgba) == 0) {
        // The surface's top row is one ascent above the baseline; its left column is the pen.
        const auto* px = static_cast<const std::uint8_t*>(rgba->pixels);
        // The box starts inside out; x1 is still -1 after the scan when no pixel was visible.
        int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x)
                if (px[y * rgba->pitch + x * 4 + 3] != 0) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        if (x1 >= 0) {
            out.Width = x1 - x0 + 1;
            out.Height = y1 - y0 + 1;
            // The offset leads from the pen on the baseline to the box's lower left corner. With
            // an ascent of 20, a last visible row of 19 gives 0 (the glyph stands on the baseline)
            // and one of 21 gives -2 (it reaches two pixels below).
            out.Offset = {float(x0), float(TTF_FontAscent(font) - (y1 + 1))};
            out.Rgba.resize(std::size_t(out.Width) * std::size_t(out.Height) * 4);
            for (int r = 0; r < out.Height; ++r) {
                // Output row 0 is the lowest visible row, y1. Steps go by pitch because surface
                // rows may be padded beyond their width.
                const std::uint8_t* row = px + (y1 - r) * rgba->pitch + x0 * 4;
                std::copy(row, row + out.Width * 4, &out.Rgba[std::size_t(r) * std::size_t(out.Width) * 4]);
            }
        }
        SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
    return out;
}

// Works in two passes: the first renders the digits and adds up the room they need, the second
// copies them into a buffer of that size.
void SdlFonts::MakeDigits(FontHandle font) {
    // Each size is one row of the ten digits, rows stacked from the bottom, a pixel apart so
    // filtering never reads a neighbour.
    std::vector<std::array<GlyphBitmap, 10>> rows;
    int width = 1, height = 1;
    for (int pixels : DigitSizes) {
        TTF_Font* f = Sized(font, pixels);
        if (!f) continue;
        auto& row = rows.emplace_back();
        // Starts at 1 for the left border, then each digit adds its width and a gap: ten digits 8
        // pixels wide need 1 + 10 × 9 = 91.
        int rowWidth = 1, rowHeight = 0;
        for (int d = 0; d < 10; ++d) {
            row[std::size_t(d)] = RenderGlyph(f, char32_t(U'0' + d));
            rowWidth += row[std::size_t(d)].Width + 1;
            rowHeight = std::max(rowHeight, row[std::size_t(d)].Height);
        }
        width = std::max(width, rowWidth);
        height += rowHeight + 1;
    }
    DigitAtlas atlas;
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4, 0);
    int y = 1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        DigitSize& size = atlas.Sizes.emplace_back();
        size.PixelSize = float(DigitSizes[i]);
        int x = 1, rowHeight = 0;
        for (std::size_t d = 0; d < 10; ++d) {
            const GlyphBitmap& g = rows[i][d];
            DigitGlyph& out = size.Digits[d];
            out.Advance = g.Advance;
            out.Offset = g.Offset;
            out.Region = pg::Rect::FromPositionSize({float(x), float(y)}, {float(g.Width), float(g.Height)});
            // Glyph rows and atlas rows both run upwards, so they are copied without flipping. For
            // an empty digit the loop does not run, and its empty buffer is never indexed.
            for (int r = 0; r < g.Height; ++r)
                std::copy_n(&g.Rgba[std::size_t(r) * std::size_t(g.Width) * 4], std::size_t(g.Width) * 4,
                            &pixels[(std::size_t(y + r) * std::size_t(width) + std::size_t(x)) * 4]);
            if (g.Width > 0) {
                size.Ascent = std::max(size.Ascent, g.Offset.y + float(g.Height));
                size.Descent = std::min(size.Descent, g.Offset.y);
            }
            x += g.Width + 1;
            rowHeight = std::max(rowHeight, g.Height);
        }
        y += rowHeight + 1;
    }
    if (!atlas.Sizes.empty()) atlas.Texture = Texture::Create(width, height, std::move(pixels), TextureFilter::Bilinear);
    if (digits_.size() <= font) digits_.resize(std::size_t(font) + 1);
    digits_[font] = std::move(atlas);
}

// The pointer leads into digits_, which Add can resize, so it should not be kept across an Add.
const DigitAtlas* SdlFonts::Digits(FontHandle font) const {
    if (font >= digits_.size()) font = 0;
    return font < digits_.size() && !digits_[font].Empty() ? &digits_[font] : nullptr;
}

// Scales linearly from MeasureSize: a glyph 30 wide there is 15 wide at half that size. With no
// font, or no metrics for the glyph, the advance is half the size, so text still takes up room.
float SdlFonts::Advance(FontHandle font, float size, char32_t codepoint) const {
    if (measure_.empty()) return size * 0.5f;
    TTF_Font* f = measure_[font < measure_.size() ? font : 0];
    int advance = 0;
    if (TTF_GlyphMetrics32(f, std::uint32_t(codepoint), nullptr, nullptr, nullptr, nullptr, &advance) != 0) advance = MeasureSize / 2;
    return advance * size / MeasureSize;
}

float SdlFonts::LineHeight(FontHandle font, float size) const {
    if (measure_.empty()) return size * 1.25f;
    return TTF_FontLineSkip(measure_[font < measure_.size() ? font : 0]) * size / MeasureSize;
}

float SdlFonts::Ascent(FontHandle font, float size) const {
    if (measure_.empty()) return size;
    return TTF_FontAscent(measure_[font < measure_.size() ? font : 0]) * size / MeasureSize;
}

// Needs at least one added font, since the fallback reads files_[0]; Glyph checks this, and
// MakeDigits runs after a font was stored.
TTF_Font* SdlFonts::Sized(FontHandle font, int pixels) const {
    if (font >= files_.size()) font = 0;
    auto key = std::make_pair(font, pixels);
    if (auto it = sized_.find(key); it != sized_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(files_[font].string().c_str(), pixels);
    if (!f) Log::Error("[fonts] cannot open " + files_[font].string() + " at " + std::to_string(pixels) + ": " + TTF_GetError());
    // A failure is stored too, as null, so a size that cannot be opened is tried and logged once.
    sized_[key] = f;
    return f;
}

float SdlFonts::Kerning(FontHandle font, float size, char32_t left, char32_t right) const {
    if (measure_.empty()) return 0;
    int k = TTF_GetFontKerningSizeGlyphs32(measure_[font < measure_.size() ? font : 0], std::uint32_t(left),
                                           std::uint32_t(right));
    return k > 0 || k < 0 ? float(k) * size / MeasureSize : 0;
}

int SdlFonts::RenderedSize(float pixelSize) {
    int exact = std::max(1, int(std::lround(pixelSize)));
    if (exact <= MaxExactSize) return exact;
    // Larger sizes in steps of about a tenth, the largest one rendered at 400 pixels.
    int step = std::max(4, exact / 10 / 4 * 4);
    // Rounds to the nearest step. For 130, when above MaxExactSize, the step is 130 / 10 / 4 * 4 =
    // 12 and the result (130 + 6) / 12 * 12 = 132. Glyph makes up the difference with its scale.
    return std::min(400, (exact + step / 2) / step * step);
}

// Packs glyphs left to right on shelves stacked upwards, filling only the newest page. Early
// returns leave the pages untouched.
SdlFonts::Placed SdlFonts::Place(FontHandle font, int size, char32_t codepoint) const {
    Placed placed;
    TTF_Font* f = Sized(font, size);
    if (!f) return placed;
    GlyphBitmap g = RenderGlyph(f, codepoint);
    if (g.Width <= 0 || g.Height <= 0) return placed;
    // The 2 stands for a free pixel on either side; a larger glyph would not fit even on a fresh
    // page.
    if (g.Width + 2 > PageSide || g.Height + 2 > PageSide) return placed;
    Page* page = pages_.empty() ? nullptr : &pages_.back();
    if (page && page->ShelfX + g.Width + 1 > PageSide) { // the next shelf up
        page->ShelfY += page->ShelfHeight + 1;
        page->ShelfX = 1;
        page->ShelfHeight = 0;
    }
    // Tested after the shelf change above, as the new shelf may start too high for this glyph.
    if (!page || page->ShelfY + g.Height + 1 > PageSide) {
        if (pages_.size() == MaxPages) {
            // Full: start again (what was drawn this frame keeps its pages alive until drawn).
            pages_.clear();
            // Remembered glyphs hold page indices, so they must go together with the pages; kept
            // ones would point at regions of new pages with other contents.
            glyphs_.clear();
        }
        page = &pages_.emplace_back();
        page->Texture = Texture::Create(PageSide, PageSide, {}, TextureFilter::Bilinear);
    }
    page->Texture->SetRegion(page->ShelfX, page->ShelfY, g.Width, g.Height, g.Rgba.data());
    placed.Page = int(pages_.size() - 1);
    placed.Region = pg::Rect::FromPositionSize({float(page->ShelfX), float(page->ShelfY)}, {float(g.Width), float(g.Height)});
    placed.Offset = g.Offset;
    page->ShelfX += g.Width + 1;
    page->ShelfHeight = std::max(page->ShelfHeight, g.Height);
    return placed;
}

// Returns false when there is nothing to draw: no font, a glyph without a page, or a size not
// above zero. The negated comparison turns away NaN as well.
bool SdlFonts::Glyph(FontHandle font, float pixelSize, char32_t codepoint, GlyphQuad& out) const {
    if (files_.empty() || !(pixelSize > 0)) return false;
    if (font >= files_.size()) font = 0;
    int size = RenderedSize(pixelSize);
    // The code point takes the low 21 bits, enough for 0x10FFFF, the size starts at bit 21 and the
    // font at bit 53. Font 0, size 32 and "A" (65) give 32 × 2097152 + 65 = 67108929.
    std::uint64_t key = (std::uint64_t(font) << 53) | (std::uint64_t(size) << 21) | (std::uint64_t(codepoint) & 0x1fffff);
    auto it = glyphs_.find(key);
    if (it == glyphs_.end()) {
        Placed placed = Place(font, size, codepoint); // may start the atlas again
        // Inserted only after Place, which may clear glyphs_. Glyphs that got no page are
        // remembered too, so a space is not rendered again at each call.
        it = glyphs_.emplace(key, placed).first;
    }
    const Placed& p = it->second;
    if (p.Page < 0 || std::size_t(p.Page) >= pages_.size()) return false;
    out.Texture = pages_[std::size_t(p.Page)].Texture;
    out.Region = p.Region;
    out.Offset = p.Offset;
    // Brings the rendered size back to the one asked for: 130 drawn from a glyph rendered at 132
    // is scaled by about 0.985.
    out.Scale = pixelSize / float(size);
    return true;
}

} // namespace pg::backend
